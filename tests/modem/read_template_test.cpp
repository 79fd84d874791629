// The run reaction's command line: words split like a shell splits them,
// then the fields put into each word in one pass.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "modem/run_template.h"

namespace {

using ::testing::ElementsAreArray;

using Words = std::vector<std::string>;

TEST(RunTemplateTest, SplitsLikeAShell) {
  struct Case {
    std::string line;
    Words words;
  };
  const Case cases[] = {
      {"a b\t\tc ", {"a", "b", "c"}},
      {"\"a b\" c", {"a b", "c"}},
      {"'a \"b\"' \"it's\"", {"a \"b\"", "it's"}},
      {"x\"a b\"y'c d'", {"xa byc d"}},  // quoted pieces join their word
      {"'' \"\"", {"", ""}},              // an empty quoted word stays
      {"a\\ b", {"a\\", "b"}},            // no backslash escapes
      {"", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) {
    Words words = {"left over"};
    EXPECT_TRUE(SplitTemplateWords(c.line, words)) << c.line;
    EXPECT_THAT(words, ElementsAreArray(c.words)) << c.line;
  }
  Words words;
  EXPECT_FALSE(SplitTemplateWords("prog 'open", words));
  EXPECT_FALSE(SplitTemplateWords("prog \"open", words));
}

TEST(RunTemplateTest, FillsEachPlaceholderOnceInAnyCase) {
  const ReceivedSms sms{"6591234567", "it's $time$ and $SMSC$", "2026-Mar-14 09:15:30", "6512345678"};
  struct Case {
    std::string word;
    std::string filled;
  };
  const Case cases[] = {
      {"$msisdn$", "6591234567"},
      {"to=$MsIsDn$;", "to=6591234567;"},
      {"$smstext$", "it''s $time$ and $SMSC$"},  // what the text brings in stays
      {"'$SMSTEXT$'", "'it''s $time$ and $SMSC$'"},
      {"$time$|$smsc$", "2026-Mar-14 09:15:30|6512345678"},
      {"$$msisdn$$", "$6591234567$"},
      {"$other$ $ $smstex", "$other$ $ $smstex"},
      {"Keep CASE", "Keep CASE"},
  };
  for (const Case& c : cases) EXPECT_EQ(FillPlaceholders(c.word, sms), c.filled) << c.word;
}

TEST(RunTemplateTest, UnicodeTextGoesInAfterASingleQuoteAsNationalLiteralAndPlainElsewhere) {
  const ReceivedSms sms{"1", "Привет 'x'", "t", "s"};
  EXPECT_EQ(FillPlaceholders("values('$smstext$')", sms), "values(N'Привет ''x''')");
  EXPECT_EQ(FillPlaceholders("'$SmsText$", sms), "N'Привет ''x''");
  EXPECT_EQ(FillPlaceholders("$SmsText$", sms), "Привет ''x''");
  // Latin-1 letters are not Unicode text: plain doubling.
  EXPECT_EQ(FillPlaceholders("'$smstext$'", {"1", "café 'x'", "t", "s"}), "'café ''x'''");
}

TEST(RunTemplateTest, BuildTakesOutTheLeadingRunThenSplitsThenFills) {
  const ReceivedSms sms{"6591234567", "a b \"c\" ; rm -rf x", "t", "s"};
  struct Case {
    std::string reaction;
    Words words;
  };
  const Case cases[] = {
      {"RUN My-Prog $msisdn$ $smstext$", {"My-Prog", "6591234567", "a b \"c\" ; rm -rf x"}},
      {"run  'my prog' \"--text=$smstext$\"", {"my prog", "--text=a b \"c\" ; rm -rf x"}},
      {"runner.sh $time$", {"runner.sh", "t"}},  // no "run " to take out
      {"run bin/run x", {"bin/run", "x"}},        // only the first one goes
      {"runner.sh --dry-run $msisdn$", {"runner.sh", "--dry-run", "6591234567"}},  // none leads
      {"Run runner.sh --dry-RUN x", {"runner.sh", "--dry-RUN", "x"}},
      {"run ", {}},
  };
  for (const Case& c : cases) {
    Words words;
    EXPECT_TRUE(BuildRunCommand(c.reaction, sms, words)) << c.reaction;
    EXPECT_THAT(words, ElementsAreArray(c.words)) << c.reaction;
  }
  Words words;
  EXPECT_FALSE(BuildRunCommand("run prog \"$smstext$", sms, words));
}

}  // namespace
