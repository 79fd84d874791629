#pragma once
// Shell quoting for the command lines the program shows, so they can be
// pasted into a POSIX shell and run as they are.
#include <string>
#include <string_view>

namespace text {

// The word as is when it holds only characters no shell treats specially
// (letters, digits and _ @ % + = : , . / -), else in single quotes with
// each ' inside written '\''. An empty word is ''.
std::string ShellWord(std::string_view word);

// `program` and the options of `options` (each starting at a " /", as the
// menu builds them), every word quoted for the shell.
std::string ShellCommandLine(std::string_view program, std::string_view options);

}  // namespace text
