// Lists travel to and from the server as text arrays: any text must come
// back as it went, and the server's own way of writing arrays must read.
#include "queue/pg_array.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using Items = std::vector<std::string>;

TEST(PgArrayTest, AnyTextRoundTrips) {
  const Items cases[] = {
      {},
      {""},
      {"91234567", "99876543"},
      {"a,b", "{x}", "say \"hi\"", "back\\slash", "NULL", " padded ", "ünï €"},
  };
  for (const Items& items : cases) {
    const std::string literal = pg::ArrayLiteral(items);
    SCOPED_TRACE(literal);
    EXPECT_EQ(pg::ParseArray(literal), items);
  }
  EXPECT_EQ(pg::ArrayLiteral({"a\"b", "c\\d"}), R"({"a\"b","c\\d"})");
}

TEST(PgArrayTest, ReadsTheServersForm) {
  EXPECT_THAT(*pg::ParseArray("{}"), ElementsAre());
  EXPECT_THAT(*pg::ParseArray("{sent,failed}"), ElementsAre("sent", "failed"));
  EXPECT_THAT(*pg::ParseArray(R"({"12,13","",NULL,"a \"b\""})"), ElementsAre("12,13", "", "", "a \"b\""));
  for (const char* bad : {"", "{", "sent", "{a,,b}", R"({"open)", "{a}b", R"({"a"b})", "{{a},{b}}"}) {
    EXPECT_FALSE(pg::ParseArray(bad)) << bad;
  }
}

}  // namespace
