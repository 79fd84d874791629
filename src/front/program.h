#pragma once
#include <string>

class Terminal;

// Start-up: one command when the line holds " /", else the menu loop.
// Returns the process exit status.
int Main(Terminal& terminal, const std::string& raw_command_line);

// The options every Linux program takes, given alone: "--help" and "-h" print
// the help text, "--version" the about lines and the data folder. Status 0,
// no "Press ENTER" wait. -1 when `option` is none of them.
int RunStandardOption(Terminal& terminal, const std::string& option);

// argv joined with single blanks, argv[0] first.
std::string JoinArguments(int argc, const char* const* argv);
