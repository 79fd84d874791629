#pragma once
// A menu test talks to the menus through a scripted terminal: the lines a
// user would type go in, the screen comes out. Each test has its own
// program folder, so quorvex.ini starts empty.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>

#include "front/console.h"
#include "platform/program_folder.h"
#include "platform/terminal.h"
#include "support/scripted_terminal.h"
#include "store/settings.h"

class MenuTest : public ::testing::Test {
 protected:
  MenuTest() : folder_(MakeFolder()), program_folder_(folder_.string()) { OpenConsole(false); }
  ~MenuTest() override {
    Console = nullptr;
    console_.reset();
    std::filesystem::remove_all(folder_);
  }

  // A fresh console on a pipe (false) or on a terminal (true).
  void OpenConsole(bool tty) {
    Console = nullptr;
    console_.reset();
    terminal_.SetTerminal(tty);
    console_.emplace(terminal_);
    Console = &*console_;
    terminal_.TakeScreen();
  }

  void Type(std::initializer_list<std::string> lines) { terminal_.Type(lines); }
  std::string Screen() { return terminal_.TakeScreen(); }

  void Store(const std::string& key, const std::string& value) {
    ASSERT_TRUE(clsSettings().WriteValue("Defaults", key, value));
  }
  // The profile file as it stands on disk.
  std::string Ini() const {
    std::ifstream in(folder_ / "quorvex.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  ScriptedTerminal terminal_;

 private:
  static std::filesystem::path MakeFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qv-menu-XXXXXX").string();
    return std::filesystem::path(mkdtemp(tmpl.data()));
  }

  std::filesystem::path folder_;
  ScopedProgramFolder program_folder_;
  std::optional<clsConsole> console_;
};
