#pragma once
// An open serial device behind a small interface: non-blocking reads and
// writes, line settings, modem-status bits and line-error counts. The serial
// driver works only through this, so tests can give it a device of their own.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/waitable.h"

// The line settings a port can be asked for, in the port record's own codes.
struct LineSettings {
  uint32_t baud_rate = 9600;
  uint8_t byte_size = 8;
  uint8_t parity = 0;     // 0 none, 1 odd, 2 even, 3 mark, 4 space
  uint8_t stop_bits = 0;  // 0 one, 1 one and a half, 2 two
  bool parity_check = false;
  bool out_cts_flow = false;
  bool out_dsr_flow = false;
  int dtr_control = 1;  // 0 off, 1 on, 2 handshake
  bool dsr_sensitivity = false;
  bool out_xon_xoff = false;
  bool in_xon_xoff = false;
  bool replace_errors = false;  // bytes with parity errors become the error character
  bool drop_nul = false;
  int rts_control = 1;  // 0 off, 1 on, 2 handshake, 3 toggle
  unsigned char xon_char = 17;
  unsigned char xoff_char = 19;
};

// The five time-outs of a port, in milliseconds.
struct CommTimeouts {
  uint32_t read_interval = 0;
  uint32_t read_total_multiplier = 0;
  uint32_t read_total_constant = 0;
  uint32_t write_total_multiplier = 0;
  uint32_t write_total_constant = 0;
};

// Modem-status bits, as the driver reports them.
constexpr uint32_t kStatusCts = 0x10;
constexpr uint32_t kStatusDsr = 0x20;
constexpr uint32_t kStatusRing = 0x40;
constexpr uint32_t kStatusRlsd = 0x80;

// Line-error flags, as the driver reports them.
constexpr uint32_t kLineQueueFull = 0x0001;
constexpr uint32_t kLineOverrun = 0x0002;
constexpr uint32_t kLineParity = 0x0004;
constexpr uint32_t kLineFrame = 0x0008;
constexpr uint32_t kLineBreak = 0x0010;
constexpr uint32_t kLineTransmitFull = 0x0100;

enum class IoResult {
  kDone,     // finished; the count says how much (a read of 0 bytes: the line hung up)
  kPending,  // nothing could move now; try again later
  kFailed,
};

class SerialDevice {
 public:
  virtual ~SerialDevice() = default;

  // Takes what has arrived, at most `size` bytes; never blocks.
  virtual IoResult Read(char* buffer, size_t size, size_t& count) = 0;
  // Writes what the device takes now; kPending when it took less than
  // `size` (count says how much it did take). Never blocks.
  virtual IoResult Write(const char* data, size_t size, size_t& count) = 0;

  // Reads the current settings into `settings`; members the device has no
  // counterpart for keep the values they came with.
  virtual bool GetLineSettings(LineSettings& settings) = 0;
  // All or nothing: a value the device cannot carry leaves it unchanged.
  virtual bool SetLineSettings(const LineSettings& settings) = 0;

  virtual CommTimeouts GetTimeouts() const = 0;
  virtual bool SetTimeouts(const CommTimeouts& timeouts) = 0;

  // Modem-status bits (kStatus*); false when the device cannot tell.
  virtual bool ModemStatus(uint32_t& bits) = 0;
  // Whether line errors were counted since they were last cleared. A device
  // that counts none always says no; false only when the test itself failed.
  virtual bool LineErrorsPending(bool& pending) = 0;
  // The kLine* flags counted since the last clear, and clears them.
  virtual uint32_t ClearLineErrors() = 0;

  // What the event loop waits on for received data; null while the device
  // has hung up, so a dead line never keeps the loop awake.
  virtual const Waitable* ReadyHandle() const = 0;
};

// Opens a terminal device for reading and writing: non-blocking, never as the
// controlling terminal, and exclusively (a device in use fails like a
// missing one). Null when it cannot be opened or is not a terminal; `error`
// then says why: the errno of the open, ENOTTY for a device that is no
// terminal, EBUSY for one that another program holds.
std::unique_ptr<SerialDevice> OpenTtyDevice(const std::string& path, int& error);
std::unique_ptr<SerialDevice> OpenTtyDevice(const std::string& path);
