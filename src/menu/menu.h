#pragma once
// The interactive menu: builds the options part of a command line (each
// option preceded by a blank), or gives an empty text to quit.
#include <string>

std::string RunMenu();
std::string AskPort();
std::string AskBaud();
std::string AskMobile();
std::string AskMessage();
std::string ContactsMenu();
std::string ReadMenu();
void DefaultSettingsMenu();
