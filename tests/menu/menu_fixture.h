#pragma once
// A menu test talks to the menus through a scripted terminal: the lines a
// user would type go in, the screen comes out. Each test has its own
// program folder, so quorvex.ini starts empty.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

#include "console/console.h"
#include "platform/program_folder.h"
#include "store/settings.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

class MenuTest : public ::testing::Test {
 protected:
  MenuTest() { OpenConsole(false); }
  ~MenuTest() override {
    Console = nullptr;
    console_.reset();
  }

  // A fresh console on a pipe (false) or on a terminal (true).
  void OpenConsole(bool tty) {
    Console = nullptr;
    console_.reset();
    terminal_.SetTerminal(tty);
    console_.emplace(terminal_, [] { return clsSettings().Color(); });
    Console = &*console_;
    terminal_.TakeScreen();
  }

  void Type(std::initializer_list<std::string> lines) { terminal_.Type(lines); }
  std::string Screen() { return terminal_.TakeScreen(); }

  void Store(const std::string& key, const std::string& value) {
    ASSERT_TRUE(clsSettings().WriteValue("Defaults", key, value));
  }
  // The profile file as it stands on disk.
  std::string Ini() const { return dir_.ReadFile("quorvex.ini"); }

  ScriptedTerminal terminal_;

 private:
  ScopedTempDir dir_{"quorvex-menu"};
  ScopedProgramFolder program_folder_{dir_.path()};
  std::optional<clsConsole> console_;
};
