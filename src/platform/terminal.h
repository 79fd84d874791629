#pragma once
// The text screen the program talks to: output, line input, a separate
// stream for problems (stderr), and whether the output is a real terminal
// (escape sequences go only there).
#include <cstddef>
#include <string>
#include <string_view>

class Terminal {
 public:
  virtual ~Terminal() = default;
  // True when all of the text was written.
  virtual bool Write(std::string_view text) = 0;
  // The problem stream: shown even where the output is turned off.
  virtual void WriteError(std::string_view text) = 0;
  // One input line without its line end: kEnd at end of input, kTooLong
  // for a line with no line end within kMaxInputLine bytes (what follows
  // is not read: such input is no typed line, and may never end).
  enum class LineRead { kLine, kEnd, kTooLong };
  static constexpr size_t kMaxInputLine = 4096;
  virtual LineRead ReadLine(std::string& line) = 0;
  virtual bool IsTerminal() const = 0;
};

// stdin and stdout of the process.
class StdTerminal : public Terminal {
 public:
  bool Write(std::string_view text) override;
  void WriteError(std::string_view text) override;
  LineRead ReadLine(std::string& line) override;
  bool IsTerminal() const override;

 private:
  bool after_cr_ = false;  // the last line ended with CR: an LF next is its end too
};
