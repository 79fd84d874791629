/*
 * Runs a simulated modem on a pseudo-terminal with one serving thread. Test-thread calls change
 * shared state under mutex_, such as outbox_, power requests and interpreter or storage settings,
 * then write to a self-pipe so the thread's poll returns. Between polls the thread applies power
 * changes and sends queued bytes. It also feeds what the program wrote to the interpreter and
 * writes the replies back after their delays. changed_ is notified after each batch of input and
 * each power change, and stopping_, set by the destructor, ends every wait and the loop.
 */
#include "support/fake_modem.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

bool PointLinkAt(const std::string& link, const std::string& target, std::string& why) {
  struct stat st;
  // lstat examines the link itself rather than its target. A missing path makes lstat fail and is
  // allowed; the link is then simply created.
  if (::lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    why = link + " exists and is not a symbolic link";
    return false;
  }
  // The pid in the temporary name keeps two processes from picking the same name. The rename then
  // puts the new link over the old path in one step.
  const std::string fresh = link + ".new-" + std::to_string(::getpid());
  if (::symlink(target.c_str(), fresh.c_str()) != 0 || ::rename(fresh.c_str(), link.c_str()) != 0) {
    why = "cannot link " + link + ": " + std::strerror(errno);
    ::unlink(fresh.c_str());
    return false;
  }
  return true;
}

void RemoveLinkTo(const std::string& link, const std::string& target) {
  char buf[4096];
  // readlink does not terminate its text, so only the n bytes it reports are compared. A link
  // pointing elsewhere, or a path that is not a link (n < 0), is left in place.
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
  if (n > 0 && std::string(buf, static_cast<size_t>(n)) == target) ::unlink(link.c_str());
}

FakeModem::FakeModem() { Init(); }

FakeModem::FakeModem(std::string link_path) : link_path_(std::move(link_path)) { Init(); }

void FakeModem::Init() {
  pty_ = std::make_unique<PseudoTerminal>();
  // The pipe is non-blocking, so Wake never stalls on a full pipe and the drain loop in Serve
  // stops when the pipe is empty.
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("fake modem: pipe");
  std::string why;
  if (!link_path_.empty() && !PointLinkAt(link_path_, pty_->slave_path(), why))
    throw std::runtime_error("fake modem: " + why);
  // If inotify fails, watch_ stays negative: Serve then polls only two descriptors, and no link
  // events are recorded.
  watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch_ >= 0) ::inotify_add_watch(watch_, pty_->slave_path().c_str(), IN_OPEN | IN_CLOSE);
  // The thread starts last because Serve uses the terminal, the pipe and the watch at once.
  thread_ = std::thread([this] { Serve(); });
}

std::string FakeModem::SlavePath() const {
  std::lock_guard lock(mutex_);
  return pty_ ? pty_->slave_path() : "";
}

int FakeModem::ReceiveMessage(const std::string& memory, std::string pdu) {
  return Receive(memory, std::move(pdu), false);
}

int FakeModem::ReceiveReport(const std::string& memory, std::string pdu) {
  return Receive(memory, std::move(pdu), true);
}

int FakeModem::Receive(const std::string& memory, std::string pdu, bool report) {
  // The listing comes in index order, so the loop stops at the first gap. With messages at 1, 2
  // and 4 it picks 3; with 1 to n all present it picks n+1.
  int index = 1;
  {
    std::lock_guard lock(mutex_);
    for (const StoredMessage& m : storage_.Messages(memory)) {
      if (m.index != index) break;
      ++index;
    }
    if (index > ModemStorage::kMessageCapacity) return -1;
    storage_.PutMessage(memory, {index, MessageStatus::kUnread, std::move(pdu)});
    // While the modem is vanished the message is still stored, but no notice is queued.
    if (!vanished_) outbox_ += interpreter_.Notice(memory, index, report);
  }
  Wake();
  return index;
}

// Only records the request and wakes the serving thread, which does the teardown in ApplyPower.
// The lock is dropped around Wake and taken back before waiting. The wait also ends if the modem
// is stopping.
void FakeModem::Vanish() {
  std::unique_lock lock(mutex_);
  vanish_asked_ = true;
  lock.unlock();
  Wake();
  lock.lock();
  changed_.wait(lock, [&] { return vanished_ || stopping_; });
}

void FakeModem::Return() {
  std::unique_lock lock(mutex_);
  return_asked_ = true;
  lock.unlock();
  Wake();
  lock.lock();
  changed_.wait(lock, [&] { return !vanished_ || stopping_; });
}

// Runs between two polls of the serving thread, so no descriptor it waits
// on closes under it.
void FakeModem::ApplyPower() {
  std::unique_lock lock(mutex_);
  // The link is removed while it still names the old slave, and unasked output pending for the
  // closed line is discarded.
  if (vanish_asked_ && !vanished_) {
    if (!link_path_.empty()) RemoveLinkTo(link_path_, pty_->slave_path());
    pty_.reset();
    outbox_.clear();
    vanished_ = true;
  }
  // If both are asked in one pass while the modem is present, it vanishes first and then returns
  // on a fresh terminal.
  if (return_asked_ && vanished_) {
    pty_ = std::make_unique<PseudoTerminal>();
    std::string why;
    if (!link_path_.empty()) PointLinkAt(link_path_, pty_->slave_path(), why);
    // The new terminal has a new slave path, so a watch is added for it.
    if (watch_ >= 0) ::inotify_add_watch(watch_, pty_->slave_path().c_str(), IN_OPEN | IN_CLOSE);
    interpreter_.Restart();
    vanished_ = false;
  }
  // Requests are cleared either way, so a Return without a Vanish before it, or a second Vanish,
  // has no effect.
  vanish_asked_ = return_asked_ = false;
  lock.unlock();
  changed_.notify_all();
}

FakeModem::~FakeModem() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Both the condition variable and the pipe are signalled, so the thread wakes whether it is in
  // Pause or in poll; only then is it joined.
  changed_.notify_all();
  Wake();
  thread_.join();
  // After a Vanish, pty_ is null and the link is already gone, so nothing is removed here.
  if (!link_path_.empty() && pty_) RemoveLinkTo(link_path_, pty_->slave_path());
  ::close(wake_[0]);
  ::close(wake_[1]);
  if (watch_ >= 0) ::close(watch_);
}

std::vector<FakeModem::LinkEvent> FakeModem::LinkEvents() const {
  std::lock_guard lock(mutex_);
  return link_events_;
}

void FakeModem::ReadLinkEvents() {
  // alignas lets the buffer be read as inotify_event records. Each record is followed by len bytes
  // of name, so the next record starts at the header size plus len.
  alignas(inotify_event) char buf[4096];
  for (;;) {
    const ssize_t n = ::read(watch_, buf, sizeof buf);
    // The watch is non-blocking, so the loop drains every pending event and stops when read
    // returns nothing.
    if (n <= 0) return;
    std::lock_guard lock(mutex_);
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buf + at);
      // commands_before is the number of commands the interpreter holds when the event is read.
      link_events_.push_back({(event->mask & IN_OPEN) != 0, interpreter_.Commands().size()});
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

void FakeModem::Wake() {
  const char c = 1;
  // The byte's value is unused. A full pipe already means a wake is pending, so a failed write is
  // ignored.
  [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
}

void FakeModem::SetEcho(bool on) {
  std::lock_guard lock(mutex_);
  interpreter_.SetEcho(on);
}

void FakeModem::SetLfOnly(bool on) {
  std::lock_guard lock(mutex_);
  interpreter_.SetLfOnly(on);
}

void FakeModem::AddFault(std::string prefix, Fault fault) {
  std::lock_guard lock(mutex_);
  interpreter_.AddFault(std::move(prefix), std::move(fault));
}

void FakeModem::ClearFaults() {
  std::lock_guard lock(mutex_);
  interpreter_.ClearFaults();
}

void FakeModem::SetSim(SimState state) {
  std::lock_guard lock(mutex_);
  interpreter_.SetSim(state);
}

void FakeModem::SetPin(std::string pin) {
  std::lock_guard lock(mutex_);
  interpreter_.SetPin(std::move(pin));
}

void FakeModem::SetRegistration(int stat) {
  std::lock_guard lock(mutex_);
  interpreter_.SetRegistration(stat);
  // A direct set cancels any delayed registration still pending from RegisterAfter.
  register_at_.reset();
}

void FakeModem::RegisterAfter(milliseconds delay, int stat) {
  std::lock_guard lock(mutex_);
  // Serve applies this only when input arrives after the deadline, before feeding that input.
  register_at_ = std::chrono::steady_clock::now() + delay;
  register_stat_ = stat;
}

void FakeModem::SetIdentity(ModemIdentity identity) {
  std::lock_guard lock(mutex_);
  interpreter_.SetIdentity(std::move(identity));
}

void FakeModem::AddMessage(const std::string& memory, int index, MessageStatus status,
                           std::string pdu) {
  std::lock_guard lock(mutex_);
  storage_.PutMessage(memory, {index, status, std::move(pdu)});
}

std::vector<int> FakeModem::MessageIndexes(const std::string& memory) const {
  std::vector<int> out;
  for (const StoredMessage& m : Messages(memory)) out.push_back(m.index);
  return out;
}

std::vector<StoredMessage> FakeModem::Messages(const std::string& memory) const {
  std::lock_guard lock(mutex_);
  return storage_.Messages(memory);
}

void FakeModem::DamageInListing(const std::string& memory, int index, ListingDamage damage) {
  std::lock_guard lock(mutex_);
  storage_.SetDamage(memory, index, damage);
}

void FakeModem::AddContact(const std::string& memory, int index, const std::string& number,
                           int type, const std::string& name) {
  AddContactLine(memory, index, PhonebookLine(index, number, type, name));
}

void FakeModem::AddContactLine(const std::string& memory, int index, std::string line) {
  std::lock_guard lock(mutex_);
  storage_.PutEntry(memory, {index, std::move(line)});
}

std::vector<PhonebookEntry> FakeModem::Contacts(const std::string& memory) const {
  std::lock_guard lock(mutex_);
  return storage_.Entries(memory);
}

std::string FakeModem::Received() const {
  std::lock_guard lock(mutex_);
  return interpreter_.Received();
}

std::vector<std::string> FakeModem::Commands() const {
  std::lock_guard lock(mutex_);
  return interpreter_.Commands();
}

std::vector<int> FakeModem::References() const {
  std::lock_guard lock(mutex_);
  return interpreter_.References();
}

void FakeModem::SetNextReference(int reference) {
  std::lock_guard lock(mutex_);
  interpreter_.SetNextReference(reference);
}

std::vector<std::string> FakeModem::SentPdus() const {
  std::lock_guard lock(mutex_);
  return interpreter_.SentPdus();
}

void FakeModem::ClearRecord() {
  std::lock_guard lock(mutex_);
  interpreter_.ClearRecord();
}

bool FakeModem::WaitForCommands(size_t count, milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // Woken by the notify_all in Serve after each batch of input is fed to the interpreter.
  return changed_.wait_for(lock, timeout, [&] { return interpreter_.Commands().size() >= count; });
}

std::chrono::steady_clock::time_point FakeModem::LastWrite() const {
  std::lock_guard lock(mutex_);
  return last_write_;
}

size_t FakeModem::BytesFromProgram() const {
  std::lock_guard lock(mutex_);
  // The kernel moves what the program wrote to our side of the pty on a
  // worker of its own; a poll waits for that move, a byte count alone
  // would miss what is still under way.
  if (!pty_ || pty_->master() < 0) return taken_;
  pollfd fd{pty_->master(), POLLIN, 0};
  ::poll(&fd, 1, 0);
  int waiting = 0;
  // If the ioctl fails, the bytes waiting are counted as none and only taken_ is returned.
  if (::ioctl(pty_->master(), FIONREAD, &waiting) != 0) waiting = 0;
  return taken_ + static_cast<size_t>(waiting);
}

void FakeModem::Send(std::string bytes) {
  {
    std::lock_guard lock(mutex_);
    outbox_ += bytes;
  }
  Wake();
}

void FakeModem::FlushLine() {
  std::lock_guard lock(mutex_);
  if (pty_) ::tcflush(pty_->slave(), TCIFLUSH);
}

void FakeModem::Serve() {
  char buf[4096];
  for (;;) {
    ApplyPower();
    int master;
    {
      std::lock_guard lock(mutex_);
      master = pty_ ? pty_->master() : -1;
    }
    // master is -1 while vanished, and poll ignores negative descriptors, so the loop then waits
    // on the pipe and the watch alone.
    pollfd fds[3] = {{master, POLLIN, 0}, {wake_[0], POLLIN, 0}, {watch_, POLLIN, 0}};
    if (::poll(fds, watch_ >= 0 ? 3 : 2, -1) < 0 && errno != EINTR) return;
    // Opens and closes first: they came before any command read with them.
    if (watch_ >= 0 && (fds[2].revents & POLLIN)) ReadLinkEvents();
    std::string unasked;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // outbox_ is taken whole and the lock released before writing, so a slow write never blocks
      // callers of Send.
      unasked.swap(outbox_);
    }
    if (fds[1].revents & POLLIN) {
      // Every wake byte is drained, so several wakes before one pass count as a single wake.
      while (::read(wake_[0], buf, sizeof buf) > 0) {
      }
    }
    if (!unasked.empty() && master >= 0) WriteAll(unasked);
    if (master >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      // Read and counted under one lock, so BytesFromProgram never sees
      // bytes that have left the line but are not yet counted.
      std::unique_lock lock(mutex_);
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n > 0) {
        taken_ += static_cast<size_t>(n);
        if (register_at_ && std::chrono::steady_clock::now() >= *register_at_) {
          interpreter_.SetRegistration(register_stat_);
          register_at_.reset();
        }
        const std::vector<ModemOutput> outputs = interpreter_.Feed(std::string_view(buf, static_cast<size_t>(n)));
        // Unlocked before Deliver, which sleeps and writes and takes the lock itself as it needs
        // it.
        lock.unlock();
        changed_.notify_all();
        Deliver(outputs);
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        lock.unlock();
        Pause(milliseconds(10));  // cannot happen while we hold the slave; never spin
      }
    }
  }
}

// Each output waits out its delay first. Stopping cuts the rest short, and a hang-up ends the
// batch without writing its bytes.
void FakeModem::Deliver(const std::vector<ModemOutput>& outputs) {
  for (const ModemOutput& out : outputs) {
    if (!Pause(out.delay)) return;
    if (out.hang_up) {
      HangUp();
      return;
    }
    WriteAll(out.bytes);
  }
}

// Closing the master hangs the line up for whoever holds the slave; poll
// skips the closed descriptor, so the serving loop only waits to stop.
void FakeModem::HangUp() {
  std::lock_guard lock(mutex_);
  if (pty_) pty_->CloseMaster();
}

bool FakeModem::Pause(milliseconds wait) {
  std::unique_lock lock(mutex_);
  // Waits on changed_ instead of sleeping, so the destructor's notify ends the wait at once. A
  // zero wait only reads stopping_.
  if (wait.count() > 0) changed_.wait_for(lock, wait, [&] { return stopping_; });
  return !stopping_;
}

void FakeModem::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n;
    {
      // Stamped before the write: a reader that has the bytes always sees a
      // time no later than their arrival. The master does not block, and
      // holding the lock keeps FlushLine() from cutting in between.
      std::lock_guard lock(mutex_);
      if (!pty_) return;
      last_write_ = std::chrono::steady_clock::now();
      n = ::write(pty_->master(), bytes.data(), bytes.size());
    }
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    // A hard error drops the rest of the bytes. EAGAIN and EINTR fall through to waiting for room.
    if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    // Nobody reads the line and its buffer is full: wait, but not past stop.
    int master;
    {
      std::lock_guard lock(mutex_);
      if (!pty_) return;
      master = pty_->master();
    }
    // Waits up to 100 ms for room on the master, then checks stopping_ before trying again.
    pollfd fd{master, POLLOUT, 0};
    ::poll(&fd, 1, 100);
    if (!Pause(milliseconds(0))) return;
  }
}

// O_NOCTTY keeps the port from becoming this process's controlling terminal. LOCK_NB makes flock
// fail at once if another holder has the lock, and the descriptor is then closed before throwing.
BusyPort::BusyPort(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
  if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error("cannot hold " + path);
  }
  ::ioctl(fd_, TIOCEXCL);
}

BusyPort::~BusyPort() {
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
}
