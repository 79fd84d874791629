// The built program run as a user runs it: a fresh folder with the program
// in it, stdin closed unless a test types something.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/program.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string kQuit = "\nPress ENTER to quit\n";
// The whole help text, compared exactly. It is printed even under /quiet and when an action is
// also given.
const std::string kHelp =
    "Quorvex /port=(1-255)\n"
    "[/baud=(9600,19200,38400,57600,115200)]\n"
    "[/stopbits=(0-2)]\n"
    "[/action=(init,send,sendlog,importphone,importsim,exportphone {/file=filename},"
    "exportsim {/file=filename},read,readall,about)]\n"
    "[/newsms=(dump,file,run $AppPath)]\n"
    "[/mobile=(No1;No2;No3...)] \n"
    "[/msg=(your text message)]\n"
    "[/readmem=(SM,ME)]\n"
    "[/delay=(1-10)]\n"
    "[/ccode=(xxx)]\n"
    "[/quiet]\n"
    "[/help Or /?]\n"
    "\n"
    "Visit https://quorvex.example.org for more information\n";

// One run, with its whole stdout and exit status.
struct Case {
  std::vector<std::string> args;
  std::string out;
  int status;
  const char* note;
};

// The validation messages go to stdout and end with status 2. For /baud=fast, a wrongly cased
// action and an unknown action, stdout holds only the quit prompt; their reasons are checked on
// stderr by the problem-line tests.
TEST(ProgramTest, CommandsPrintExactlyAndEndWithTheirStatus) {
  const Case cases[] = {
      {{"/action=about"},
       "Quorvex version 2004.1.4\nVisit https://quorvex.example.org\n" + kQuit, 0, "about"},
      {{"/help"}, kHelp + kQuit, 0, "help"},
      {{"/?", "/action=about"}, kHelp + kQuit, 0, "help runs no action"},
      {{"/quiet", "/help"}, kHelp + kQuit, 0, "help even under /quiet"},
      {{"/action=send"}, "Text message is empty!\nThe mobile number is missing!" + kQuit, 2,
       "both send messages"},
      {{"/action=sendlog", "/mobile=91234567"}, "Text message is empty!\n" + kQuit, 2, "no text"},
      {{"/action=send", "/msg=hi", "/mobile=abc"}, "The mobile number is missing!" + kQuit, 2,
       "no number survives the cleaning"},
      {{"/action=init"}, "Invalid baud rate (9600,19200,38400,57600,115200)\n" + kQuit, 2, "init"},
      {{"/action=init", "/baud=9600", "/stopbits=3"}, "Invalid stopbits (0-2)\n" + kQuit, 2,
       "stop bits"},
      {{"/quiet", "/action=send"}, "", 2, "/quiet silences a failed validation"},
      {{"/quiet", "/action=about"}, "", 0, "/quiet silences everything"},
      {{"/baud=fast", "/action=about"}, kQuit, 2, "a value that does not convert"},
      {{"/action=Send", "/msg=x", "/mobile=91234567"}, kQuit, 2, "action names are exact"},
      {{"/action=frobnicate"}, kQuit, 2, "unknown action"},
  };
  // One folder for all the cases; the check after the loop covers every run.
  Program program;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const RunResult r = program.Run(c.args);
    EXPECT_EQ(r.out, c.out) << r;
    EXPECT_EQ(r.exit_code, c.status) << r;
  }
  EXPECT_FALSE(program.Exists("logs")) << "no command here writes a log";
}

// The country code is stored even though the run then fails its validation.
TEST(ProgramTest, CountryCodeLandsInTheProfileUnderDefaults) {
  Program program;
  const RunResult r = program.Run({"/ccode=65", "/quiet"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exit_code, 2) << "sendlog without text fails validation, but quietly";
  const std::string ini = program.ReadFile("quorvex.ini");
  EXPECT_THAT(ini, HasSubstr("[Defaults]"));
  EXPECT_THAT(ini, HasSubstr("CountryCode=65"));
}

// A line typed at the quit prompt ends the program; timed_out shows it did not wait for more
// input.
TEST(ProgramTest, TypedLineAtTheQuitPromptEndsTheProgram) {
  Program program;
  const RunResult r = program.Run({"/action=about"}, RunOptions().WithInput("anything\n"));
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_FALSE(r.timed_out);
}

// On a terminal, stdout gets the window-title sequence and the stored colour. On a pipe it gets no
// escape byte at all.
TEST(ProgramTest, TerminalGetsTitleAndStoredColourPipeGetsNoEscapes) {
  Program program;
  program.WriteFile("quorvex.ini", "[Defaults]\nColor=2\n");
  const RunResult on_tty = program.Run({"/action=about"}, RunOptions().OnTerminal());
  EXPECT_THAT(on_tty.out, HasSubstr("\x1b]0;Quorvex - The smallest, fastest and portable console "
                                    "line SMS gateway in the world\x07"));
  EXPECT_THAT(on_tty.out, HasSubstr("\x1b[0;40;92m")) << "colour 2 is bright green";
  EXPECT_THAT(on_tty.out, HasSubstr("Quorvex version 2004.1.4"));

  const RunResult on_pipe = program.Run({"/action=about"});
  EXPECT_THAT(on_pipe.out, Not(HasSubstr("\x1b")));
}

// Here a stored colour that does not convert is not fatal. In the default-settings walk the same
// value throws ObjectError.
TEST(ProgramTest, StoredColourThatDoesNotConvertStillRuns) {
  Program program;
  program.WriteFile("quorvex.ini", "[Defaults]\nColor=green\n");
  const RunResult r = program.Run({"/action=about"}, RunOptions().OnTerminal());
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_THAT(r.out, HasSubstr("Quorvex version 2004.1.4"));
}

}  // namespace
