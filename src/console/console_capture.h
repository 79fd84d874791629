#pragma once
// Runs a piece of work with its console output kept as text instead of
// shown: while a ConsoleCapture lives, the global Console is a private one
// (output on, no terminal, end of input at once); the one before comes back
// when it ends. What was printed and the problems reported stay readable.
#include <string>

#include "console/console.h"

class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  // Everything printed, as printed.
  const std::string& Output() const { return terminal_.out; }
  // Each reported problem as its line, "quorvex: " and the line end included.
  const std::string& Problems() const { return terminal_.err; }

 private:
  class TextTerminal : public Terminal {
   public:
    bool Write(std::string_view text) override {
      out += text;
      return true;
    }
    void WriteError(std::string_view text) override { err += text; }
    LineRead ReadLine(std::string&) override { return LineRead::kEnd; }
    bool IsTerminal() const override { return false; }
    std::string out;
    std::string err;
  };

  TextTerminal terminal_;
  clsConsole console_{terminal_};
  clsConsole* previous_;
};
