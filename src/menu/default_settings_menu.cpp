// DefaultSettingsMenu: walks through the four stored defaults in a fixed
// order. Every value is written the moment it is accepted, so a failure
// later in the walk keeps what was taken before it.
#include "text/numeric.h"
#include "menu/dialog.h"
#include "menu/menu.h"
#include "store/settings.h"
#include "text/text.h"

namespace {

using menu::Ask;
using menu::Say;

// The colours offered: stored code, the letter that picks it, its name.
struct ColorChoice {
  int32_t code;
  const char* letter;
  const char* name;
};
constexpr ColorChoice kColors[] = {{1, "B", "BLUE"}, {2, "G", "GREEN"}, {4, "R", "RED"}, {7, "W", "WHITE"}};

void AskCountryCode() {
  const std::string current = clsSettings().CountryCode();
  if (!current.empty()) Say("Current default country code is: " + current + "\n");
  for (;;) {
    const std::string answer = Ask("New default country code (only accept numeric values): ");
    if (IsNumericText(answer)) {
      clsSettings().SetCountryCode(text::Trim(answer));
      return;
    }
    if (answer.empty()) return;  // keeps the stored code
    Say("Invalid entry, only numbers are allowed!\n");
  }
}

void AskDefaultPort() {
  const std::string current = clsSettings().DefaultPort();
  if (!current.empty()) Say("Current default port is: " + current + "\n");
  for (;;) {
    const std::string answer = Ask("New default port (1-255,(I)nfrared): ");
    if (IsNumericText(answer)) {
      clsSettings().SetDefaultPort(text::Trim(answer));  // the range is a hint only
      return;
    }
    if (text::ToUpperAscii(text::Trim(answer)) == "I") {
      clsSettings().SetDefaultPort("IR");
      return;
    }
    if (answer.empty()) return;  // keeps the stored port
    Say("Invalid entry, try again!\n");
  }
}

// Asked once: an answer that names no colour changes nothing.
void AskColor() {
  const int32_t stored = clsSettings().Color();
  for (const ColorChoice& c : kColors) {
    if (c.code == stored) Say(std::string("Current default screen color is: ") + c.name + "\n");
  }
  const std::string answer =
      text::ToUpperAscii(text::Trim(Ask("New default color (B)lue, (G)reen, (R)ed, (W)hite. Your choice: ")));
  for (const ColorChoice& c : kColors) {
    if (answer == c.letter) {
      clsSettings().SetColor(c.code);
      return;
    }
  }
}

// Always written: any answer but Y, ENTER alone included, turns it off.
void AskConfirmation() {
  Say(clsSettings().CmdLineView() ? "Confirmation of command is turned ON.\n"
                                  : "Confirmation of command is turned OFF.\n");
  const std::string answer = Ask("Turn on confirmation of command [Y/N] : ");
  clsSettings().SetCmdLineView(text::ToUpperAscii(text::Trim(answer)) == "Y");
}

}  // namespace

void DefaultSettingsMenu() {
  AskCountryCode();
  AskDefaultPort();
  AskColor();
  AskConfirmation();
}
