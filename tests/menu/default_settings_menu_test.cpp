/*
 * Drives DefaultSettingsMenu through the menu fixture: Type queues the answers, Screen returns
 * what was printed, and Store, Ini and clsSettings set and read the profile. The walk asks four
 * questions in this order: country code, default port, screen colour and confirmation. A line with
 * the current value comes first only when one is stored, or, for the colour, when the value is a
 * known one. A refused answer asks again, except at the colour; ENTER keeps the stored value. When
 * input runs out, InputClosed is thrown. A stored value that does not convert throws ObjectError,
 * and the answers taken before it stay written.
 */
#include <gtest/gtest.h>

#include "menu/menu.h"
#include "menu_fixture.h"
#include "menu_screens.h"
#include "text/error.h"

namespace {


using DefaultSettingsTest = MenuTest;

TEST_F(DefaultSettingsTest, WalkOnAnEmptyProfile) {
  Type({"", "", "", ""});
  DefaultSettingsMenu();
  // With nothing stored, the colour line still says WHITE and the confirmation reads OFF.
  EXPECT_EQ(Screen(), std::string(kCountryPrompt) + kDefaultPortPrompt +
                          "Current default screen color is: WHITE\n" + kColorPrompt +
                          "Confirmation of command is turned OFF.\n" + kConfirmPrompt);
  EXPECT_EQ(clsSettings().CountryCode(), "");
  EXPECT_EQ(clsSettings().DefaultPort(), "");
  EXPECT_EQ(Ini().find("Color"), std::string::npos) << "ENTER at the colour changes nothing";
  EXPECT_NE(Ini().find("CmdLineView=False"), std::string::npos) << "the confirmation is always written";
}

TEST_F(DefaultSettingsTest, WalkOnAFilledProfileKeepsWhatEnterKeeps) {
  Store("CountryCode", "65");
  Store("Port", "3");
  Store("Color", "4");
  Store("CmdLineView", "True");
  Type({"", "", "", ""});
  DefaultSettingsMenu();
  EXPECT_EQ(Screen(), "Current default country code is: 65\n" + std::string(kCountryPrompt) +
                          "Current default port is: 3\n" + kDefaultPortPrompt +
                          "Current default screen color is: RED\n" + kColorPrompt +
                          "Confirmation of command is turned ON.\n" + kConfirmPrompt);
  EXPECT_EQ(clsSettings().CountryCode(), "65");
  EXPECT_EQ(clsSettings().DefaultPort(), "3");
  EXPECT_EQ(clsSettings().Color(), 4);
  EXPECT_FALSE(clsSettings().CmdLineView()) << "ENTER alone turns the confirmation off";
}

// The answer is trimmed, and a leading + is kept here, unlike /ccode=. Blanks alone count as no
// number: they are refused once, and the ENTER after them keeps the empty value.
TEST_F(DefaultSettingsTest, CountryCodeAnswers) {
  const struct {
    std::initializer_list<std::string> typed;
    const char* stored;
    int refusals;
  } cases[] = {
      {{" 65 "}, "65", 0},
      {{"+44"}, "+44", 0},
      {{"   ", ""}, "", 1},  // blanks only is no number; ENTER then keeps
      {{"abc", "6a", "49"}, "49", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.typed.begin());
    Store("CountryCode", "");
    Type(c.typed);
    // Three ENTERs answer the port, colour and confirmation questions that follow.
    Type({"", "", ""});
    DefaultSettingsMenu();
    EXPECT_EQ(clsSettings().CountryCode(), c.stored);
    std::string expected = kCountryPrompt;
    for (int i = 0; i < c.refusals; ++i)
      expected += std::string("Invalid entry, only numbers are allowed!\n") + kCountryPrompt;
    // rfind with position 0 is a prefix check: the refusals come before the port prompt and
    // nothing else comes between.
    EXPECT_EQ(Screen().rfind(expected + kDefaultPortPrompt, 0), 0u);
  }
}

// "i" with blanks around it becomes IR, and any digits are taken, 300 included. "x", a lowercase
// "ir" and blanks are refused, and the closing ENTER keeps the stored 9.
TEST_F(DefaultSettingsTest, PortAnswers) {
  const struct {
    std::initializer_list<std::string> typed;
    const char* stored;
    int refusals;
  } cases[] = {
      {{"i"}, "IR", 0},
      {{" i "}, "IR", 0},
      {{" 4 "}, "4", 0},
      {{"300"}, "300", 0},  // the range in the prompt is a hint
      {{"x", "ir", "  ", ""}, "9", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.typed.begin());
    Store("Port", "9");
    // The first ENTER answers the country question.
    Type({""});
    Type(c.typed);
    Type({"", ""});
    DefaultSettingsMenu();
    EXPECT_EQ(clsSettings().DefaultPort(), c.stored);
    std::string expected = std::string(kCountryPrompt) + "Current default port is: 9\n" + kDefaultPortPrompt;
    for (int i = 0; i < c.refusals; ++i) expected += std::string("Invalid entry, try again!\n") + kDefaultPortPrompt;
    EXPECT_EQ(Screen().rfind(expected + "Current default screen color", 0), 0u);
  }
}

// The letters b, g, r and w, trimmed and in either case, give 1, 2, 4 and 7. Any other answer,
// "blue" included, leaves the colour as it is, and the question is not asked again. Stored 3 or 15
// gets no colour line, and ENTER keeps 15.
TEST_F(DefaultSettingsTest, ColourLinesAndAnswers) {
  const struct {
    const char* stored;  // nullptr: none
    const char* line;    // nullptr: no colour line
    const char* answer;
    int32_t after;
  } cases[] = {
      {nullptr, "WHITE", "b", 1}, {"1", "BLUE", " g ", 2}, {"2", "GREEN", "R", 4},
      {"4", "RED", "w", 7},       {"7", "WHITE", "x", 7},  {"3", nullptr, "g", 2},
      {"15", nullptr, "", 15},    {"2", "GREEN", "blue", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored ? c.stored : "none") + " " + c.answer);
    Store("Color", c.stored ? c.stored : "");
    Type({"", "", c.answer, ""});
    DefaultSettingsMenu();
    std::string line = c.line ? std::string("Current default screen color is: ") + c.line + "\n" : "";
    std::string expected = std::string(kCountryPrompt) + kDefaultPortPrompt + line + kColorPrompt +
                           "Confirmation of command is turned OFF.\n" + kConfirmPrompt;
    EXPECT_EQ(Screen(), expected) << "asked once, whatever the answer";
    EXPECT_EQ(clsSettings().Color(), c.after);
  }
}

// Only y or Y after trimming turns the confirmation on; ENTER, "n" and "yes" turn it off. A stored
// "1" shows as ON.
TEST_F(DefaultSettingsTest, ConfirmationAnswers) {
  const struct {
    const char* before;
    const char* answer;
    bool after;
    const char* line;
  } cases[] = {
      {"", " y ", true, "OFF"},     {"False", "Y", true, "OFF"}, {"True", "", false, "ON"},
      {"True", "n", false, "ON"},   {"1", "yes", false, "ON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " / " + c.answer);
    Store("CmdLineView", c.before);
    Type({"", "", "", c.answer});
    DefaultSettingsMenu();
    EXPECT_NE(Screen().find(std::string("Confirmation of command is turned ") + c.line + ".\n" + kConfirmPrompt),
              std::string::npos);
    EXPECT_EQ(clsSettings().CmdLineView(), c.after);
  }
}

// Input runs out at the port prompt, yet the country code is already in the profile. On the second
// call, ENTER keeps 65, and the port and colour are saved before the confirmation prompt finds no
// input.
TEST_F(DefaultSettingsTest, EachValueIsWrittenTheMomentItIsAccepted) {
  Type({" 65 "});
  EXPECT_THROW(DefaultSettingsMenu(), InputClosed);
  EXPECT_EQ(clsSettings().CountryCode(), "65");

  Type({"", "i", "g"});
  EXPECT_THROW(DefaultSettingsMenu(), InputClosed);
  EXPECT_EQ(clsSettings().DefaultPort(), "IR");
  EXPECT_EQ(clsSettings().Color(), 2);
}

// The country code and port are saved before the colour is read; the throw leaves "g" and "y"
// unread, and no colour line is printed.
TEST_F(DefaultSettingsTest, StoredColourThatDoesNotConvertEndsTheWalk) {
  Store("Color", "green");
  Type({"44", "5", "g", "y"});
  EXPECT_THROW(DefaultSettingsMenu(), ObjectError);
  EXPECT_EQ(clsSettings().CountryCode(), "44") << "values taken before it stay written";
  EXPECT_EQ(clsSettings().DefaultPort(), "5");
  EXPECT_EQ(terminal_.Unread(), 2u);
  EXPECT_EQ(Screen(), std::string(kCountryPrompt) + kDefaultPortPrompt);
}

// The colour answer b, which is 1, is written before the stored confirmation fails to convert;
// only "y" is left.
TEST_F(DefaultSettingsTest, StoredConfirmationThatDoesNotConvertEndsTheWalk) {
  Store("CmdLineView", "maybe");
  Type({"", "", "b", "y"});
  EXPECT_THROW(DefaultSettingsMenu(), ObjectError);
  EXPECT_EQ(clsSettings().Color(), 1);
  EXPECT_EQ(terminal_.Unread(), 1u);
}

}  // namespace
