/*
 * Drives each menu prompt through the fixture's scripted terminal, mostly from tables of cases.
 * Each case types its lines, then checks both the value the prompt returns and the whole screen it
 * left: the prompt, then one refusal message and the prompt again for each rejected line. All
 * cases of a test share one fixture and one profile, so a case that stores a default must clear it
 * before the next case runs. When the typed lines run out, a prompt throws InputClosed instead of
 * waiting.
 */
#include <gtest/gtest.h>

#include "menu/menu.h"
#include "menu_fixture.h"
#include "menu_screens.h"

namespace {


// Builds the repeated parts of an expected screen; with times 0 it gives an empty string, so a
// case with no retries expects the bare prompt.
std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

using PromptTest = MenuTest;

// One AskPort case: the lines typed, the default stored first, the answer expected, and which
// refusal is shown how many times.
struct PortCase {
  std::initializer_list<std::string> typed;
  const char* stored;  // DefaultPort, nullptr for none
  const char* result;
  const char* retry;   // message before each prompt again
  int retries;
};

TEST_F(PromptTest, AskPortAnswersAndRetries) {
  const char* const invalid = "Invalid port number, try again!\n";
  const char* const unset = "Default port number is not set!\n";
  const PortCase cases[] = {
      {{"i"}, nullptr, "IR", "", 0},
      {{"I"}, nullptr, "IR", "", 0},
      {{"5"}, nullptr, "5", "", 0},
      {{" 5 "}, nullptr, " 5 ", "", 0},  // numeric: given back as typed
      {{"1e1"}, nullptr, "1e1", "", 0},
      {{""}, "7", "7", "", 0},
      {{""}, "IR", "IR", "", 0},
      {{"x", "3"}, nullptr, "3", invalid, 1},
      {{" i", "ir", "COM3", "2"}, nullptr, "2", invalid, 3},  // compared exactly, untrimmed
      {{"", "", "4"}, nullptr, "4", unset, 2},
  };
  for (const PortCase& c : cases) {
    SCOPED_TRACE(*c.typed.begin());
    // The default is stored before typing because a blank answer is answered from the profile's
    // Port value.
    if (c.stored) Store("Port", c.stored);
    Type(c.typed);
    EXPECT_EQ(AskPort(), c.result);
    // For {"x", "3"} this expects the port prompt, "Invalid port number, try again!\n", then the
    // port prompt again.
    EXPECT_EQ(Screen(), kPortPrompt + Repeat(std::string(c.retry) + kPortPrompt, c.retries));
    // An empty value is written back so that a later case with no stored default, such as two
    // blank lines before 4, gets the "not set" message.
    if (c.stored) Store("Port", "");
  }
}

TEST_F(PromptTest, AskBaudTakesAnyNumberAndRetriesTheRest) {
  // Three refusals (empty, a word, a lone blank) come before 14400, which is taken although the
  // prompt does not list it; the screen shows four prompts with a refusal between each pair.
  Type({"", "fast", " ", "14400"});
  EXPECT_EQ(AskBaud(), "14400");
  const std::string again = "Invalid baud rate, try again!\n";
  EXPECT_EQ(Screen(), std::string(kBaudPrompt) + again + kBaudPrompt + again + kBaudPrompt + again +
                          kBaudPrompt);
  Type({"300"});
  EXPECT_EQ(AskBaud(), "300") << "the list in the prompt is a hint; the command checks the speed";
}

TEST_F(PromptTest, AskMobileGivesTheLineAsTyped) {
  // Each call takes one line, and the empty line comes back as an empty answer rather than a
  // refusal.
  Type({" 91234567;abc ", ""});
  EXPECT_EQ(AskMobile(), " 91234567;abc ");
  EXPECT_EQ(AskMobile(), "");
  EXPECT_EQ(Screen(), Repeat(kMobilePrompt, 2));
}

struct MessageCase {
  std::string typed;
  const char* refusal;  // nullptr: taken
};

TEST_F(PromptTest, AskMessageLimitsFollowTheChosenFormat) {
  const char* const seven = "Message exceeds 160 characters, try shorten your message!";
  const char* const ucs2 = "Unicode message exceeds 70 characters, try shorten your message!";
  // A message of 71 characters is refused when one character in it, even the 70th, forces the
  // Unicode format; 81 braces need 162 septets and pass the 160 limit.
  const MessageCase cases[] = {
      {Repeat("a", 160), nullptr},
      {Repeat("a", 161), seven},
      {Repeat("\xD0\xB6", 70), nullptr},  // Cyrillic: code 256 or more
      {Repeat("\xD0\xB6", 71), ucs2},
      {Repeat("a", 69) + "\xD0\xB6" + "a", ucs2},
      {Repeat("{", 80), nullptr},  // extension table: two septets each
      {Repeat("{", 81), seven},
      {Repeat("\xE2\x82\xAC", 71), ucs2},  // euro sign: code 256 or more
      {Repeat("\xC3\xA1", 70), nullptr},  // a-acute has no septet: goes as UCS2
      {Repeat("\xC3\xA1", 71), ucs2},
      {"", "Empty message, try again!"},
      {"  ", nullptr},
      {"and/or", nullptr},
      {"1 /2 cup", "Message cannot contain \" /\" (a blank before a slash), try again!"},
  };
  for (const MessageCase& c : cases) {
    // Only the first 12 bytes are traced, because some typed messages run past 160 bytes.
    SCOPED_TRACE(c.typed.substr(0, 12) + "... (" + std::to_string(c.typed.size()) + " bytes)");
    if (c.refusal) {
      // "ok" is typed after the refused message so that AskMessage has an answer to return and
      // does not throw InputClosed.
      Type({c.typed, "ok"});
      EXPECT_EQ(AskMessage(), "ok");
      EXPECT_EQ(Screen(), std::string(kMessagePrompt) + c.refusal + "\n" + kMessagePrompt);
    } else {
      Type({c.typed});
      EXPECT_EQ(AskMessage(), c.typed);
      EXPECT_EQ(Screen(), kMessagePrompt);
    }
  }
}

// One ContactsMenu case: the lines typed, the command line returned, and how many times each
// message appears.
struct ContactsCase {
  std::initializer_list<std::string> typed;
  const char* result;
  int invalid;     // "Invalid choice" messages
  int file_asks;   // "Enter filename:" prompts
};

// A choice must be the digit alone (" 1" is refused), blank file names are asked again, and a file
// name with blanks in it is passed on untrimmed.
TEST_F(PromptTest, ContactsMenuChoicesAndFileName) {
  const ContactsCase cases[] = {
      {{"1"}, "importsim", 0, 0},
      {{"2"}, "importphone", 0, 0},
      {{"3", "book.txt"}, "exportsim /file=book.txt", 0, 1},
      {{"4", " my book.txt "}, "exportphone /file= my book.txt ", 0, 1},
      {{"3", "", "   ", "b.txt"}, "exportsim /file=b.txt", 0, 3},
      {{" 1", "5", "", "2"}, "importphone", 3, 0},
  };
  for (const ContactsCase& c : cases) {
    SCOPED_TRACE(c.result);
    Type(c.typed);
    EXPECT_EQ(ContactsMenu(), c.result);
    // Each refused choice adds the menu plus "Invalid choice"; after that comes the menu once,
    // then one file-name question for each name asked for.
    const std::string expected = Repeat(std::string(kContactsMenu) + "Invalid choice, try again!\n", c.invalid) +
                                 kContactsMenu + Repeat("\nEnter filename:", c.file_asks);
    EXPECT_EQ(Screen(), expected);
  }
}

TEST_F(PromptTest, ReadMenuAllOrNew) {
  const struct {
    const char* typed;
    const char* result;
  } cases[] = {{"a", "readall"}, {"A", "readall"}, {"", "read"}, {"x", "read"}, {" a", "read"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Type({c.typed});
    EXPECT_EQ(ReadMenu(), c.result);
    EXPECT_EQ(Screen(), kReadPrompt);
  }
}

// Nothing has been typed yet, so AskPort meets the end of input straight away.
TEST_F(PromptTest, EndOfInputAtAnyPromptEndsIt) {
  EXPECT_THROW(AskPort(), InputClosed);
  Type({"x"});
  // AskBaud refuses "x" and then finds no more lines; AskMessage has none left at all.
  EXPECT_THROW(AskBaud(), InputClosed);
  EXPECT_THROW(AskMessage(), InputClosed);
  Type({"3"});
  // "3" chooses an export, so the end of input comes at the file-name question.
  EXPECT_THROW(ContactsMenu(), InputClosed);
}

}  // namespace
