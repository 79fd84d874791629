// Lines of files from any system: CR LF, LF and lone CR alike.
#include "text/lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SplitLines, EveryLineEndStyleAndMixturesOfThem) {
  using Lines = std::vector<std::string>;
  const struct {
    const char* label;
    std::string text;
    Lines lines;
  } cases[] = {
      {"LF", "a\nb\n", {"a", "b", ""}},
      {"CR LF", "a\r\nb\r\n", {"a", "b", ""}},
      {"lone CR", "a\rb\r", {"a", "b", ""}},
      {"CR LF file continued with LF", "a\r\n\r\nb\n\n", {"a", "", "b", "", ""}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"no line end at the end", "a\r\nb", {"a", "b"}},
      {"empty text", "", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(text::SplitLines(c.text), c.lines) << c.label;
}

}  // namespace
