#pragma once
// Start-up of the program: one command, or the menu loop.
#include <functional>
#include <string>

class Terminal;

// Builds the options part of a command line, or "" to quit. The menu sits
// above this layer, so main() hands it in.
using MenuFunction = std::function<std::string()>;

// Start-up: one command when the line holds " /", else the menu loop.
// Returns the process exit status.
int Main(Terminal& terminal, const std::string& raw_command_line, const MenuFunction& run_menu);

// The options every Linux program takes, given alone: "--help" and "-h" print
// the help text, "--version" the about lines and the data folder. Status 0,
// no "Press ENTER" wait. -1 when `option` is none of them.
int RunStandardOption(Terminal& terminal, const std::string& option);

// argv joined with single blanks, argv[0] first.
std::string JoinArguments(int argc, const char* const* argv);
