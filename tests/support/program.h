#pragma once
// Runs the built program as a user would: a copy of it in a fresh folder (it
// keeps quorvex.ini and logs/ beside itself), argv[0] "quorvex", stdin empty
// or given text, stdout and stderr captured, killed after a time-out so a
// test never hangs.
//
//   Program program;
//   RunResult r = program.Run({"/action=init", modem.PortOption()});
//   EXPECT_EQ(r.exit_code, 0) << r;
//   EXPECT_THAT(program.ReadFile("quorvex.ini"), HasSubstr("Initialisation=OK"));
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

struct RunOptions {
  // Text for stdin; without it stdin is /dev/null (end of input at once).
  std::optional<std::string> input;
  // Run on a pseudo-terminal (stdin, stdout and stderr all on it, so
  // stderr ends up in `out`). The terminal does not echo input and does
  // not translate line ends: `out` holds exactly what the program wrote.
  // After the input, end of input (^D) is typed.
  bool terminal = false;
  std::chrono::milliseconds timeout{60000};
  // Working folder; empty: the program's folder.
  std::string cwd;
  // Extra environment entries, "NAME=value".
  std::vector<std::string> env;
  // As root, the program runs without the power to override file
  // permissions, so a folder without write permission is read-only to it as
  // it is to anyone else (only the program loses it, never the test).
  bool plain_permissions = false;
  // When set, the input is held back until the output shows this text,
  // and then for `hold` more: time for a program that should be waiting
  // for the input to show that it is not.
  std::string input_after;
  std::chrono::milliseconds hold{0};
  // Run as this user and group instead of ours (we must be root).
  std::optional<std::pair<uid_t, gid_t>> user;
  // A file for stdin (such as /dev/zero) or stdout (such as /dev/full);
  // stdout then is not captured. Not with `terminal`.
  std::string stdin_path;
  std::string stdout_path;
  // Resource limits of the program, in bytes; 0 for none. Past the file
  // size limit a write fails (EFBIG) instead of raising SIGXFSZ: a full disk.
  long long file_size_limit = 0;
  long long memory_limit = 0;

  // Chained forms: RunOptions().WithInput("1\n").OnTerminal()
  RunOptions WithInput(std::string text) const { RunOptions o = *this; o.input = std::move(text); return o; }
  RunOptions OnTerminal() const { RunOptions o = *this; o.terminal = true; return o; }
  RunOptions WithTimeout(std::chrono::milliseconds t) const { RunOptions o = *this; o.timeout = t; return o; }
  RunOptions InFolder(std::string folder) const { RunOptions o = *this; o.cwd = std::move(folder); return o; }
  RunOptions WithEnv(std::string entry) const { RunOptions o = *this; o.env.push_back(std::move(entry)); return o; }
  RunOptions WithPlainPermissions() const { RunOptions o = *this; o.plain_permissions = true; return o; }
  // The input is typed only once stdout holds `text` (a prompt), and `h` later.
  RunOptions TypedAfter(std::string text, std::chrono::milliseconds h = {}) const {
    RunOptions o = *this;
    o.input_after = std::move(text);
    o.hold = h;
    return o;
  }
  RunOptions AsUser(uid_t uid, gid_t gid) const { RunOptions o = *this; o.user.emplace(uid, gid); return o; }
  RunOptions StdinFrom(std::string path) const { RunOptions o = *this; o.stdin_path = std::move(path); return o; }
  RunOptions StdoutTo(std::string path) const { RunOptions o = *this; o.stdout_path = std::move(path); return o; }
  RunOptions WithFileSizeLimit(long long bytes) const { RunOptions o = *this; o.file_size_limit = bytes; return o; }
  RunOptions WithMemoryLimit(long long bytes) const { RunOptions o = *this; o.memory_limit = bytes; return o; }
};

// The exit code of a run whose plain_permissions could not be set up.
constexpr int kNoPlainPermissions = 125;

struct RunResult {
  int exit_code = -1;  // -1 when it did not exit by itself
  int signal = 0;      // the signal that ended it, if any
  bool timed_out = false;
  bool input_typed = false;  // all the input went out while the program still ran
  std::string out;
  std::string err;
  std::chrono::milliseconds elapsed{0};
};

// For failure messages: EXPECT_EQ(r.exit_code, 0) << r;
std::ostream& operator<<(std::ostream& os, const RunResult& r);

// A run that goes on while the test acts: its output grows as it comes,
// the test can wait for a line, signal it and wait for its end. Killed, with
// its process group, if it is still running when the object goes.
class RunningProgram {
 public:
  RunningProgram(int pid, int out, int err);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  int pid() const { return pid_; }
  std::string Output() const;
  std::string Errors() const;
  // Until stdout (stderr) holds `text` `count` times; false after `timeout`.
  bool WaitForOutput(std::string_view text, std::chrono::milliseconds timeout, size_t count = 1) const;
  bool WaitForError(std::string_view text, std::chrono::milliseconds timeout, size_t count = 1) const;
  void Signal(int signal) const;
  // Waits for the end; after `timeout` it is killed and the result says
  // timed_out. Output and errors are complete.
  RunResult Wait(std::chrono::milliseconds timeout);

 private:
  void ReadStreams();
  struct Streams {
    std::string out;
    std::string err;
    bool ended = false;
  };
  bool WaitForIn(bool errors, std::string_view text, std::chrono::milliseconds timeout, size_t count) const;

  int pid_;
  int out_;
  int err_;
  bool reaped_ = false;
  std::chrono::steady_clock::time_point started_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  Streams streams_;
  std::thread reader_;
};

class Program {
 public:
  // Copies `binary` (the built program by default) into a fresh folder.
  explicit Program(const std::string& binary = QUORVEX_BINARY);

  // Runs the copy with argv {"quorvex", args...}.
  RunResult Run(const std::vector<std::string>& args, const RunOptions& options = {}) const;
  // Starts it in the background, stdin on /dev/null (options.input and
  // options.terminal are not for this form).
  std::unique_ptr<RunningProgram> Start(const std::vector<std::string>& args,
                                        const RunOptions& options = {}) const;

  const std::string& folder() const { return dir_.path(); }
  const std::string& binary() const { return binary_; }
  // File helpers relative to the program's folder.
  std::string Path(std::string_view relative) const { return dir_.Path(relative); }
  std::string ReadFile(std::string_view relative) const { return dir_.ReadFile(relative); }
  void WriteFile(std::string_view relative, std::string_view content) const {
    dir_.WriteFile(relative, content);
  }
  bool Exists(std::string_view relative) const { return dir_.Exists(relative); }
  // Gives the folder and everything in it to another user (we must be
  // root), so the program can run as that user (RunOptions::AsUser).
  void HandTo(uid_t uid, gid_t gid) const;
  // File names in logs/, sorted.
  std::vector<std::string> Logs() const { return dir_.List("logs"); }
  // The content of the one file in logs/ whose name starts with `prefix`
  // ("OutSMS_", "InSMS_", "SIMContacts_", "PhoneContacts_"); "" when none.
  std::string ReadLog(std::string_view prefix) const;

 private:
  ScopedTempDir dir_;
  std::string binary_;
};
