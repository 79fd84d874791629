#pragma once
// The program's console on a scripted terminal for an in-process test's
// life, so code that prints or reports a problem has its Console; the
// problem lines can be read back.
#include <string>

#include "console/console.h"
#include "support/scripted_terminal.h"

class ScopedConsole {
 public:
  ScopedConsole() { Console = &console_; }
  ~ScopedConsole() { Console = nullptr; }
  ScopedConsole(const ScopedConsole&) = delete;
  ScopedConsole& operator=(const ScopedConsole&) = delete;

  // The stderr lines since the last call.
  std::string TakeErrors() { return terminal_.TakeErrors(); }
  std::string TakeScreen() { return terminal_.TakeScreen(); }

 private:
  ScriptedTerminal terminal_;
  clsConsole console_{terminal_};
};
