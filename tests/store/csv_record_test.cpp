/*
 * Checks CsvRecord: each field is wrapped in double quotes with any inner quote doubled, fields
 * are joined by commas while commas and line breaks stay inside the quotes, and no fields give an
 * empty record.
 */
#include "store/csv_record.h"

#include <gtest/gtest.h>

namespace {

TEST(CsvRecordTest, QuotesEveryFieldAndDoublesInnerQuotes) {
  struct Case {
    std::vector<std::string> fields;
    std::string record;
  };
  const Case cases[] = {
      {{"Sent", "91234567", "abc"}, R"("Sent","91234567","abc")"},
      {{"say \"hi\""}, R"("say ""hi""")"},
      {{"\"", ""}, R"("""","")"},
      {{"a,b", "x\r\ny"}, "\"a,b\",\"x\r\ny\""},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvRecord(c.fields), c.record);
}

TEST(CsvRecordTest, ListFormMatchesVectorForm) {
  EXPECT_EQ(CsvRecord({"Fail", "6591234567", "it's \"x\""}),
            CsvRecord(std::vector<std::string>{"Fail", "6591234567", "it's \"x\""}));
  EXPECT_EQ(CsvField("\"\""), R"("""""")");
}

}  // namespace
