/*
 * Keeps a serial port's control block as a plain record; ranged setters check fixed bounds and
 * raise kDcbError on a value outside them. Boolean settings are single bits of Flags, and DTR and
 * RTS control are two-bit fields in it. GetCommState and SetCommState carry the record to and from
 * the device as LineSettings, which holds speed, format, most flags and the XON/XOFF characters;
 * fTXContinueOnXoff, fAbortOnError, the XON/XOFF limits and the error, EOF and event characters
 * stay only in the record. The constructor and SetModemLine set defaults through the checked
 * setters.
 */
#include "serial/dcb.h"

#include <algorithm>
#include <array>

#include "text/error.h"
#include "platform/serial_device.h"
#include "serial/comm.h"
#include "text/text.h"

namespace {

// SetBaudRate accepts only these exact values; 0 or a rate between two of them, such as 9601,
// raises.
constexpr std::array<int32_t, 15> kBaudRates = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                                19200, 38400, 56000, 57600, 115200, 128000, 256000};

// What a character setter given an empty text raises.
constexpr uint32_t kInvalidArgument = 5;

}  // namespace

dwDCB::dwDCB() {
  block_.DCBlength = 28;
  SetfParity(false);
  SetfOutxCtsFlow(false);
  SetfOutxDsrFlow(false);
  // Flag defaults are set once here; SetModemLine, which may run again later, touches only
  // fDsrSensitivity, fNull, fErrorChar and fAbortOnError among them.
  SetfDtrControl(1);
  SetfDsrSensitivity(false);
  SetfTXContinueOnXoff(true);
  SetfOutX(false);
  SetfInX(false);
  SetfErrorChar(false);
  SetfNull(false);
  SetfRtsControl(1);
  SetModemLine(9600, 0);
}

void dwDCB::SetModemLine(int32_t baud, int32_t stop_bits) {
  SetBaudRate(baud);
  SetXonLim(4096);
  SetXoffLim(1024);
  SetByteSize(8);
  SetParity(0);
  // Setters run in order and each can raise: a bad baud changes nothing, but a bad stop_bits
  // raises after baud, limits, byte size and parity are already set.
  SetStopBits(stop_bits);
  SetXonChar("\x11");
  SetXoffChar("\x13");
  SetErrorChar("~");
  SetEofChar("\r");
  SetEvtChar("\x1a");
  SetfDsrSensitivity(false);
  SetfNull(false);
  SetfErrorChar(false);
  SetfAbortOnError(true);
}

void dwDCB::Raise(const char* description) { throw ObjectError(kDcbError, "dwDCB", description); }

void dwDCB::SetBaudRate(int32_t vNewValue) {
  if (std::find(kBaudRates.begin(), kBaudRates.end(), vNewValue) == kBaudRates.end())
    Raise("Invalid baud rate");
  block_.BaudRate = static_cast<uint32_t>(vNewValue);
}

void dwDCB::SetByteSize(int32_t vNewValue) {
  if (vNewValue < 4 || vNewValue > 8) Raise("Invalid Byte size setting");
  block_.ByteSize = static_cast<uint8_t>(vNewValue);
}

void dwDCB::SetParity(int32_t vNewValue) {
  if (vNewValue < 0 || vNewValue > 4) Raise("Invalid Parity setting");
  block_.Parity = static_cast<uint8_t>(vNewValue);
}

void dwDCB::SetStopBits(int32_t vNewValue) {
  if (vNewValue < 0 || vNewValue > 4) Raise("Invalid Stop bits");
  block_.StopBits = static_cast<uint8_t>(vNewValue);
}

// Example: Flags 0x1010 gives (0x1010 >> 4) & 3 = 1 here, and (0x1010 >> 12) & 3 = 1 for RTS
// control.
int16_t dwDCB::fDtrControl() const { return static_cast<int16_t>((block_.Flags >> kDtrControlShift) & 3); }

void dwDCB::SetfDtrControl(int32_t vNewValue) {
  if (vNewValue < 0 || vNewValue > 2) Raise("Invalid fDtrControl setting");
  SetField(kDtrControlShift, static_cast<uint32_t>(vNewValue));
}

int16_t dwDCB::fRtsControl() const { return static_cast<int16_t>((block_.Flags >> kRtsControlShift) & 3); }

void dwDCB::SetfRtsControl(int32_t vNewValue) {
  // RTS control accepts 0 to 3, DTR control only 0 to 2, though both fields are two bits wide.
  if (vNewValue < 0 || vNewValue > 3) Raise("Invalid fRtsControl setting");
  SetField(kRtsControlShift, static_cast<uint32_t>(vNewValue));
}

void dwDCB::SetFlag(uint32_t mask, int32_t value) {
  block_.Flags &= ~mask;
  if (value != 0) block_.Flags |= mask;
}

void dwDCB::SetField(uint32_t shift, uint32_t value) {
  // Both bits are cleared before value is or-ed in; a value above 3 would spill into neighbouring
  // flags, so callers pass 0 to 3: the setters check it and FromLineSettings masks with 3.
  block_.Flags = (block_.Flags & ~(3u << shift)) | (value << shift);
}

// The record holds single-byte codes; text is UTF-8, so a code above 127
// stands for the Latin-1 character of that number.
std::string dwDCB::CharText(unsigned char code) { return text::ToUtf8(std::u16string(1, code)); }

unsigned char dwDCB::CharCode(std::string_view value) {
  if (value.empty()) throw ObjectError(kInvalidArgument, "dwDCB", "Invalid procedure call or argument");
  // Example: "é" gives the unit 0xE9, kept as is; "€" gives 0x20AC, above 0xFF, stored as '?'.
  // Only the first unit counts.
  const std::u16string units = text::ToUtf16(value);
  return units[0] <= 0xFF ? static_cast<unsigned char>(units[0]) : '?';
}

LineSettings dwDCB::ToLineSettings() const {
  LineSettings s;
  s.baud_rate = block_.BaudRate;
  s.byte_size = block_.ByteSize;
  s.parity = block_.Parity;
  s.stop_bits = block_.StopBits;
  s.parity_check = fParity();
  s.out_cts_flow = fOutxCtsFlow();
  s.out_dsr_flow = fOutxDsrFlow();
  s.dtr_control = fDtrControl();
  s.dsr_sensitivity = fDsrSensitivity();
  s.out_xon_xoff = fOutX();
  s.in_xon_xoff = fInX();
  s.replace_errors = fErrorChar();
  s.drop_nul = fNull();
  s.rts_control = fRtsControl();
  s.xon_char = block_.XonChar;
  s.xoff_char = block_.XoffChar;
  return s;
}

// Bypasses the setters on purpose: a port may run at a speed the setters
// would not accept, and the record shows what the port has.
void dwDCB::FromLineSettings(const LineSettings& s) {
  block_.BaudRate = s.baud_rate;
  block_.ByteSize = s.byte_size;
  block_.Parity = s.parity;
  block_.StopBits = s.stop_bits;
  SetFlag(kParity, s.parity_check);
  SetFlag(kOutxCtsFlow, s.out_cts_flow);
  SetFlag(kOutxDsrFlow, s.out_dsr_flow);
  SetField(kDtrControlShift, static_cast<uint32_t>(s.dtr_control) & 3);
  SetFlag(kDsrSensitivity, s.dsr_sensitivity);
  SetFlag(kOutX, s.out_xon_xoff);
  SetFlag(kInX, s.in_xon_xoff);
  SetFlag(kErrorChar, s.replace_errors);
  SetFlag(kNull, s.drop_nul);
  SetField(kRtsControlShift, static_cast<uint32_t>(s.rts_control) & 3);
  block_.XonChar = s.xon_char;
  block_.XoffChar = s.xoff_char;
}

bool dwDCB::GetCommState(const dwComm& Comm) {
  SerialDevice* device = Comm.hCommDev();
  if (device == nullptr) return false;
  // Prefilled from the record, so fields the device leaves alone keep their values; on failure the
  // record stays unchanged.
  LineSettings settings = ToLineSettings();
  if (!device->GetLineSettings(settings)) return false;
  FromLineSettings(settings);
  return true;
}

bool dwDCB::SetCommState(const dwComm& Comm) {
  SerialDevice* device = Comm.hCommDev();
  if (device == nullptr) return false;
  // Sends the values unchecked; a refusal by the device comes back as false.
  return device->SetLineSettings(ToLineSettings());
}
