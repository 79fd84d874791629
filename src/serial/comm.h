#pragma once
// dwComm: one serial port driven without blocking and without a thread of
// its own. Nothing moves until Poll runs; it services the write, read and
// line-event channels in that order. Output is queued and goes out in chunks
// of at most 1024 bytes.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/serial_device.h"
#include "serial/dcb.h"
#include "serial/line_ends.h"

// Errors raised by the driver, source "dwComm".
constexpr uint32_t kCommOpenFailed = 0x80047922u;     // "Unable to open communications device"
constexpr uint32_t kCommNotOpen = 0x80047923u;        // "Communication Device is not open"
constexpr uint32_t kCommStatusFailed = 0x80047924u;   // "GetCommModemStatus Failed"
constexpr uint32_t kCommReadFailed = 0x80047925u;     // "Failure on Comm device read operation"
constexpr uint32_t kCommEventFailed = 0x80047926u;    // "Failure on Comm device event test operation"

class dwComm {
 public:
  // Opens the device at a path; tests hand in devices of their own.
  using DeviceOpener = std::function<std::unique_ptr<SerialDevice>(const std::string& path)>;

  dwComm();
  explicit dwComm(DeviceOpener opener);
  ~dwComm();
  dwComm(const dwComm&) = delete;
  dwComm& operator=(const dwComm&) = delete;

  dwDCB DCB;

  // "COM" and a number or an absolute path (see SerialDevicePath). The queue
  // sizes are accepted for the interface; the kernel sizes its own queues.
  void OpenComm(const std::string& CommDeviceName, std::optional<int32_t> cbInQueue = std::nullopt,
                std::optional<int32_t> cbOutQueue = std::nullopt);
  void CloseComm();
  // True when the text was sent or queued, false when the write call failed.
  bool CommOutput(std::string_view outputdata);
  // Takes in at once what the device holds now (up to a bound, so a line
  // that never stops talking cannot hold us here).
  void ReadWaiting();

  // Set once the line hung up or a read or write failed: nothing more will
  // come or go on this port. Empty while the link is sound.
  bool LinkLost() const { return !link_fault_.empty(); }
  const std::string& LinkFault() const { return link_fault_; }

  void Poll();
  void PollWrite();
  void PollRead();
  void ProcessWriteComplete();
  void ProcessReadComplete();

  bool GetCommState();
  bool SetCommState();
  void GetCommTimeouts();
  bool SetCommTimeouts();

  uint32_t ReadIntervalTimeout() const { return timeouts_.read_interval; }
  void SetReadIntervalTimeout(uint32_t ms) { timeouts_.read_interval = ms; }
  uint32_t ReadTotalTimeoutMultiplier() const { return timeouts_.read_total_multiplier; }
  void SetReadTotalTimeoutMultiplier(uint32_t ms) { timeouts_.read_total_multiplier = ms; }
  uint32_t ReadTotalTimeoutConstant() const { return timeouts_.read_total_constant; }
  void SetReadTotalTimeoutConstant(uint32_t ms) { timeouts_.read_total_constant = ms; }
  uint32_t WriteTotalTimeoutMultiplier() const { return timeouts_.write_total_multiplier; }
  void SetWriteTotalTimeoutMultiplier(uint32_t ms) { timeouts_.write_total_multiplier = ms; }
  uint32_t WriteTotalTimeoutConstant() const { return timeouts_.write_total_constant; }
  void SetWriteTotalTimeoutConstant(uint32_t ms) { timeouts_.write_total_constant = ms; }

  // Why the last OpenComm found no device: an errno value (ENOTTY: no
  // terminal, EBUSY: in use), 0 when the opener did not say.
  int OpenError() const { return open_error_; }

  // The open device; null means not open.
  SerialDevice* hCommDev() const { return device_.get(); }
  const std::string& DeviceName() const { return device_name_; }

  bool CTS_ON() { return ModemStatusBit(kStatusCts); }
  bool DSR_ON() { return ModemStatusBit(kStatusDsr); }
  bool RING_ON() { return ModemStatusBit(kStatusRing); }
  bool RLSD_ON() { return ModemStatusBit(kStatusRlsd); }

  // Queue state, for those who watch the driver work.
  const std::string& PendingOutput() const { return pending_output_; }
  bool IoPending(int channel) const { return io_pending_[static_cast<size_t>(channel)]; }

  // What the event loop waits on for a receive event; null while not open.
  const Waitable* ReadyHandle() const { return device_ ? device_->ReadyHandle() : nullptr; }

  // This port's stream of received text; each open starts a new one, so a
  // line end half-seen on an earlier port drops nothing here.
  LineEndNormaliser& LineEnds() { return line_ends_; }

 private:
  static constexpr size_t kChunk = 1024;
  static constexpr uint32_t kLineErrorEvent = 0x80;
  enum Channel { kRead = 0, kWrite = 1, kEvent = 2 };

  void RequireOpen() const;
  void StartRead();
  void PollEvent();
  void StartEventWait();
  void ProcessEventComplete();
  IoResult ContinueWrite();
  bool ModemStatusBit(uint32_t bit);
  // A read that finished: its bytes go on; none at all is the hang-up.
  void ReadFinished(size_t count);
  void LoseLink(const char* why);

  DeviceOpener opener_;
  std::unique_ptr<SerialDevice> device_;
  CommTimeouts timeouts_;
  std::string device_name_;
  int open_error_ = 0;
  std::string pending_output_;
  std::string link_fault_;
  LineEndNormaliser line_ends_;
  std::array<char, kChunk + 1> read_buffer_{};
  std::array<char, kChunk + 1> write_buffer_{};
  size_t write_length_ = 0;  // bytes of the chunk in write_buffer_
  size_t write_done_ = 0;    // of those, how many the device has taken
  std::array<bool, 3> io_pending_{};
  uint32_t bytes_read_ = 0;
  uint32_t event_flags_ = 0;
};
