#pragma once
// The two moves of every menu dialogue: show a text, and show a prompt and
// take the typed line. Both go through the global Console.
#include <string>
#include <string_view>

#include "console/console.h"

namespace menu {

inline void Say(std::string_view text) { Console->ConsolePrint(text); }

// The cursor stays behind the prompt; the answer comes back as typed.
inline std::string Ask(std::string_view prompt) {
  Console->ConsolePrint(prompt);
  return Console->ConsoleRead();
}

}  // namespace menu
