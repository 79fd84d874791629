#pragma once
// What a listener prints: one line per event on stdout, starting with the
// local time as "YYYY-MM-DD hh:mm:ss " (nothing under /quiet), and problems
// on stderr through the console's problem stream. It keeps the console it
// was made with, so work whose own output is being captured meanwhile does
// not swallow the events.
#include <string>
#include <string_view>

class clsConsole;

class ServiceOutput {
 public:
  explicit ServiceOutput(clsConsole& console) : console_(console) {}

  void Event(std::string_view text);
  void Problem(std::string_view text);
  // Every problem line of a captured console ("quorvex: ...\n" each).
  void Problems(std::string_view lines);

 private:
  clsConsole& console_;
};

// Text from outside (a message, a number) on one line: control characters,
// line ends included, shown as "\xNN".
std::string OneLine(std::string_view text);
