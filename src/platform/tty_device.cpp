// A terminal device (serial port, USB modem, pseudo-terminal) as a
// SerialDevice.
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/serial_device.h"
#include "platform/tty_line_settings.h"

namespace {

struct ErrorCounts {
  int buf_overrun = 0, overrun = 0, parity = 0, frame = 0, brk = 0;
};

class TtyDevice : public SerialDevice {
 public:
  // `original` are the attributes the device had before we opened it.
  TtyDevice(int fd, const termios2& original) : fd_(fd), original_(original) {
    ready_.fd = fd;
    counting_ = ReadCounts(baseline_) == Counting::kYes;
  }

  ~TtyDevice() override {
    // The terminal goes back as we found it: a port that is someone's
    // terminal must not stay raw, nor a modem at the speed we set.
    RestoreTtyAttributes(fd_, original_);
    ::ioctl(fd_, TIOCNXCL);  // let the next user in, whoever keeps the line open
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }

  IoResult Read(char* buffer, size_t size, size_t& count) override {
    count = 0;
    ssize_t n;
    do n = ::read(fd_, buffer, size);
    while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return IoResult::kPending;
    // A terminal set to return at once (VMIN 0) reads 0 bytes when nothing
    // came; only a hang-up makes it 0 for ever, and keeps it readable.
    if (n == 0 && !HungUp()) return IoResult::kPending;
    hung_up_ = n <= 0;
    if (n < 0) return IoResult::kFailed;
    count = static_cast<size_t>(n);
    return IoResult::kDone;
  }

  IoResult Write(const char* data, size_t size, size_t& count) override {
    count = 0;
    while (count < size) {
      const ssize_t n = ::write(fd_, data + count, size - count);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return IoResult::kPending;
      if (n <= 0) return IoResult::kFailed;
      count += static_cast<size_t>(n);
    }
    return IoResult::kDone;
  }

  bool GetLineSettings(LineSettings& settings) override { return ReadTtyLineSettings(fd_, settings); }
  bool SetLineSettings(const LineSettings& settings) override {
    return ApplyTtyLineSettings(fd_, settings);
  }

  // Reads never block here, so the time-outs only describe the port.
  CommTimeouts GetTimeouts() const override { return timeouts_; }
  bool SetTimeouts(const CommTimeouts& timeouts) override {
    timeouts_ = timeouts;
    return true;
  }

  bool ModemStatus(uint32_t& bits) override {
    int lines = 0;
    if (::ioctl(fd_, TIOCMGET, &lines) != 0) return false;
    bits = 0;
    if (lines & TIOCM_CTS) bits |= kStatusCts;
    if (lines & TIOCM_DSR) bits |= kStatusDsr;
    if (lines & TIOCM_RNG) bits |= kStatusRing;
    if (lines & TIOCM_CAR) bits |= kStatusRlsd;
    return true;
  }

  bool LineErrorsPending(bool& pending) override {
    pending = false;
    if (!counting_) return true;
    ErrorCounts now;
    const Counting c = ReadCounts(now);
    if (c == Counting::kFailed) return false;
    pending = c == Counting::kYes && Flags(now) != 0;
    return true;
  }

  uint32_t ClearLineErrors() override {
    ErrorCounts now;
    if (!counting_ || ReadCounts(now) != Counting::kYes) return 0;
    const uint32_t flags = Flags(now);
    baseline_ = now;
    return flags;
  }

  const Waitable* ReadyHandle() const override { return hung_up_ ? nullptr : &ready_; }

 private:
  enum class Counting { kYes, kUnsupported, kFailed };

  bool HungUp() const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR)) != 0;
  }

  Counting ReadCounts(ErrorCounts& counts) const {
    serial_icounter_struct ic{};
    if (::ioctl(fd_, TIOCGICOUNT, &ic) != 0)
      return (errno == ENOTTY || errno == EINVAL) ? Counting::kUnsupported : Counting::kFailed;
    counts = {ic.buf_overrun, ic.overrun, ic.parity, ic.frame, ic.brk};
    return Counting::kYes;
  }

  uint32_t Flags(const ErrorCounts& now) const {
    uint32_t flags = 0;
    if (now.buf_overrun != baseline_.buf_overrun) flags |= kLineQueueFull;
    if (now.overrun != baseline_.overrun) flags |= kLineOverrun;
    if (now.parity != baseline_.parity) flags |= kLineParity;
    if (now.frame != baseline_.frame) flags |= kLineFrame;
    if (now.brk != baseline_.brk) flags |= kLineBreak;
    return flags;
  }

  int fd_;
  termios2 original_;
  Waitable ready_;
  bool hung_up_ = false;
  bool counting_ = false;
  ErrorCounts baseline_;
  CommTimeouts timeouts_;
};

}  // namespace

std::unique_ptr<SerialDevice> OpenTtyDevice(const std::string& path, int& error) {
  error = 0;
  if (path.empty()) {
    error = ENOENT;
    return nullptr;
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  // Only a terminal: a mistyped path must never have commands written into a file.
  // Raw from the start: a fresh terminal is cooked and echoes, and a port
  // record the device refuses later must not leave it so.
  termios2 original{};
  if (!::isatty(fd)) {
    error = ENOTTY;
  } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno == EWOULDBLOCK ? EBUSY : errno;  // another program holds it
  } else if (!ReadTtyAttributes(fd, original) || !MakeTtyRaw(fd)) {
    error = errno;
  }
  if (error != 0) {
    ::close(fd);
    return nullptr;
  }
  ::ioctl(fd, TIOCEXCL);
  return std::make_unique<TtyDevice>(fd, original);
}

std::unique_ptr<SerialDevice> OpenTtyDevice(const std::string& path) {
  int error = 0;
  return OpenTtyDevice(path, error);
}
