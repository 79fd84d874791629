// STUB until the menu lands: offers only to quit.
#include "front/console.h"
#include "menu/menu.h"

std::string RunMenu() {
  Console->ClearConsole();
  Console->ConsolePrint("Main Menu\r\n(Q)uit\r\nEnter your choice: ");
  Console->ConsoleRead();
  return "";
}
