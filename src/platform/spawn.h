#pragma once
// Starting a program without a shell, detached from the gateway.
#include <string>
#include <vector>

namespace platform {

// Starts argv[0] with argv as its arguments and the gateway's environment.
// A name without "/" is looked up on PATH; one with "/" is taken from the
// current folder. The program runs in a session of its own with its standard
// streams on /dev/null and no other descriptor of ours, and is not waited
// for. It is started through a short-lived middle process that is reaped
// before this returns, so the program is never our child and no zombie is
// ever left behind. Returns 0, or the errno why it could not be started.
int StartDetached(const std::vector<std::string>& argv);

}  // namespace platform
