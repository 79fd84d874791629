// The built program started without options, driven through its menu as a
// person would: answers typed line by line on stdin (a pipe or a terminal),
// the screen read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_modem.h"
#include "support/program.h"
#include "menu_screens.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Shown after a command has run; the tests treat its absence as proof that nothing ran.
const std::string kContinue = "\nPress ENTER to continue\n";
const std::string kBrightWhite = "\x1b[0;40;97m";
const std::string kBrightGreen = "\x1b[0;40;92m";

// Each answer in the text ends with its own newline.
RunOptions Typed(std::string lines) { return RunOptions().WithInput(std::move(lines)); }

// A profile whose COM3 is the fake modem's line.
std::string ProfileWithModem(const FakeModem& modem, const std::string& defaults = "") {
  // The defaults text goes under [Defaults] and must end with its own newline. [Ports] maps COM3
  // to the fake modem, so port 3 reaches it.
  return "[Defaults]\n" + defaults + "[Ports]\nCOM3=" + modem.SlavePath() + "\n";
}

// "q", "Q" and input that is simply closed each show the menu once and end with status 0.
TEST(MenuProgramTest, QuitOrEndOfInputAtTheMenuEndsQuietly) {
  Program program;
  for (const auto& options : {Typed("q\n"), Typed("Q\n"), RunOptions()}) {
    const RunResult r = program.Run({}, options);
    EXPECT_EQ(r.out, kMainMenu) << r;
    EXPECT_EQ(r.exit_code, 0) << r;
  }
  EXPECT_FALSE(program.Exists("quorvex.ini")) << "quitting writes nothing";
}

// Answers typed on another system, or piped from a file with CR line ends.
TEST(MenuProgramTest, AnswersEndedByCrLfOrALoneCrAreEachOneAnswer) {
  // CRLF, a lone CR and a mix of both each end one answer; "x" twice gives two redraws before the
  // Q.
  Program program;
  for (const char* typed : {"x\r\nx\r\nq\r\n", "x\rx\rq\r", "x\r\nx\rq\n"}) {
    const RunResult r = program.Run({}, Typed(typed));
    EXPECT_EQ(r.out, kMainMenu + kMainMenu + kMainMenu) << "two refused choices, then Q: " << r;
    EXPECT_EQ(r.exit_code, 0) << r;
  }
}

// The empty answer after the baud rate declines the command: the modem receives nothing and the
// profile gains no Initialisation key.
TEST(MenuProgramTest, DeclinedCommandDoesNotRunAndQQuits) {
  FakeModem modem;
  Program program;
  program.WriteFile("quorvex.ini", ProfileWithModem(modem, "CmdLineView=True\n"));
  const RunResult r = program.Run({}, Typed("I\n3\n9600\n\nQ\n"));
  EXPECT_EQ(r.out, kMainMenu + kPortPrompt + kBaudPrompt +
                       "\nCommand: quorvex /action=init /stopbits=0 /port=3 /baud=9600\n"
                       "Run command? [Y/N]:" +
                       kMainMenu)
      << r;
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(modem.Received(), "") << "the declined init never reached the modem";
  EXPECT_THAT(program.ReadFile("quorvex.ini"), Not(HasSubstr("Initialisation")));
}

struct PathCase {
  std::string typed;    // the answers, one a line
  std::string command;  // what the confirmation shows after the program name, quoted for a shell
  // Texts that must appear somewhere in stdout, showing the retries the typed answers caused.
  std::vector<std::string> retries;
};

// Every path of the main menu, its retries included, seen at the
// confirmation, then declined: nothing runs.
TEST(MenuProgramTest, EveryMenuPathBuildsItsCommand) {
  // With no stored port, "x" and ENTER are refused at the port prompt. "fast" and ENTER are
  // refused at the baud prompt, while 14400 passes. A message of 161 characters is refused and one
  // of 160 is taken. Blank filenames are asked again. Options holding ; or a blank are quoted.
  const PathCase cases[] = {
      {"I\nx\n\n3\nfast\n\n14400\n", " /action=init /stopbits=0 /port=3 /baud=14400",
       {"Invalid port number, try again!\n", "Invalid baud rate, try again!\n" + kBaudPrompt +
                                                   "Invalid baud rate, try again!\n"}},
      {"s\ni\n91234567;99876543\n\nHello\n", " /action=sendlog /port=IR '/mobile=91234567;99876543' /msg=Hello",
       {kMessagePrompt + "Empty message, try again!\n" + kMessagePrompt}},
      {"S\n2\nlist.txt\n" + std::string(161, 'a') + "\n" + std::string(160, 'b') + "\n",
       " /action=sendlog /port=2 /mobile=list.txt /msg=" + std::string(160, 'b'),
       {"Message exceeds 160 characters, try shorten your message!\n"}},
      {"S\n2\n91234567\n1 /2 cup /action=about\n1/2 cup\n", " /action=sendlog /port=2 /mobile=91234567 '/msg=1/2 cup'",
       {"Message cannot contain \" /\" (a blank before a slash), try again!\n"}},
      {"R\na\n5\n", " /readmem=SM /newsms=file /action=readall /port=5", {kReadPrompt}},
      {"r\n\ni\n", " /readmem=SM /newsms=file /action=read /port=IR", {}},
      {"C\n2\n5\n1\n", " /port=2 /action=importsim", {"Invalid choice, try again!\n" + kContactsMenu}},
      {"c\n2\n2\n", " /port=2 /action=importphone", {}},
      {"C\n2\n3\n\n  \nbook.txt\n", " /port=2 /action=exportsim /file=book.txt",
       {"\nEnter filename:\nEnter filename:\nEnter filename:"}},
      {"C\n2\n4\nmy book.txt\n", " /port=2 /action=exportphone '/file=my book.txt'", {}},
  };
  Program program;
  // The confirmation is on for every case so each built command is shown and then declined.
  program.WriteFile("quorvex.ini", "[Defaults]\nCmdLineView=True\n");
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.command);
    // The extra empty line declines the command, and q then quits.
    const RunResult r = program.Run({}, Typed(c.typed + "\nq\n"));
    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_THAT(r.out, HasSubstr("\nCommand: quorvex" + c.command + "\nRun command? [Y/N]:" + kMainMenu)) << r;
    for (const std::string& retry : c.retries) EXPECT_THAT(r.out, HasSubstr(retry)) << r;
    EXPECT_THAT(r.out, Not(HasSubstr(kContinue))) << "declined: nothing ran";
  }
  // No declined path leaves a log folder behind.
  EXPECT_FALSE(program.Exists("logs"));
}

TEST(MenuProgramTest, DefaultSettingsWalkOnAnEmptyProfile) {
  Program program;
  // "abc" is refused and " 44 " is stored as 44. "x" is refused and 300 is taken. "b" gives colour
  // 1, and " y " turns the confirmation on.
  const RunResult r = program.Run({}, Typed("d\nabc\n 44 \nx\n300\nb\n y \nq\n"));
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.out, kMainMenu + kCountryPrompt + "Invalid entry, only numbers are allowed!\n" + kCountryPrompt +
                       kDefaultPortPrompt + "Invalid entry, try again!\n" + kDefaultPortPrompt +
                       "Current default screen color is: WHITE\n" + kColorPrompt +
                       "Confirmation of command is turned OFF.\n" + kConfirmPrompt + kMainMenu)
      << r;
  const std::string ini = program.ReadFile("quorvex.ini");
  for (const char* line : {"CountryCode=44", "Port=300", "Color=1", "CmdLineView=True"})
    EXPECT_THAT(ini, HasSubstr(line)) << ini;
}

TEST(MenuProgramTest, DefaultSettingsWalkOnAFilledProfile) {
  Program program;
  program.WriteFile("quorvex.ini", "[Defaults]\nCountryCode=65\nPort=3\nColor=1\nCmdLineView=True\n");
  // ENTER keeps 65, "i" stores IR, "w" gives 7, and ENTER turns the confirmation off.
  const RunResult r = program.Run({}, Typed("D\n\ni\nw\n\nq\n"));
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.out, kMainMenu + "Current default country code is: 65\n" + kCountryPrompt +
                       "Current default port is: 3\n" + kDefaultPortPrompt +
                       "Current default screen color is: BLUE\n" + kColorPrompt +
                       "Confirmation of command is turned ON.\n" + kConfirmPrompt + kMainMenu)
      << r;
  const std::string ini = program.ReadFile("quorvex.ini");
  for (const char* line : {"CountryCode=65", "Port=IR", "Color=7", "CmdLineView=False"})
    EXPECT_THAT(ini, HasSubstr(line)) << ini;
}

// The menu accepts a baud rate of 300, and the init command then refuses it. After the continue
// prompt, ENTER shows the menu again and "x" ends the program. The status is still 0 even though
// the built command failed.
TEST(MenuProgramTest, BuiltCommandMeetsTheOptionChecksThenEnterOrTextAfterIt) {
  Program program;
  // A speed outside the twelve passes the prompt and fails the command's
  // own check; ENTER shows the menu again, any text ends the program.
  const std::string pass =
      kMainMenu + kPortPrompt + kBaudPrompt + "Invalid baud rate (9600,19200,38400,57600,115200)\n" + kContinue;
  const RunResult r = program.Run({}, Typed("I\n3\n300\n\ni\n3\n300\nx\n"));
  EXPECT_EQ(r.out, pass + pass) << r;
  EXPECT_EQ(r.exit_code, 0) << r;
}

// Bright white comes before the first menu when no colour is stored; choosing g makes the last
// menu bright green.
TEST(MenuProgramTest, ChosenColourShowsInTheRedrawnMenuOnATerminal) {
  Program program;
  const std::string walk = "D\n\n\ng\n\nq\n";
  const RunResult tty = program.Run({}, Typed(walk).OnTerminal());
  EXPECT_EQ(tty.exit_code, 0) << tty;
  const size_t first_menu = tty.out.find(kMainMenu);
  const size_t asked = tty.out.find(kColorPrompt);
  const size_t green = tty.out.find(kBrightGreen);
  ASSERT_NE(asked, std::string::npos) << tty;
  ASSERT_NE(green, std::string::npos) << tty;
  EXPECT_LT(tty.out.find(kBrightWhite), first_menu) << "no colour stored: bright white";
  EXPECT_LT(asked, green);
  EXPECT_EQ(tty.out.find(kMainMenu, green), tty.out.rfind(kMainMenu)) << "the last menu comes after the green";
  EXPECT_THAT(program.ReadFile("quorvex.ini"), HasSubstr("Color=2"));

  // The same walk on a pipe: the same texts, and no escape sequence at all.
  const RunResult pipe = program.Run({}, Typed("D\n\n\nr\n\nq\n"));
  EXPECT_EQ(pipe.exit_code, 0) << pipe;
  EXPECT_EQ(pipe.out,
            kMainMenu + kCountryPrompt + kDefaultPortPrompt + "Current default screen color is: GREEN\n" +
                kColorPrompt + "Confirmation of command is turned OFF.\n" + kConfirmPrompt + kMainMenu)
      << pipe;
  EXPECT_THAT(program.ReadFile("quorvex.ini"), HasSubstr("Color=4"));
}

// Closed input at a prompt ends with status 0 and stdout ends on the last prompt. The limit makes
// a program that hangs fail through the timeout instead of blocking the test.
TEST(MenuProgramTest, EndOfInputAtAPromptEndsTheProgram) {
  Program program;
  const auto limit = std::chrono::milliseconds(10000);
  const std::string asked = kPortPrompt + kMobilePrompt;
  const RunResult pipe = program.Run({}, Typed("S\n3\n").WithTimeout(limit));
  EXPECT_EQ(pipe.exit_code, 0) << pipe;
  EXPECT_THAT(pipe.out, EndsWith(asked)) << pipe;
  // ^D on a terminal; the colours are reset on the way out.
  const RunResult tty = program.Run({}, Typed("S\n3\n").OnTerminal().WithTimeout(limit));
  EXPECT_EQ(tty.exit_code, 0) << tty;
  // On a terminal, the last bytes are the colour reset.
  EXPECT_THAT(tty.out, EndsWith(asked + "\x1b[0m")) << tty;
}

// Each case lets the menu come up before the bad value is read. The run then ends with status 1,
// and the output names the profile file.
TEST(MenuProgramTest, StoredSettingThatDoesNotConvertEndsNamingTheProfile) {
  const struct {
    const char* profile;
    const char* typed;
  } cases[] = {
      {"[Defaults]\nCmdLineView=maybe\n", "R\n\n3\n"},  // read when the command is built
      {"[Defaults]\nColor=green\n", "D\n44\n\n"},       // read by the default-settings walk
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    Program program;
    program.WriteFile("quorvex.ini", c.profile);
    const RunResult r = program.Run({}, Typed(c.typed).OnTerminal());
    EXPECT_FALSE(r.timed_out) << r;
    EXPECT_EQ(r.exit_code, 1) << r;
    EXPECT_THAT(r.out, StartsWith("\x1b")) << "the menu still came up";
    EXPECT_THAT(r.out, HasSubstr(kMainMenu));
    EXPECT_THAT(r.out, HasSubstr("quorvex.ini")) << r;
  }
}

// A send built by the menu runs as sendlog. The message reaches the modem and is logged as Sent,
// with the number, the text and COM3.
TEST(MenuProgramTest, SendBuiltByTheMenuReachesTheModemAndTheLog) {
  FakeModem modem;
  Program program;
  program.WriteFile("quorvex.ini", ProfileWithModem(modem, "CountryCode=65\n"));
  const RunResult r = program.Run({}, Typed("S\n3\n91234567\nHello from the menu\n\nq\n"));
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_THAT(r.out, StartsWith(kMainMenu + kPortPrompt + kMobilePrompt)) << r;
  EXPECT_THAT(r.out, HasSubstr("OK => 91234567 @ ")) << r;
  EXPECT_THAT(r.out, EndsWith(kContinue + kMainMenu)) << r;
  EXPECT_EQ(modem.SentPdus().size(), 1u) << r;
  const std::string log = program.ReadLog("OutSMS_");
  EXPECT_THAT(log, HasSubstr("\"Sent\",\"91234567\",")) << "the menu always logs";
  EXPECT_THAT(log, HasSubstr(",\"Hello from the menu\",\"COM3\""));
}

// An empty port answer uses the stored Port 3, and " y " confirms. The modem gets ATZ, ATE0 and
// AT+CMGF=0 in that order, and the profile records Initialisation=OK.
TEST(MenuProgramTest, InitBuiltByTheMenuOnTheDefaultPortAndConfirmed) {
  FakeModem modem;
  Program program;
  program.WriteFile("quorvex.ini", ProfileWithModem(modem, "Port=3\nCmdLineView=True\n"));
  const RunResult r = program.Run({}, Typed("I\n\n115200\n y \n\nq\n"));
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.out, kMainMenu + kPortPrompt + kBaudPrompt +
                       "\nCommand: quorvex /action=init /stopbits=0 /port=3 /baud=115200\n"
                       "Run command? [Y/N]:GSM Modem/phone IS initialised\n" +
                       kContinue + kMainMenu)
      << r;
  const std::vector<std::string> commands = modem.Commands();
  EXPECT_EQ(commands, (std::vector<std::string>{"ATZ", "ATE0", "AT+CMGF=0"}));
  EXPECT_THAT(program.ReadFile("quorvex.ini"), HasSubstr("Initialisation=OK"));
}

}  // namespace
