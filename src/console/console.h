#pragma once
// clsConsole: the one console of the program. Every layer prints and reads
// through the global Console, so it depends on nothing but the terminal; the
// stored colour reaches it through a function that the program hands in.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "platform/terminal.h"

// ConsoleRead raises this at end of input; Main ends the program on it (or
// takes it as ENTER at a "Press ENTER" prompt).
struct InputClosed {};

class clsConsole {
 public:
  // The colour code to show; it may raise ObjectError for a stored value
  // that does not convert, which leaves the colour as it is.
  using ColorSource = std::function<int32_t()>;

  // Output true, opens the console. Without a colour source no colour is set.
  explicit clsConsole(Terminal& terminal, ColorSource color = {});
  ~clsConsole();

  // Nothing while Output is false. True when the text was written whole (or
  // nothing was to be written): a reader that deletes what it printed must
  // know.
  bool ConsolePrint(std::string_view text);
  // Text that came from outside (a message's sender, text and centre) as it
  // is to be printed: on a terminal its control characters are shown as
  // visible escapes, so it can neither clear the screen, retitle the window
  // nor write the clipboard; a file or pipe gets it exactly.
  std::string Shown(std::string_view text) const;
  // One line on stderr, "quorvex: " and `what`, also while Output is false:
  // what failed and why. Counts toward Problems().
  void ReportProblem(std::string_view what);
  // The same, but a text already reported in this run is not repeated (it
  // still counts): one cause that hits every record or every status key
  // says so once.
  void ReportProblemOnce(std::string_view what);
  int Problems() const { return problems_; }
  // At most 253 characters. Raises InputClosed at end of input, and at an
  // input line too long to be typed (it says so on stderr): input such as
  // /dev/zero must not be read for ever.
  std::string ConsoleRead();
  void ClearConsole();

  bool Output() const { return output_; }
  void SetOutput(bool on) { output_ = on; }

  // Console text attribute for a stored colour code: code OR 8.
  static int TextAttribute(int color);
  // The SGR sequence for a text attribute (bright colours on black).
  static std::string ColorSequence(int attribute);
  // What puts a terminal's colours back as they were.
  static constexpr std::string_view kResetSequence = "\x1b[0m";

 private:
  void OpenConsole();

  Terminal& terminal_;
  ColorSource color_;
  bool output_ = true;
  int problems_ = 0;
  std::set<std::string, std::less<>> reported_;
};

// The program's console while Main runs (tests set their own). Never null
// while any subsystem runs.
extern clsConsole* Console;

constexpr const char* kConsoleTitle =
    "Quorvex - The smallest, fastest and portable console line SMS gateway in the world";
constexpr const char* kWebAddress = "https://quorvex.example.org";
