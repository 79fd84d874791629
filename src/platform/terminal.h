#pragma once
// The text screen the program talks to: output, line input, a separate
// stream for problems (stderr), and whether the output is a real terminal
// (escape sequences go only there).
#include <string>
#include <string_view>

class Terminal {
 public:
  virtual ~Terminal() = default;
  virtual void Write(std::string_view text) = 0;
  // The problem stream: shown even where the output is turned off.
  virtual void WriteError(std::string_view text) = 0;
  // One input line without its line end; false at end of input.
  virtual bool ReadLine(std::string& line) = 0;
  virtual bool IsTerminal() const = 0;
};

// stdin and stdout of the process.
class StdTerminal : public Terminal {
 public:
  void Write(std::string_view text) override;
  void WriteError(std::string_view text) override;
  bool ReadLine(std::string& line) override;
  bool IsTerminal() const override;

 private:
  bool after_cr_ = false;  // the last line ended with CR: an LF next is its end too
};
