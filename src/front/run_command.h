#pragma once
#include <string>

class EventLoop;

// Exit statuses of one command.
constexpr int kExitOk = 0;
constexpr int kExitActionFailed = 1;
constexpr int kExitBadCommand = 2;

// Runs one whole command line (program name first) and returns its exit
// status: 2 for a command line that does not parse or validate, 1 for an
// action that failed or a record or setting that could not be written, else
// 0. Each failure that stdout leaves without a reason gets its line on
// stderr. Raised failures inside the action end the command after its
// clean-up and reach the caller.
int RunCommand(const std::string& cmdline, EventLoop& loop);

// The two lines of the about action.
std::string AboutText();
