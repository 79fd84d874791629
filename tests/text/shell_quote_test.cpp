// Command lines shown to the user paste into a shell and give the program
// back the words it was built from.
#include "text/shell_quote.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The words a POSIX shell makes of `line`, joined by blanks as the program
// joins its arguments.
std::string AsTheShellSplitsIt(const std::string& line) {
  FILE* shell = ::popen(("printf '%s\\n' " + line).c_str(), "r");
  if (shell == nullptr) return "<no shell>";
  std::string words;
  char buf[256];
  while (std::fgets(buf, sizeof buf, shell) != nullptr) words += buf;
  ::pclose(shell);
  std::string joined;
  for (size_t start = 0, end; (end = words.find('\n', start)) != std::string::npos; start = end + 1) {
    if (!joined.empty()) joined += ' ';
    joined += words.substr(start, end - start);
  }
  return joined;
}

TEST(ShellQuote, PlainWordsStayAndTheRestIsQuoted) {
  const struct {
    const char* word;
    const char* quoted;
  } cases[] = {
      {"/port=3", "/port=3"},
      {"/mobile=+65,91234567", "/mobile=+65,91234567"},
      {"/mobile=91234567;99876543", "'/mobile=91234567;99876543'"},
      {"/msg=it's", "'/msg=it'\\''s'"},
      {"", "''"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::ShellWord(c.word), c.quoted) << c.word;
}

TEST(ShellQuote, TheShellGivesBackTheCommandLine) {
  const char* const options[] = {
      " /action=init /stopbits=0 /port=3 /baud=9600",
      " /action=sendlog /port=IR /mobile=91234567;99876543 /msg=Meet at 10 & bring $5, \"Ann's\" `cake` \\o/ *",
      " /port=2 /action=exportphone /file=my book.txt",
      " /readmem=SM /newsms=run on-sms $msisdn$ \"$smstext$\"",
      " /msg=two  blanks",
  };
  for (const char* o : options) {
    EXPECT_EQ(AsTheShellSplitsIt(text::ShellCommandLine("prog", o)), std::string("prog") + o) << o;
  }
  EXPECT_EQ(text::ShellCommandLine("./my build/quorvex", " /port=3"), "'./my build/quorvex' /port=3");
}

}  // namespace
