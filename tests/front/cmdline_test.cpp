/*
 * Checks clsCmdLine, which splits a "/key=value" command line into options, fills defaults from
 * quorvex.ini in the program folder, and checks the result in VerifyOK. A test sets the line with
 * SetCmdLine, parses it with SplitLine, then reads the accessors; VerifyOK also fills ErrMsg and
 * may shorten the text, so it comes before those checks. The fixture makes one temporary folder
 * both program folder and working directory, so an ini written by a case is what the parser reads
 * and a list file is found by its bare name. A console capture collects what the parser reports on
 * its error stream.
 */
#include "front/cmdline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "console/console.h"
#include "text/error.h"
#include "platform/program_folder.h"
#include "support/scoped_console.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own program folder (for quorvex.ini) and works in it.
class CmdLineTest : public ::testing::Test {
 protected:
  // Members build in declaration order: dir_ creates the folder, program_folder_ points the
  // program folder at it, and previous_cwd_ is saved before the body moves into the folder.
  CmdLineTest() : program_folder_(dir_.path()), previous_cwd_(fs::current_path()) {
    fs::current_path(dir_.path());
  }
  // The destructor body runs before the members are destroyed, so the old directory is back before
  // dir_ removes the folder.
  ~CmdLineTest() override {
    fs::current_path(previous_cwd_);
  }

  void WriteFile(const std::string& name, const std::string& content) { dir_.WriteFile(name, content); }
  // The parser writes settings such as CountryCode into this profile, so tests read it to see what
  // was stored.
  std::string ReadIni() { return dir_.ReadFile("quorvex.ini"); }

  // Parses a command line the way the runner does.
  clsCmdLine Parse(const std::string& options) {
    clsCmdLine cmd;
    // "quorvex" stands in for the program name, so every options string starts with a blank.
    cmd.SetCmdLine("quorvex" + options);
    // SplitLine throws ObjectError on a value that does not convert; Parse lets that through.
    cmd.SplitLine();
    return cmd;
  }

  ScopedTempDir dir_;
  ScopedProgramFolder program_folder_;
  fs::path previous_cwd_;
  // Captures console output; TakeErrors returns what went to the error stream.
  ScopedConsole console_;
};

// With no options the defaults apply and sendlog lacks both text and number, so ErrMsg holds two
// messages joined by a newline, with none after the last.
TEST_F(CmdLineTest, ProgramNameAloneGivesSendlogWithBothMessages) {
  clsCmdLine cmd = Parse("");
  EXPECT_EQ(cmd.Action(), "sendlog");
  EXPECT_EQ(cmd.DeviceName(), "COM1");
  EXPECT_EQ(cmd.Reaction(), "dump");
  EXPECT_EQ(cmd.ReadSMSMem(), "SM");
  EXPECT_FALSE(cmd.VerifyOK());
  EXPECT_EQ(cmd.ErrMsg(), "Text message is empty!\nThe mobile number is missing!");
}

struct FieldCase {
  const char* options;
  const char* device;
  const char* text;
  const char* action;
  const char* note;
};

TEST_F(CmdLineTest, GrammarTable) {
  // The cases show a piece ends where " /" starts the next, so a value may hold "/" and blanks;
  // /port= becomes "COM" plus the value unless it is exactly "IR".
  const FieldCase cases[] = {
      {" /port=3", "COM3", "", "sendlog", "number becomes COMn"},
      {" /PORT=2", "COM2", "", "sendlog", "keys ignore case"},
      {" /port=IR", "IR", "", "sendlog", "exactly IR is the infrared link"},
      {" /port=ir", "COMir", "", "sendlog", "lower-case ir is a serial name"},
      {" /port=/dev/ttyUSB0", "COM/dev/ttyUSB0", "", "sendlog", "a path after COM"},
      {" /msg=a=b", "COM1", "a=b", "sendlog", "value keeps further ="},
      {" /msg=yes /no", "COM1", "yes", "sendlog", "a piece without = is a switch"},
      {" /msg=two  words ", "COM1", "two  words ", "sendlog", "blanks kept"},
      {" /action=read /action=at", "COM1", "", "at", "last one wins"},
      {" /action=Send", "COM1", "", "Send", "value kept as typed"},
      {"  /msg=x", "COM1", "x", "sendlog", "empty piece ignored"},
      {" /frob=1 /Quiet", "COM1", "", "sendlog", "unknown key and switch ignored"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(std::string(c.options) + " (" + c.note + ")");
    clsCmdLine cmd = Parse(c.options);
    EXPECT_EQ(cmd.DeviceName(), c.device);
    EXPECT_EQ(cmd.SMSText(), c.text);
    EXPECT_EQ(cmd.Action(), c.action);
  }
}

// /quiet turns console output off but /QUIET is unknown and ignored, leaving output on; /help and
// /? ask for help, /Help does not.
TEST_F(CmdLineTest, SwitchesAreCaseSensitive) {
  EXPECT_FALSE(Parse(" /quiet").ConsoleOutput());
  EXPECT_TRUE(Parse(" /QUIET").ConsoleOutput());
  EXPECT_TRUE(Parse(" /help").HelpOutput());
  EXPECT_TRUE(Parse(" /?").HelpOutput());
  EXPECT_FALSE(Parse(" /Help").HelpOutput());
  // Help and the console reaction override /quiet.
  EXPECT_TRUE(Parse(" /quiet /help").ConsoleOutput());
  EXPECT_TRUE(Parse(" /newsms=console /quiet").ConsoleOutput());
}

struct NumberCase {
  const char* options;
  int32_t baud;
  const char* stopbits;
  const char* delay;
};

// Baud is an integer while stop bits and delay are strings: blanks and thousands commas are
// accepted, 1e2 gives 100, and 2.5 rounds to 2 but 3.5 to 4.
TEST_F(CmdLineTest, NumericOptionsConvertAndRoundHalfToEven) {
  const NumberCase cases[] = {
      {" /baud=9600", 9600, "0", "0"},
      {" /baud= 19200 ", 19200, "0", "0"},
      {" /baud=1,200", 1200, "0", "0"},
      {" /stopbits=2 /delay=3", 0, "2", "3"},
      {" /delay=25", 0, "0", "10"},  // capped when read
      {" /delay=-3", 0, "0", "-3"},
      {" /delay=2.5", 0, "0", "2"},   // tie goes to the even number
      {" /delay=3.5", 0, "0", "4"},
      {" /stopbits=1e2", 0, "100", "0"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.options);
    clsCmdLine cmd = Parse(c.options);
    EXPECT_EQ(cmd.BaudRate(), c.baud);
    EXPECT_EQ(cmd.StopBits(), c.stopbits);
    EXPECT_EQ(cmd.Delay(), c.delay);
  }
}

// A value that does not convert or is out of range throws from SplitLine: options before it, such
// as /ccode, already took effect, later ones never do, and the description names the key in lower
// case.
TEST_F(CmdLineTest, ValueThatDoesNotConvertAbandonsAfterEarlierOptions) {
  const struct {
    const char* options;
    const char* why;  // the error's description: the option as typed and what is wrong
  } cases[] = {
      {" /ccode=65 /baud=fast /action=at", "/baud=fast is not a number"},
      {" /ccode=65 /stopbits=256", "/stopbits=256 is out of range"},
      {" /ccode=65 /delay=40000", "/delay=40000 is out of range"},
      {" /ccode=65 /BAUD=", "/baud= is not a number"},
      {" /ccode=65 /delay=1.2.3", "/delay=1.2.3 is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    clsCmdLine cmd;
    cmd.SetCmdLine(std::string("quorvex") + c.options);
    try {
      cmd.SplitLine();
      // Reached only if SplitLine returned normally.
      ADD_FAILURE() << "no error raised";
    } catch (const ObjectError& error) {
      EXPECT_EQ(error.Description(), c.why);
    }
    EXPECT_EQ(cmd.Action(), "sendlog") << "options after the bad one are not applied";
    EXPECT_NE(ReadIni().find("CountryCode=65"), std::string::npos) << "ccode before it is written";
  }
}

struct ListCase {
  const char* value;
  const char* msisdn;
  const char* note;
};

// A list that is all digits once the ";" are gone is kept as typed; any other is rebuilt, and the
// cases show entries such as "abc" and the 4-character "1234" dropped while "12345" and
// "+99876543" stay.
TEST_F(CmdLineTest, RecipientListIsCleaned) {
  const ListCase cases[] = {
      {"91234567", "91234567", "one number"},
      {"+91234567", "+91234567", "typed + stays"},
      {"123;91234567", "123;91234567", "numeric without separators: unchanged"},
      {"91234567;abc;1234;+99876543", "91234567;+99876543", "rebuilt: 4 characters dropped"},
      {"abc", "", "nothing survives"},
      {"12345;x", "12345", "5 characters kept"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " (" + c.note + ")");
    EXPECT_EQ(Parse(std::string(" /mobile=") + c.value).MSISDN(), c.msisdn);
  }
}

// Contact lines yield their quoted numbers with the "+" removed; the plain list becomes its lines
// joined by ";", keeping the trailing one because it is all digits once separators go and so is
// not rebuilt.
TEST_F(CmdLineTest, RecipientListFileOfContactLines) {
  // Contact lines as an import writes them, with CR LF or LF line ends.
  WriteFile("book.txt", "1,\"+91234567\",145,\"Ann\"\r\n2,\"99876543\",129,\"Bob\"\r\n");
  EXPECT_EQ(Parse(" /mobile=book.txt").MSISDN(), "91234567;99876543");
  WriteFile("list.TXT", "91234567\n99876543\n");
  EXPECT_EQ(Parse(" /mobile=list.TXT").MSISDN(), "91234567;99876543;")
      << "a plain list with LF ends is numeric once separators go";
}

// An unreadable list file leaves MSISDN empty and reports why on the error stream, prefixed by the
// program name, while ErrMsg only says the number is missing.
TEST_F(CmdLineTest, MissingListFileReportsMissingNumberAndWhy) {
  clsCmdLine cmd = Parse(" /action=send /msg=hi /mobile=nowhere.TXT");
  EXPECT_EQ(cmd.MSISDN(), "");
  EXPECT_FALSE(cmd.VerifyOK());
  EXPECT_EQ(cmd.ErrMsg(), "The mobile number is missing!");
  EXPECT_EQ(console_.TakeErrors(),
            "quorvex: no list of numbers: cannot read nowhere.TXT: No such file or directory\n");
}

// For init, no baud (0) and 300 are refused while 14400 and 256000 pass; newsms is checked only by
// read actions, case-insensitively, and "run" needs a program after it; the country code is
// checked for every action and reported first.
TEST_F(CmdLineTest, VerifyChecksSpeedStopBitsReactionAndCountryCode) {
  const std::string bad_reaction = "Invalid reaction (dump, file, run <program>)\n";
  const std::string bad_code = "Invalid country code (1-3 digits)\n";
  struct {
    const char* options;
    std::string err;
  } cases[] = {
      {" /action=init", "Invalid baud rate (9600,19200,38400,57600,115200)\n"},
      {" /action=init /baud=14400", ""},
      {" /action=init /baud=256000 /stopbits=2", ""},
      {" /action=init /baud=9600 /stopbits=3", "Invalid stopbits (0-2)\n"},
      {" /action=init /baud=300 /stopbits=9",
       "Invalid baud rate (9600,19200,38400,57600,115200)\nInvalid stopbits (0-2)\n"},
      {" /action=frobnicate", ""},
      {" /action=at", ""},
      {" /action=read", ""},  // dump by default
      {" /action=readall /newsms=Console", ""},
      {" /action=read /newsms=FILE", ""},
      {" /action=read /newsms=RUN prog $msisdn$", ""},
      {" /action=read /newsms=print", bad_reaction},
      {" /action=readall /newsms=run ", bad_reaction},
      {" /action=at /newsms=print", ""},  // only a read reacts
      {" /action=about /ccode=12345", bad_code},
      {" /action=init /ccode=x", bad_code + "Invalid baud rate (9600,19200,38400,57600,115200)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    clsCmdLine cmd = Parse(c.options);
    EXPECT_EQ(cmd.VerifyOK(), c.err.empty());
    EXPECT_EQ(cmd.ErrMsg(), c.err);
  }
  // Several cases give a refused /ccode, and none of them reached the profile.
  EXPECT_EQ(ReadIni(), "") << "no refused country code was stored";
}

// 161 Latin letters keep format 0 and are cut to 160; 71 Greek letters of two UTF-8 bytes each
// switch to format 8 and are cut to 70 characters, which is 140 bytes.
TEST_F(CmdLineTest, VerifySendCutsTextToOneMessage) {
  const std::string latin(161, 'a');
  clsCmdLine cmd = Parse(" /action=send /mobile=91234567 /msg=" + latin);
  EXPECT_TRUE(cmd.VerifyOK());
  EXPECT_EQ(cmd.MsgFormat(), 0);
  EXPECT_EQ(cmd.SMSText(), std::string(160, 'a'));

  std::string greek;
  for (int i = 0; i < 71; ++i) greek += "\xCE\xA9";  // U+03A9, code 937
  cmd = Parse(" /action=sendlog /mobile=91234567 /msg=" + greek);
  EXPECT_TRUE(cmd.VerifyOK());
  EXPECT_EQ(cmd.MsgFormat(), 8);
  EXPECT_EQ(cmd.SMSText(), greek.substr(0, 140));
}

// Send and sendlog take 0 to 5 retries, rounding like other numbers (2.5 to 2); an empty or bad
// value is refused and leaves 0, and for read the value is neither checked nor kept.
TEST_F(CmdLineTest, RetriesOfTheSendsAreZeroToFive) {
  const struct {
    const char* options;
    int retries;
    const char* message;
  } cases[] = {
      {" /action=send /mobile=91234567 /msg=a", 0, ""},
      {" /action=sendlog /mobile=91234567 /msg=a /retries=5", 5, ""},
      {" /action=send /mobile=91234567 /msg=a /RETRIES=2.5", 2, ""},
      {" /action=send /mobile=91234567 /msg=a /retries=6", 0, "Invalid retries (0-5)\n"},
      {" /action=send /mobile=91234567 /msg=a /retries=", 0, "Invalid retries (0-5)\n"},
      {" /action=send /retries=x", 0,
       "Text message is empty!\nThe mobile number is missing!\nInvalid retries (0-5)\n"},
      {" /action=read /retries=9", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    clsCmdLine cmd = Parse(c.options);
    EXPECT_EQ(cmd.VerifyOK(), std::string(c.message).empty());
    EXPECT_EQ(cmd.ErrMsg(), c.message);
    EXPECT_EQ(cmd.Retries(), c.retries);
  }
}

// Unlike the other numbers, parts must be plain digits from 1 to 255: leading zeros pass, but
// blanks, a sign, a decimal point or overflow are refused, and a stored Parts is held to the same
// rule.
TEST_F(CmdLineTest, PartsComeFromTheOptionTheStoredDefaultOrOne) {
  struct {
    const char* options;
    const char* ini;
    int32_t parts;  // 0: refused
  } cases[] = {
      {"", "", 1},
      {" /parts=3", "", 3},
      {" /parts=255", "", 255},
      {" /parts=007", "", 7},
      {"", "[Defaults]\nParts=4\n", 4},
      {" /parts=2", "[Defaults]\nParts=4\n", 2},
      {" /parts=0", "", 0},
      {" /parts=256", "", 0},
      {" /parts= 3", "", 0},
      {" /parts=+3", "", 0},
      {" /parts=1.0", "", 0},
      {" /parts=99999999999", "", 0},
      {"", "[Defaults]\nParts=many\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.options) + " " + c.ini);
    // Rewriting the profile each time keeps one case's stored Parts from reaching the next.
    WriteFile("quorvex.ini", c.ini);
    clsCmdLine cmd = Parse(std::string(" /action=sendlog /mobile=91234567 /msg=hi") + c.options);
    EXPECT_EQ(cmd.VerifyOK(), c.parts != 0);
    EXPECT_EQ(cmd.ErrMsg(), c.parts != 0 ? "" : "Invalid parts (1-255)\n");
    if (c.parts != 0) EXPECT_EQ(cmd.Parts(), c.parts);
  }
  EXPECT_TRUE(Parse(" /action=read /parts=0").VerifyOK()) << "only send and sendlog check it";
}

TEST_F(CmdLineTest, VerifySendCutsTextToWhatThePartsCarry) {
  const std::string text(500, 'a');
  clsCmdLine cmd = Parse(" /action=send /mobile=91234567 /parts=3 /msg=" + text);
  EXPECT_TRUE(cmd.VerifyOK());
  // Three parts carry 459 letters, 153 each, so 500 are cut to 459; nine parts carry 1377 and the
  // 500 stay whole.
  EXPECT_EQ(cmd.SMSText(), std::string(459, 'a'));
  EXPECT_EQ(Parse(" /action=send /mobile=91234567 /parts=9 /msg=" + text).SMSText(), text);
}

// /report counts only when typed exactly so and with no value.
TEST_F(CmdLineTest, ReportIsASwitchComparedExactly) {
  EXPECT_TRUE(Parse(" /report").StatusReport());
  EXPECT_FALSE(Parse(" /Report").StatusReport());
  EXPECT_FALSE(Parse(" /report=1").StatusReport());
  EXPECT_FALSE(Parse("").StatusReport());
}

// The country code is stored while the line is parsed, not when it is verified, so a help request
// still leaves it in the profile.
TEST_F(CmdLineTest, CountryCodeIsWrittenAtOnceEvenWithHelp) {
  clsCmdLine cmd = Parse(" /ccode=65 /help");
  EXPECT_TRUE(cmd.HelpOutput());
  EXPECT_NE(ReadIni().find("CountryCode=65"), std::string::npos);
}

TEST_F(CmdLineTest, DefaultDeviceComesFromStoredPort) {
  struct {
    const char* ini;
    const char* device;
  } cases[] = {
      {"", "COM1"},
      {"[Defaults]\nPort=3\n", "COM3"},
      {"[Defaults]\nPort=IR\n", "IR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    WriteFile("quorvex.ini", c.ini);
    // The constructor alone reads Port from the profile: a number gives COMn, IR stays IR, none
    // gives COM1.
    EXPECT_EQ(clsCmdLine().DeviceName(), c.device);
  }
}

TEST_F(CmdLineTest, HelpTextHasFourteenLines) {
  const std::string help = clsCmdLine::HelpText();
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 14);
  EXPECT_EQ(help.find('\r'), std::string::npos);
  // 22 is the usage line with its LF: 21 characters and one newline.
  EXPECT_EQ(help.substr(0, 22), "Quorvex /port=(1-255)\n");
  EXPECT_NE(help.find("[/mobile=(No1;No2;No3...)] \n"), std::string::npos);
  EXPECT_NE(help.find("\n\nVisit "), std::string::npos);
}

}  // namespace
