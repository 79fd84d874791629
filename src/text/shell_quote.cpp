#include "text/shell_quote.h"

#include "text/text.h"

namespace text {

namespace {

bool IsPlain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

}  // namespace

std::string ShellWord(std::string_view word) {
  bool plain = !word.empty();
  for (char c : word) plain = plain && IsPlain(c);
  if (plain) return std::string(word);
  return "'" + ReplaceAll(word, "'", "'\\''") + "'";
}

std::string ShellCommandLine(std::string_view program, std::string_view options) {
  std::string line = ShellWord(program);
  // argv joined with blanks gives back the same line, since no option
  // value holds " /".
  const std::vector<std::string> pieces = Split(options, " /");
  for (size_t i = 1; i < pieces.size(); ++i) line += " " + ShellWord("/" + pieces[i]);
  return line;
}

}  // namespace text
