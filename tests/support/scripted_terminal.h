#pragma once
// A terminal for in-process tests: the lines a user would type go in, the
// screen comes out. When the script runs out, input has ended.
#include <deque>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/terminal.h"

class ScriptedTerminal : public Terminal {
 public:
  bool Write(std::string_view text) override {
    screen_ += text;
    return true;
  }
  void WriteError(std::string_view text) override { errors_ += text; }
  LineRead ReadLine(std::string& line) override {
    if (lines_.empty()) return LineRead::kEnd;
    line = lines_.front();
    lines_.pop_front();
    return LineRead::kLine;
  }
  bool IsTerminal() const override { return tty_; }

  void SetTerminal(bool tty) { tty_ = tty; }
  void Type(std::initializer_list<std::string> lines) { lines_.insert(lines_.end(), lines); }
  size_t Unread() const { return lines_.size(); }
  // The screen since the last call.
  std::string TakeScreen() { return std::exchange(screen_, ""); }
  // The problem stream since the last call.
  std::string TakeErrors() { return std::exchange(errors_, ""); }

 private:
  bool tty_ = false;
  std::deque<std::string> lines_;
  std::string screen_;
  std::string errors_;
};
