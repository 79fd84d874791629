// clsSettings: typed defaults over the profile file beside the program.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/error.h"
#include "platform/program_folder.h"
#include "support/temp_dir.h"
#include "store/settings.h"

namespace {

// One stored text and what the getter gives; nullopt: type mismatch.
template <typename T>
struct Conversion {
  const char* stored;
  std::optional<T> expected;
};

class SettingsTest : public ::testing::Test {
 protected:
  // Rewrites the whole profile with just this key under [Defaults], so each case reads a file
  // holding nothing from earlier cases.
  void Store(const std::string& key, const std::string& text) {
    dir.WriteFile("quorvex.ini", "[Defaults]\n" + key + "=" + text + "\n");
  }

  // Runs every case against the same key in turn. A case with a value must read back equal, and
  // one without must raise ObjectError with kTypeMismatch. SCOPED_TRACE names the stored text in
  // any failure.
  template <typename T, size_t N, typename Getter>
  void ExpectConversions(const char* key, const Conversion<T> (&cases)[N], Getter get) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.stored);
      Store(key, c.stored);
      if (c.expected) {
        EXPECT_EQ(get(), *c.expected);
      } else {
        try {
          get();
          ADD_FAILURE() << "no error raised";
        } catch (const ObjectError& e) {
          EXPECT_EQ(e.Number(), kTypeMismatch);  // out of range too
        }
      }
    }
  }

  // Members are built in this order: the temporary directory first, then the program folder
  // pointed at it, then clsSettings, which therefore finds its file in that directory.
  ScopedTempDir dir;
  ScopedProgramFolder folder{dir.path()};
  clsSettings settings;
};

TEST_F(SettingsTest, LivesBesideTheProgram) { EXPECT_EQ(settings.FileName(), dir.path() + "/quorvex.ini"); }

TEST_F(SettingsTest, MissingFileGivesDefaultsAndFirstSetCreatesIt) {
  EXPECT_EQ(settings.DefaultPort(), "");
  EXPECT_EQ(settings.CountryCode(), "");
  EXPECT_EQ(settings.Color(), 7);
  EXPECT_FALSE(settings.CmdLineView());
  EXPECT_EQ(settings.Language(), "");
  EXPECT_FALSE(dir.Exists("quorvex.ini"));

  settings.SetCountryCode("65");
  EXPECT_EQ(dir.ReadFile("quorvex.ini"), "[Defaults]\nCountryCode=65\n");
  EXPECT_EQ(clsSettings().CountryCode(), "65");  // nothing cached: a new object sees it
}

TEST_F(SettingsTest, SettersStoreTheDocumentedText) {
  // A later set of a key replaces its earlier value in place, so Port ends as 7 and CmdLineView as
  // False. Keys keep the order of their first set, and another section follows after a blank line.
  settings.SetDefaultPort("IR");
  settings.SetDefaultPort("7");
  settings.SetColor(-5);
  settings.SetCmdLineView(true);
  settings.SetCmdLineView(false);
  settings.SetLanguage("en");
  EXPECT_TRUE(settings.WriteValue("COM7", "OutStatus", "OK"));
  EXPECT_EQ(dir.ReadFile("quorvex.ini"),
            "[Defaults]\nPort=7\nColor=-5\nCmdLineView=False\nLanguage=en\n\n[COM7]\nOutStatus=OK\n");
  EXPECT_EQ(settings.DefaultPort(), "7");
  EXPECT_EQ(settings.Color(), -5);
  EXPECT_FALSE(settings.CmdLineView());
}

TEST_F(SettingsTest, ColorConversion) {
  // Halves round to even, so 2.5 gives 2 and 3.5 gives 4. An empty value gives the default 7, and
  // spaces around the number are accepted.
  const Conversion<int32_t> cases[] = {
      {"", 7}, {"2", 2}, {" 4 ", 4}, {"-3", -3}, {"+1", 1}, {"2.5", 2}, {"3.5", 4},
      {"red", std::nullopt}, {"3x", std::nullopt}, {"99999999999", std::nullopt}, {"nan", std::nullopt},
      {"+-3", std::nullopt},  // one sign only
      {"1,000", 1000},        // the grammar of the command line
      {"1e999", std::nullopt},
  };
  ExpectConversions("Color", cases, [this] { return settings.Color(); });
}

TEST_F(SettingsTest, CmdLineViewConversion) {
  // Any nonzero number is true, including -1 and 0.4. The words True and False match regardless of
  // case.
  const Conversion<bool> cases[] = {
      {"", false}, {"1", true}, {"0", false}, {"-1", true}, {"True", true}, {"false", false},
      {"TRUE", true}, {"0.0", false}, {"yes", std::nullopt}, {"garbage", std::nullopt},
      {"0.4", true},  // not rounded
      {"1,000", true}, {"+-1", std::nullopt},
  };
  ExpectConversions("CmdLineView", cases, [this] { return settings.CmdLineView(); });
}

// Besides its number, the error carries the class name as its source and a fixed description.
TEST_F(SettingsTest, MismatchIsRaisedAsTheObjectError) {
  Store("Color", "blue");
  try {
    settings.Color();
    FAIL() << "no error raised";
  } catch (const ObjectError& e) {
    EXPECT_EQ(e.Number(), kTypeMismatch);
    EXPECT_EQ(e.Source(), "clsSettings");
    EXPECT_EQ(e.Description(), "Type mismatch");
  }
}

TEST_F(SettingsTest, FailedWritesAreIgnored) {
  // The folder does not exist, so every write fails: the setters swallow the failure, WriteValue
  // returns false, and Color still reads its default 7.
  settings.SetFileName(dir.Path("missing-folder/quorvex.ini"));
  EXPECT_NO_THROW(settings.SetColor(2));
  EXPECT_NO_THROW(settings.SetDefaultPort("3"));
  EXPECT_FALSE(settings.WriteValue("COM3", "OutStatus", "OK"));
  EXPECT_EQ(settings.Color(), 7);
}

}  // namespace
