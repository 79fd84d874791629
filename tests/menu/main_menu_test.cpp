/*
 * Tests RunMenu, which shows the main menu, reads one choice, asks that action's prompts and
 * returns the options it built. The returned text starts with a blank, and it is empty when the
 * menu is quit. An empty port answer falls back to the stored Port. When CmdLineView is stored as
 * True, the command is shown with the program name and only a y answer lets it through. A choice
 * outside the six letters redraws the menu. Running out of input throws InputClosed, and a stored
 * confirmation that does not convert throws ObjectError.
 */
#include <gtest/gtest.h>

#include "menu/menu.h"
#include "menu_fixture.h"
#include "menu_screens.h"
#include "platform/program_folder.h"
#include "text/error.h"
#include "text/shell_quote.h"

namespace {


using MainMenuTest = MenuTest;

struct BuildCase {
  std::initializer_list<std::string> typed;
  const char* command;
};

// Port 6 is stored so the empty port answers in these cases fall back to it.
TEST_F(MainMenuTest, BuildsEachActionsCommandWithoutConfirmation) {
  Store("Port", "6");
  // Some cases test a retry. In "i" the "x" is a refused baud rate. In "s" the message "a /b" is
  // refused, and the next one is kept with its double blank and trailing blank. In "r" an empty
  // answer picks read over readall.
  const BuildCase cases[] = {
      {{"I", "3", "9600"}, " /action=init /stopbits=0 /port=3 /baud=9600"},
      {{"S", "3", "91234567;99876543", "Hello"},
       " /action=sendlog /port=3 /mobile=91234567;99876543 /msg=Hello"},
      {{"R", "A", "I"}, " /readmem=SM /newsms=file /action=readall /port=IR"},
      {{"C", "2", "3", "C:\\book.txt"}, " /port=2 /action=exportsim /file=C:\\book.txt"},
      {{"i", "", "x", "19200"}, " /action=init /stopbits=0 /port=6 /baud=19200"},
      {{"r", "", "4"}, " /readmem=SM /newsms=file /action=read /port=4"},
      {{"c", "", "1"}, " /port=6 /action=importsim"},
      {{"s", "i", "list.txt", "a /b", "two  words "},
       " /action=sendlog /port=IR /mobile=list.txt /msg=two  words "},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.command);
    Type(c.typed);
    EXPECT_EQ(RunMenu(), c.command);
    // Every typed answer was used, so no retry read more or fewer lines than listed.
    EXPECT_EQ(terminal_.Unread(), 0u);
    EXPECT_EQ(Screen().rfind(kMainMenu, 0), 0u) << "each pass starts with the menu";
  }
}

TEST_F(MainMenuTest, QuitAndChoicesThatNameNoAction) {
  // Compared untrimmed: anything but the six letters redraws the menu
  // without a word.
  Type({"x", " q", "", "QQ", "q"});
  EXPECT_EQ(RunMenu(), "");
  std::string expected;
  for (int i = 0; i < 5; ++i) expected += kMainMenu;
  EXPECT_EQ(Screen(), expected);
}

// The reset, clear and home sequence opens the screen and comes again before the second pass.
TEST_F(MainMenuTest, ClearsTheScreenBeforeEachPassOnATerminal) {
  OpenConsole(true);
  Type({"x", "q"});
  EXPECT_EQ(RunMenu(), "");
  const std::string screen = Screen();
  const std::string clear = "\x1b[0m\x1b[2J\x1b[H";
  const size_t first = screen.find(clear);
  ASSERT_EQ(first, 0u);
  EXPECT_NE(screen.find(clear, first + 1), std::string::npos);
  EXPECT_NE(screen.find("\x1b[0;40;97m"), std::string::npos) << "bright white when no colour is stored";
}

// An empty mobile answer goes straight back to the menu without asking for the message.
TEST_F(MainMenuTest, EmptyMobileDropsTheSendCommand) {
  Type({"S", "3", "", "q"});
  EXPECT_EQ(RunMenu(), "");
  EXPECT_EQ(Screen(), kMainMenu + kPortPrompt + kMobilePrompt + kMainMenu);
}

// The confirmation shows the program name quoted as one shell word, followed by the built options;
// " y " is trimmed and accepted.
TEST_F(MainMenuTest, ConfirmationShowsTheCommand) {
  Store("CmdLineView", "True");
  const std::string command = " /action=init /stopbits=0 /port=3 /baud=9600";
  const std::string confirm = "\nCommand: " + text::ShellWord(ProgramName()) + command + "\nRun command? [Y/N]:";
  const std::string asks = kPortPrompt + kBaudPrompt;

  Type({"I", "3", "9600", " y "});
  EXPECT_EQ(RunMenu(), command);
  EXPECT_EQ(Screen(), kMainMenu + asks + confirm);

  // Refused: the command leaves no trace, and Q then quits.
  for (const char* refusal : {"", "n", "yes"}) {
    SCOPED_TRACE(refusal);
    Type({"I", "3", "9600", refusal, "Q"});
    EXPECT_EQ(RunMenu(), "");
    // ENTER, "n" and "yes" all decline: the menu comes back and RunMenu returns the empty quit
    // result.
    EXPECT_EQ(Screen(), kMainMenu + asks + confirm + kMainMenu);
  }
}

// The walk's answers keep the country and port, pick green, and turn the confirmation off; the
// menu then reappears in bright green.
TEST_F(MainMenuTest, DefaultSettingsThenTheMenuAgainInTheNewColour) {
  OpenConsole(true);
  Type({"D", "", "", "g", "", "Q"});
  EXPECT_EQ(RunMenu(), "");
  const std::string screen = Screen();
  const size_t walk = screen.find(kCountryPrompt);
  const size_t green = screen.find("\x1b[0;40;92m");
  ASSERT_NE(walk, std::string::npos);
  ASSERT_NE(green, std::string::npos) << "bright green after choosing G";
  EXPECT_GT(green, walk);
  EXPECT_NE(screen.find(kMainMenu, green), std::string::npos) << "the menu is redrawn in green";
  EXPECT_EQ(clsSettings().Color(), 2);
}

TEST_F(MainMenuTest, PipeGetsNoEscapeSequences) {
  Type({"D", "", "", "r", "", "q"});
  EXPECT_EQ(RunMenu(), "");
  EXPECT_EQ(Screen().find('\x1b'), std::string::npos);
}

// CmdLineView is read only after the read command is built, so the throw comes before any question
// and leaves "q" unread.
TEST_F(MainMenuTest, StoredConfirmationThatDoesNotConvertEndsTheCall) {
  Store("CmdLineView", "sometimes");
  Type({"R", "", "3", "q"});
  EXPECT_THROW(RunMenu(), ObjectError);
  EXPECT_EQ(terminal_.Unread(), 1u) << "nothing asked after the built command";
}

// With no input at all, the menu choice throws. With the port and number given, the message prompt
// throws.
TEST_F(MainMenuTest, EndOfInputAtTheMenuOrAPrompt) {
  EXPECT_THROW(RunMenu(), InputClosed);
  Type({"S", "3", "91234567"});
  EXPECT_THROW(RunMenu(), InputClosed);
}

}  // namespace
