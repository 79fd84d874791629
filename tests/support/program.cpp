/*
 * Starts copies of the program as child processes and collects what they write. Run does
 * everything in one call. It builds the child's streams (pipes, files or a pseudo-terminal) and
 * forks through StartChild. It then polls in a loop that drains stdout and stderr, types the input
 * when it is due, and either reaps the child or kills its process group at the deadline. Start
 * instead hands the pipe ends to a RunningProgram, whose own thread drains them into shared
 * buffers under a mutex and wakes waiters through a condition variable. Its Wait reaps the child
 * and joins that thread before reading the buffers.
 */
#include "support/program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <linux/capability.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <grp.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "support/pseudo_terminal.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Reads errno for its message, so it must be called right after the failing call, before anything
// else can change errno.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("program runner: " + what + ": " + std::strerror(errno));
}

// Keeps the existing status flags and adds O_NONBLOCK, so Drain can read until EAGAIN instead of
// blocking on an empty stream.
void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Reads what is there; false at end of stream.
bool Drain(int fd, std::string& into) {
  char buf[8192];
  // Reads until read stops giving bytes, retrying on EINTR. It returns true only when the stream
  // is merely empty for now; the descriptor must be non-blocking or the last read would block.
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      into.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EAGAIN;  // 0 is end of file; EIO is a closed pty
  }
}

// The child's standard streams: the ends the child gets, and ours.
struct Streams {
  int child_in = -1, child_out = -1, child_err = -1;
  int in = -1, out = -1, err = -1;  // on a terminal, in and out are its master

  // On a terminal all three child ends are the same slave descriptor, so duplicates are removed
  // first and it is closed once.
  void CloseChildEnds() {
    std::vector<int> fds = {child_in, child_out, child_err};
    std::sort(fds.begin(), fds.end());
    fds.erase(std::unique(fds.begin(), fds.end()), fds.end());
    for (int fd : fds) ::close(fd);
  }
};

// Stderr is always a pipe. Stdout is a pipe unless stdout_path names a file, and then `out` stays
// -1 and nothing is captured. Stdin is stdin_path, else a pipe when there is input, else
// /dev/null. Everything is close-on-exec, so the child keeps only what dup2 puts at 0, 1 and 2.
Streams PipeStreams(bool with_input, const RunOptions& options) {
  Streams s;
  int err[2];
  if (::pipe2(err, O_CLOEXEC) != 0) Fail("pipe");
  s.err = err[0], s.child_err = err[1];
  if (!options.stdout_path.empty()) {
    s.child_out = ::open(options.stdout_path.c_str(), O_WRONLY | O_CLOEXEC);
    if (s.child_out < 0) Fail(options.stdout_path);
  } else {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) Fail("pipe");
    s.out = out[0], s.child_out = out[1];
  }
  if (!options.stdin_path.empty()) {
    s.child_in = ::open(options.stdin_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (s.child_in < 0) Fail(options.stdin_path);
  } else if (with_input) {
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) Fail("pipe");
    s.child_in = in[0], s.in = in[1];
  } else {
    s.child_in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (s.child_in < 0) Fail("/dev/null");
  }
  return s;
}

// Echo is off so typed input never shows up in `out`, and OPOST is off so "\n" is not turned into
// "\r\n". The window is set to 25 rows by 80 columns. The master carries both the input and the
// output.
Streams TerminalStreams() {
  Streams s;
  const PtyPair pty = OpenPtyPair();
  const int master = pty.master, slave = pty.slave;
  termios t{};
  ::tcgetattr(slave, &t);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  ::tcsetattr(slave, TCSANOW, &t);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ::ioctl(slave, TIOCSWINSZ, &size);
  s.in = s.out = master;
  s.child_in = s.child_out = s.child_err = slave;
  return s;
}

// With SIGPIPE ignored, a write to a child that has already closed its stdin fails with EPIPE
// instead of killing the test. The static initialiser makes the call happen once per process.
void IgnoreBrokenPipes() {
  static const bool once = [] { return ::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
  (void)once;
}

}  // namespace

// Prints, for example, "exit code -1, signal 9, TIMED OUT, 60000 ms", then both streams between
// separator lines.
std::ostream& operator<<(std::ostream& os, const RunResult& r) {
  os << "exit code " << r.exit_code;
  if (r.signal != 0) os << ", signal " << r.signal;
  if (r.timed_out) os << ", TIMED OUT";
  return os << ", " << r.elapsed.count() << " ms\n--- stdout ---\n"
            << r.out << "\n--- stderr ---\n" << r.err << "\n---";
}

// The copy is made readable and executable by everyone, so it can still run after HandTo gives the
// folder to another user.
Program::Program(const std::string& binary) : dir_("quorvex-run") {
  binary_ = dir_.Path("quorvex");
  namespace fs = std::filesystem;
  fs::copy_file(binary, binary_, fs::copy_options::overwrite_existing);
  fs::permissions(binary_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
}

void Program::HandTo(uid_t uid, gid_t gid) const {
  namespace fs = std::filesystem;
  // The folder is changed first, then every entry below it. lchown changes a symlink itself, not
  // its target, and the first failure throws.
  if (::chown(folder().c_str(), uid, gid) != 0) Fail("chown " + folder());
  for (const auto& entry : fs::recursive_directory_iterator(folder())) {
    if (::lchown(entry.path().c_str(), uid, gid) != 0) Fail("chown " + entry.path().string());
  }
}

std::string Program::ReadLog(std::string_view prefix) const {
  std::string text;
  for (const std::string& name : Logs()) {
    // rfind(prefix, 0) == 0 is a starts-with test. Every matching file is appended, in the sorted
    // order of Logs().
    if (name.rfind(prefix, 0) == 0) text += ReadFile("logs/" + name);
  }
  return text;
}

namespace {

// Starts `binary` with argv {"quorvex", args...} on the streams' child ends,
// in a process group of its own (a session on a terminal).
pid_t StartChild(const std::string& binary, const std::string& cwd, const std::vector<std::string>& args,
                 const RunOptions& options, const Streams& s) {
  // argv points into `words`; the forked child has its own copy of this memory, so the pointers
  // stay valid up to execve.
  std::vector<std::string> words = {"quorvex"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // The given entries replace inherited ones of the same name.
  std::vector<std::string> env_words = options.env;
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry = *e;
    // The name keeps its '=', so an entry "TZ=UTC" drops an inherited "TZ=..." but not "TZX=...".
    const std::string_view name = entry.substr(0, entry.find('=') + 1);
    const bool replaced = std::any_of(env_words.begin(), env_words.end(),
                                      [&](const std::string& w) { return w.rfind(name, 0) == 0; });
    if (!replaced) envp.push_back(*e);
  }
  for (std::string& e : env_words) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Made before the fork: the child may only make async-signal-safe calls.
  const rlimit file_size{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
  const rlimit memory{static_cast<rlim_t>(options.memory_limit), static_cast<rlim_t>(options.memory_limit)};
  const pid_t pid = ::fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {  // only async-signal-safe calls from here on
    if (options.terminal) {
      ::setsid();
      ::ioctl(s.child_in, TIOCSCTTY, 0);
    } else {
      ::setpgid(0, 0);
    }
    ::dup2(s.child_in, 0);
    ::dup2(s.child_out, 1);
    ::dup2(s.child_err, 2);
    ::signal(SIGPIPE, SIG_DFL);
    // Out of the bounding set, the powers are gone for the program that
    // execve starts, whatever its user.
    if (options.plain_permissions && ::geteuid() == 0 &&
        (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
         ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0)) {
      ::_exit(kNoPlainPermissions);
    }
    // The limits are set before the user changes, while the process still has the rights to set
    // them.
    if (options.file_size_limit > 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      ::setrlimit(RLIMIT_FSIZE, &file_size);
    }
    if (options.memory_limit > 0) ::setrlimit(RLIMIT_AS, &memory);
    ::syscall(SYS_close_range, 3U, ~0U, 0U);
    // Supplementary groups and the group are dropped before the user id, because after setuid the
    // process could no longer change them. Exit 125 here is the same code as kNoPlainPermissions.
    if (options.user && (::setgroups(0, nullptr) != 0 || ::setgid(options.user->second) != 0 ||
                         ::setuid(options.user->first) != 0))
      ::_exit(125);
    // chdir runs after the user switch, so the new user must be able to enter cwd. A failed chdir
    // exits with 126 and a failed execve with 127.
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execve(binary.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

}  // namespace

RunResult Program::Run(const std::vector<std::string>& args, const RunOptions& options) const {
  const std::string cwd = options.cwd.empty() ? folder() : options.cwd;
  std::string input = options.input.value_or("");
  // On a terminal, ^D ends input only at the start of a line. After a partial line the first ^D
  // hands the line over and the second ends input: "1\n" gets "\x04", but "1" gets "\x04\x04".
  if (options.terminal) input += (input.empty() || input.back() == '\n') ? "\x04" : "\x04\x04";
  IgnoreBrokenPipes();
  Streams s = options.terminal ? TerminalStreams() : PipeStreams(options.input.has_value(), options);

  const auto started = Clock::now();
  const pid_t pid = StartChild(binary_, cwd, args, options, s);
  // Our copies of the child's ends must close, or end of file on out and err would never arrive
  // while we still hold them.
  s.CloseChildEnds();

  // On a terminal, `out` is also where input goes; it closes once, at the end.
  const bool terminal = options.terminal;
  int out = s.out, err = s.err, in = s.in;
  for (int fd : {out, err, in}) {
    if (fd >= 0) SetNonBlocking(fd);
  }
  size_t written = 0;
  // On a terminal `in` is the master that `out` reads from, so it is only marked stopped here and
  // never closed.
  auto stop_input = [&] {
    if (in >= 0 && !terminal) ::close(in);
    in = -1;
  };
  if (input.empty()) stop_input();
  // When the input may go out; unset while it waits for input_after.
  std::optional<Clock::time_point> type_from;
  if (options.input_after.empty()) type_from = started;

  RunResult result;
  const auto deadline = started + options.timeout;
  int status = 0;
  for (;;) {
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
    const auto now = Clock::now();
    // The child has its own process group, so the whole group is killed. The child itself is
    // killed too, in case it has not made its group yet.
    if (now >= deadline) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      result.timed_out = true;
      break;
    }
    pollfd fds[3];
    nfds_t n = 0;
    if (out >= 0) fds[n++] = {out, POLLIN, 0};
    if (err >= 0) fds[n++] = {err, POLLIN, 0};
    // Input goes out only once type_from is set and has passed.
    const bool typing = in >= 0 && type_from && now >= *type_from;
    if (typing) fds[n++] = {in, POLLOUT, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    // Wakes on output, on end of output (the usual sign of exit), or soon.
    // With both streams ended the program is exiting: it is looked for again
    // at once, not a whole pass later.
    ::poll(fds, n, n == 0 ? 1 : static_cast<int>(std::min<long long>(left, 20)) + 1);
    // On a terminal `out` stays open even after end of stream, because the same descriptor carries
    // the input.
    if (out >= 0 && !Drain(out, result.out) && !terminal) ::close(out), out = -1;
    if (err >= 0 && !Drain(err, result.err)) ::close(err), err = -1;
    // The whole of `out` is searched on each pass. Once the text is found, typing starts `hold`
    // later.
    if (!type_from && result.out.find(options.input_after) != std::string::npos) {
      type_from = Clock::now() + options.hold;
    }
    if (typing) {
      const ssize_t w = ::write(in, input.data() + written, input.size() - written);
      if (w > 0) written += static_cast<size_t>(w);
      if (written == input.size()) result.input_typed = true;
      // Partial writes advance `written`. Any error other than EAGAIN or EINTR, such as EPIPE from
      // a closed stdin, stops typing for good.
      if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) stop_input();
    }
  }
  stop_input();
  // The last drain takes whatever was written between the final poll and the exit.
  if (out >= 0) Drain(out, result.out), ::close(out);
  if (err >= 0) Drain(err, result.err), ::close(err);
  result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
  // exit_code stays -1 when the child was killed by a signal or timed out.
  if (WIFEXITED(status) && !result.timed_out) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

std::unique_ptr<RunningProgram> Program::Start(const std::vector<std::string>& args,
                                               const RunOptions& options) const {
  IgnoreBrokenPipes();
  // No input pipe is made: stdin is /dev/null unless stdin_path is set, and options.terminal is
  // not used here.
  Streams s = PipeStreams(false, options);
  const pid_t pid = StartChild(binary_, options.cwd.empty() ? folder() : options.cwd, args, options, s);
  s.CloseChildEnds();
  return std::make_unique<RunningProgram>(pid, s.out, s.err);
}

RunningProgram::RunningProgram(int pid, int out, int err)
    : pid_(pid), out_(out), err_(err), started_(Clock::now()) {
  SetNonBlocking(out_);
  SetNonBlocking(err_);
  // The reader thread starts last, once the descriptors and started_ are set.
  reader_ = std::thread([this] { ReadStreams(); });
}

RunningProgram::~RunningProgram() {
  // A zero timeout kills a still-running child at once and joins the reader, so the thread is
  // never destroyed while still joinable.
  if (!reaped_) Wait(std::chrono::milliseconds(0));
}

void RunningProgram::ReadStreams() {
  int out = out_, err = err_;
  // poll skips negative descriptors, so a stream that has ended is simply left out. The 200 ms
  // timeout only bounds each pass.
  while (out >= 0 || err >= 0) {
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    ::poll(fds, 2, 200);
    std::string more_out, more_err;
    const bool out_open = out >= 0 && Drain(out, more_out);
    const bool err_open = err >= 0 && Drain(err, more_err);
    if (out >= 0 && !out_open) ::close(out), out = -1;
    if (err >= 0 && !err_open) ::close(err), err = -1;
    {
      std::lock_guard lock(mutex_);
      streams_.out += more_out;
      streams_.err += more_err;
      // Waiters are woken on every pass. Setting `ended` lets WaitForIn give up as soon as both
      // streams are closed, instead of waiting out its timeout.
      streams_.ended = out < 0 && err < 0;
    }
    changed_.notify_all();
  }
}

std::string RunningProgram::Output() const {
  std::lock_guard lock(mutex_);
  return streams_.out;
}

std::string RunningProgram::Errors() const {
  std::lock_guard lock(mutex_);
  return streams_.err;
}

bool RunningProgram::WaitForIn(bool errors, std::string_view text, std::chrono::milliseconds timeout,
                               size_t count) const {
  auto found = [&] {
    const std::string& in = errors ? streams_.err : streams_.out;
    size_t n = 0;
    // Counts occurrences that do not overlap: "ab" in "ababab" gives 3, but "aa" in "aaa" gives 1.
    for (size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + text.size())) ++n;
    return n >= count;
  };
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return found() || streams_.ended; });
  return found();
}

bool RunningProgram::WaitForOutput(std::string_view text, std::chrono::milliseconds timeout, size_t count) const {
  return WaitForIn(false, text, timeout, count);
}

bool RunningProgram::WaitForError(std::string_view text, std::chrono::milliseconds timeout, size_t count) const {
  return WaitForIn(true, text, timeout, count);
}

void RunningProgram::Signal(int signal) const {
  // Only the child itself gets the signal, not its group. After reaping, its pid may belong to
  // another process, so nothing is sent.
  if (!reaped_) ::kill(pid_, signal);
}

RunResult RunningProgram::Wait(std::chrono::milliseconds timeout) {
  RunResult result;
  int status = 0;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Polls every 5 ms until the child is reaped or the deadline passes.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) break;
    if (Clock::now() >= deadline) {
      ::kill(-pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  reaped_ = true;
  reader_.join();  // the streams end with the program
  result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_);
  if (WIFEXITED(status) && !result.timed_out) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  std::lock_guard lock(mutex_);
  result.out = streams_.out;
  result.err = streams_.err;
  return result;
}
