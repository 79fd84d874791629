// The built program run as a user runs it: a fresh folder with the program
// in it, stdin closed unless a test types something.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "support/fake_modem.h"
#include "support/program.h"

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kQuit = "\nPress ENTER to quit\n";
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

struct Case {
  std::vector<std::string> args;
  std::string out;
  int status;
  const char* note;
};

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
  Program program;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const RunResult r = program.Run(c.args);
    EXPECT_EQ(r.out, c.out) << r;
    EXPECT_EQ(r.exit_code, c.status) << r;
  }
  EXPECT_FALSE(program.Exists("logs")) << "no command here writes a log";
}

TEST(ProgramTest, CountryCodeLandsInTheProfileUnderDefaults) {
  Program program;
  const RunResult r = program.Run({"/ccode=65", "/quiet"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exit_code, 2) << "sendlog without text fails validation, but quietly";
  const std::string ini = program.ReadFile("quorvex.ini");
  EXPECT_THAT(ini, HasSubstr("[Defaults]"));
  EXPECT_THAT(ini, HasSubstr("CountryCode=65"));
}

TEST(ProgramTest, TypedLineAtTheQuitPromptEndsTheProgram) {
  Program program;
  const RunResult r = program.Run({"/action=about"}, RunOptions()
                                                         .WithInput("anything\n")
                                                         .TypedAfter("Press ENTER to quit", 300ms)
                                                         .WithTimeout(10s));
  EXPECT_TRUE(r.input_typed) << "still waiting 300 ms after the prompt\n" << r;
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_FALSE(r.timed_out) << "the typed line ends the wait";
}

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

TEST(ProgramTest, StoredColourThatDoesNotConvertStillRuns) {
  Program program;
  program.WriteFile("quorvex.ini", "[Defaults]\nColor=green\n");
  const RunResult r = program.Run({"/action=about"}, RunOptions().OnTerminal());
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_THAT(r.out, HasSubstr("Quorvex version 2004.1.4"));
}

// Input that is no typed lines (/dev/zero: no line end ever) ends the
// input after one over-long line, at the quit prompt and in the menu alike,
// instead of being read and kept for ever.
TEST(ProgramTest, InputWithoutLineEndsEndsTheProgram) {
  Program program;
  const std::vector<std::vector<std::string>> commands = {{"/action=about"}, {}};
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args.empty() ? "menu" : args[0]);
    const RunResult r = program.Run(args, RunOptions()
                                              .StdinFrom("/dev/zero")
                                              .WithTimeout(std::chrono::seconds(10))
                                              .WithMemoryLimit(1LL << 30));
    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_EQ(r.err, "quorvex: an input line is longer than 4096 bytes; input ends here\n");
  }
}

// List and contact files are read only when they are regular files of at
// most 1 MiB: a FIFO would block for ever, /dev/zero never end. Each is
// refused at once with a line that says why.
TEST(ProgramTest, ListAndContactFilesMustBeRegularFilesOfBoundedSize) {
  struct Case {
    const char* note;
    std::function<void(const Program&, const std::string&)> make;
    std::string why;
  };
  const Case cases[] = {
      {"a FIFO", [](const Program& p, const std::string& name) { ASSERT_EQ(::mkfifo(p.Path(name).c_str(), 0600), 0); },
       "not a regular file"},
      {"/dev/zero", [](const Program& p, const std::string& name) { ASSERT_EQ(::symlink("/dev/zero", p.Path(name).c_str()), 0); },
       "not a regular file"},
      {"a file past the limit",
       [](const Program& p, const std::string& name) {
         std::string numbers;
         while (numbers.size() <= (1u << 20)) numbers += "91234567\n";
         p.WriteFile(name, numbers);
       },
       "larger than 1048576 bytes, the most a list or contact file may hold"},
  };
  const RunOptions bounded =
      RunOptions().WithTimeout(std::chrono::seconds(10)).WithMemoryLimit(1LL << 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    FakeModem modem;
    Program program;
    c.make(program, "list.txt");
    c.make(program, "book.txt");

    const RunResult send = program.Run({"/action=send", modem.PortOption(), "/msg=hi", "/mobile=list.txt"}, bounded);
    EXPECT_EQ(send.out, "The mobile number is missing!" + kQuit) << send;
    EXPECT_EQ(send.exit_code, 2);
    EXPECT_EQ(send.err, "quorvex: no list of numbers: cannot read list.txt: " + c.why + "\n");

    const RunResult export_book = program.Run({"/action=exportsim", modem.PortOption(), "/file=book.txt"}, bounded);
    EXPECT_EQ(export_book.out, kQuit) << export_book;
    EXPECT_EQ(export_book.exit_code, 1);
    EXPECT_EQ(export_book.err, "quorvex: cannot read book.txt: " + c.why + "\n");
    EXPECT_EQ(modem.Commands(), std::vector<std::string>{"AT+CPBS=\"SM\""}) << "nothing was written";
  }
}

}  // namespace
