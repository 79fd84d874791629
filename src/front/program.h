#pragma once
#include <string>

class Terminal;

// Start-up: one command when the line holds " /", else the menu loop.
// Returns the process exit status.
int Main(Terminal& terminal, const std::string& raw_command_line);

// argv joined with single blanks, argv[0] first.
std::string JoinArguments(int argc, const char* const* argv);
