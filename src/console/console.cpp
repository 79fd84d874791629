#include "console/console.h"

#include "text/error.h"
#include "text/text.h"

clsConsole* Console = nullptr;

namespace {

constexpr size_t kMaxLine = 253;  // the read buffer holds 256: line, CR LF, NUL

}  // namespace

clsConsole::clsConsole(Terminal& terminal, ColorSource color)
    : terminal_(terminal), color_(std::move(color)) {
  OpenConsole();
}

clsConsole::~clsConsole() {
  if (terminal_.IsTerminal()) terminal_.Write(kResetSequence);
}

int clsConsole::TextAttribute(int color) { return color | 8; }

std::string clsConsole::ColorSequence(int attribute) {
  // Console attribute bits are 1 blue, 2 green, 4 red, 8 bright; ANSI numbers
  // its colours red 1, green 2, blue 4.
  const int ansi = ((attribute & 4) ? 1 : 0) | ((attribute & 2) ? 2 : 0) | ((attribute & 1) ? 4 : 0);
  const int base = (attribute & 8) ? 90 : 30;
  return "\x1b[0;40;" + std::to_string(base + ansi) + "m";
}

void clsConsole::OpenConsole() {
  if (!terminal_.IsTerminal()) return;  // no escape sequences into files and pipes
  try {
    if (color_) terminal_.Write(ColorSequence(TextAttribute(color_())));
  } catch (const ObjectError&) {
    // A stored colour that does not convert leaves the colour as it is.
  }
  terminal_.Write(std::string("\x1b]0;") + kConsoleTitle + "\x07");
}

bool clsConsole::ConsolePrint(std::string_view text) {
  if (!output_) return true;
  return terminal_.Write(text);
}

std::string clsConsole::Shown(std::string_view text) const {
  return terminal_.IsTerminal() ? text::ShowControls(text) : std::string(text);
}

void clsConsole::ReportProblem(std::string_view what) {
  ++problems_;
  terminal_.WriteError("quorvex: " + std::string(what) + "\n");
}

void clsConsole::ReportProblemOnce(std::string_view what) {
  if (reported_.contains(what)) {
    ++problems_;
    return;
  }
  reported_.emplace(what);
  ReportProblem(what);
}

std::string clsConsole::ConsoleRead() {
  std::string line;
  switch (terminal_.ReadLine(line)) {
    case Terminal::LineRead::kLine: return text::CutUtf16(line, kMaxLine);
    case Terminal::LineRead::kEnd: break;
    case Terminal::LineRead::kTooLong:
      ReportProblem("an input line is longer than " + std::to_string(Terminal::kMaxInputLine) +
                    " bytes; input ends here");
      break;
  }
  throw InputClosed{};
}

void clsConsole::ClearConsole() {
  if (terminal_.IsTerminal()) terminal_.Write(std::string(kResetSequence) + "\x1b[2J\x1b[H");
  OpenConsole();
}
