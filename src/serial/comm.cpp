/*
 * Drives one serial device through a SerialDevice that answers each read, write and line-error
 * test as done, pending or failed, so nothing here blocks. OpenComm resets the per-port state,
 * opens through the opener, sets fixed timeouts, reads the port's line settings into DCB and
 * starts the first read. CommOutput queues text in pending_output_ and copies at most one chunk
 * into write_buffer_; while that chunk is in flight later text only queues, and each finished
 * chunk calls CommOutput again for the next. Poll finishes pending writes, reads and event waits,
 * or starts new ones; received bytes go through line_ends_ to ReceiveData and line errors to
 * ReceiveError. Failed reads and writes set a link fault instead of throwing; a closed port, a
 * read or event wait that cannot start, or a failed modem status query raises.
 */
#include "serial/comm.h"

#include <algorithm>
#include <cstring>

#include "text/error.h"
#include "serial/device_path.h"
#include "serial/receive_buffer.h"

namespace {

// The texts of the line-error flags, in the order they are reported.
struct LineErrorText {
  uint32_t flag;
  const char* text;
};
constexpr std::array<LineErrorText, 6> kLineErrorTexts = {{
    {kLineQueueFull, "Receive Queue Full Error"},
    {kLineOverrun, "Receive Overrun Error"},
    {kLineParity, "Receive Parity Error"},
    {kLineFrame, "Frame Error"},
    {kLineBreak, "Break Detected"},
    {kLineTransmitFull, "Transmit Queue Full"},
}};

[[noreturn]] void Raise(uint32_t number, const char* description) {
  throw ObjectError(number, "dwComm", description);
}

}  // namespace

// The default opener hands open_error_ to OpenTtyDevice; OpenComm zeroes it just before the call,
// so OpenError reflects only the latest open.
dwComm::dwComm()
    : dwComm([this](const std::string& path) { return OpenTtyDevice(path, open_error_); }) {}

dwComm::dwComm(DeviceOpener opener) : opener_(std::move(opener)) {}

dwComm::~dwComm() { CloseComm(); }

void dwComm::RequireOpen() const {
  if (!device_) Raise(kCommNotOpen, "Communication Device is not open");
}

void dwComm::OpenComm(const std::string& CommDeviceName, std::optional<int32_t>, std::optional<int32_t>) {
  if (device_) CloseComm();
  device_name_ = CommDeviceName;
  link_fault_.clear();
  line_ends_ = LineEndNormaliser();
  open_error_ = 0;
  link_fault_.clear();
  device_ = opener_(SerialDevicePath(CommDeviceName));
  if (!device_) Raise(kCommOpenFailed, "Unable to open communications device");

  GetCommTimeouts();
  // The device's timeouts are read and then replaced by fixed ones, so timeout setters used before
  // opening have no lasting effect.
  timeouts_ = {1, 0, 10, 1, 1};
  SetCommTimeouts();
  // DCB is filled from the port as it is, not pushed to it, and the result is ignored.
  DCB.GetCommState(*this);
  StartRead();
}

void dwComm::CloseComm() { device_.reset(); }

bool dwComm::CommOutput(std::string_view outputdata) {
  RequireOpen();
  pending_output_.append(outputdata);
  // A chunk is still in flight: the text waits, and ProcessWriteComplete sends it later.
  if (io_pending_[kWrite]) return true;

  // Example: 2500 queued bytes go out as 1024, 1024 and 452, one chunk per completion; a call with
  // nothing queued stops here.
  const size_t n = std::min(pending_output_.size(), kChunk);
  if (n == 0) return true;
  std::memcpy(write_buffer_.data(), pending_output_.data(), n);
  write_buffer_[n] = '\0';
  pending_output_.erase(0, n);
  write_length_ = n;
  write_done_ = 0;

  switch (ContinueWrite()) {
    case IoResult::kDone:
      // A write that finishes at once recurses through ProcessWriteComplete into CommOutput(""),
      // taking the next chunk one nesting level deeper.
      ProcessWriteComplete();
      return true;
    case IoResult::kPending:
      io_pending_[kWrite] = true;
      return true;
    case IoResult::kFailed:
      break;
  }
  LoseLink("a write to the device failed");
  return false;
}

void dwComm::ReadWaiting() {
  RequireOpen();
  // At most 64 chunks (65536 bytes) per call; the loop also stops on pending, on a failure, or
  // once a zero-byte read records the hang-up.
  constexpr size_t kMostAtOnce = 64 * kChunk;
  for (size_t taken = 0; taken < kMostAtOnce && !LinkLost();) {
    size_t count = 0;
    const IoResult result = device_->Read(read_buffer_.data(), kChunk, count);
    if (result == IoResult::kPending) return;
    if (result == IoResult::kFailed) {
      LoseLink("a read from the device failed");
      return;
    }
    ReadFinished(count);
    taken += count;
  }
}

void dwComm::LoseLink(const char* why) {
  // Only the first fault is kept, so LinkFault names what ended the link.
  if (link_fault_.empty()) link_fault_ = why;
}

void dwComm::ReadFinished(size_t count) {
  // Zero bytes from a finished read is the hang-up; ProcessReadComplete still runs so the read
  // channel is cleared.
  if (count == 0) LoseLink("the device hung up");
  bytes_read_ = static_cast<uint32_t>(count);
  ProcessReadComplete();
}

// Hands the device what it has not taken of the chunk yet. What it took stays
// counted, so a partial write goes on where it stopped and loses nothing.
IoResult dwComm::ContinueWrite() {
  size_t count = 0;
  const IoResult result =
      device_->Write(write_buffer_.data() + write_done_, write_length_ - write_done_, count);
  // Example: of a 1024-byte chunk the device takes 600; write_done_ becomes 600 and the next call
  // offers the other 424 from there.
  write_done_ += count;
  return result;
}

void dwComm::ProcessWriteComplete() {
  io_pending_[kWrite] = false;
  CommOutput("");
}

void dwComm::Poll() {
  PollWrite();
  PollRead();
  PollEvent();
}

void dwComm::PollWrite() {
  if (!io_pending_[kWrite]) return;
  RequireOpen();
  // A write that fails now ends like a finished one: its chunk is dropped and
  // the queue moves on, as the device would not take it anyway; the link
  // counts as lost, so no exchange waits for a reply to it.
  const IoResult result = ContinueWrite();
  if (result == IoResult::kFailed) LoseLink("a write to the device failed");
  if (result != IoResult::kPending) ProcessWriteComplete();
}

void dwComm::PollRead() {
  // No read in flight: start one instead; a start that fails raises.
  if (!io_pending_[kRead]) {
    StartRead();
    return;
  }
  RequireOpen();
  size_t count = 0;
  const IoResult result = device_->Read(read_buffer_.data(), kChunk, count);
  if (result == IoResult::kPending) return;
  // ReadFinished still runs to clear the read channel; the read fault set here is kept over any
  // hang-up it adds.
  if (result == IoResult::kFailed) LoseLink("a read from the device failed");
  ReadFinished(count);
}

void dwComm::StartRead() {
  if (io_pending_[kRead]) return;
  RequireOpen();
  size_t count = 0;
  switch (device_->Read(read_buffer_.data(), kChunk, count)) {
    case IoResult::kDone:
      ReadFinished(count);
      return;
    case IoResult::kPending:
      io_pending_[kRead] = true;
      return;
    case IoResult::kFailed:
      break;
  }
  LoseLink("a read from the device failed");
  Raise(kCommReadFailed, "Failure on Comm device read operation");
}

void dwComm::ProcessReadComplete() {
  io_pending_[kRead] = false;
  if (bytes_read_ == 0) return;
  ReceiveData(&line_ends_, std::string_view(read_buffer_.data(), bytes_read_));
}

void dwComm::PollEvent() {
  if (!io_pending_[kEvent]) {
    StartEventWait();
    return;
  }
  RequireOpen();
  bool pending = false;
  if (!device_->LineErrorsPending(pending)) {
    io_pending_[kEvent] = false;  // the wait ended without news; the next poll starts anew
    return;
  }
  if (!pending) return;
  event_flags_ = kLineErrorEvent;
  ProcessEventComplete();
}

void dwComm::StartEventWait() {
  if (io_pending_[kEvent]) return;
  RequireOpen();
  event_flags_ = 0;
  bool pending = false;
  if (!device_->LineErrorsPending(pending))
    Raise(kCommEventFailed, "Failure on Comm device event test operation");
  if (pending) {
    event_flags_ = kLineErrorEvent;
    ProcessEventComplete();
    return;
  }
  io_pending_[kEvent] = true;
}

void dwComm::ProcessEventComplete() {
  io_pending_[kEvent] = false;
  if (event_flags_ == 0) return;
  // Each flag returned by ClearLineErrors yields one ReceiveError text, in table order.
  const uint32_t flags = device_->ClearLineErrors();
  for (const LineErrorText& e : kLineErrorTexts)
    if (flags & e.flag) ReceiveError(e.text);
}

bool dwComm::GetCommState() {
  RequireOpen();
  return DCB.GetCommState(*this);
}

bool dwComm::SetCommState() {
  RequireOpen();
  return DCB.SetCommState(*this);
}

void dwComm::GetCommTimeouts() {
  // On a closed port timeouts_ keep their values.
  if (device_) timeouts_ = device_->GetTimeouts();
}

bool dwComm::SetCommTimeouts() { return device_ && device_->SetTimeouts(timeouts_); }

// The first fault names the link's end; what follows from it adds nothing.

bool dwComm::ModemStatusBit(uint32_t bit) {
  RequireOpen();
  uint32_t bits = 0;
  if (!device_->ModemStatus(bits)) Raise(kCommStatusFailed, "GetCommModemStatus Failed");
  return (bits & bit) != 0;
}
