#pragma once
// dwDCB: the line settings of one serial port (speed, character format, flow
// control, special characters) as the port's control block, with the checks
// of the settings that have a fixed range.
#include <cstdint>
#include <string>
#include <string_view>

class dwComm;
struct LineSettings;

// Every rejected setting raises this number, source "dwDCB".
constexpr uint32_t kDcbError = 0x80047918u;

class dwDCB {
 public:
  dwDCB();  // the modem line at 9600 baud, one stop bit, no flow control

  // The line every modem link uses at `baud`: 8 data bits, no parity, the
  // XON/XOFF limits and characters, abort on error. Raises as the setters do.
  void SetModemLine(int32_t baud, int32_t stop_bits);

  int32_t BaudRate() const { return static_cast<int32_t>(block_.BaudRate); }
  void SetBaudRate(int32_t vNewValue);
  uint8_t ByteSize() const { return block_.ByteSize; }
  void SetByteSize(int32_t vNewValue);
  uint8_t Parity() const { return block_.Parity; }
  void SetParity(int32_t vNewValue);
  uint8_t StopBits() const { return block_.StopBits; }
  void SetStopBits(int32_t vNewValue);
  int16_t fDtrControl() const;
  void SetfDtrControl(int32_t vNewValue);
  int16_t fRtsControl() const;
  void SetfRtsControl(int32_t vNewValue);
  int16_t XonLim() const { return static_cast<int16_t>(block_.XonLim); }
  void SetXonLim(int16_t vNewValue) { block_.XonLim = static_cast<uint16_t>(vNewValue); }
  int16_t XoffLim() const { return static_cast<int16_t>(block_.XoffLim); }
  void SetXoffLim(int16_t vNewValue) { block_.XoffLim = static_cast<uint16_t>(vNewValue); }

  // Flags: any non-zero value means true.
  bool fParity() const { return Flag(kParity); }
  void SetfParity(int32_t vNewValue) { SetFlag(kParity, vNewValue); }
  bool fOutxCtsFlow() const { return Flag(kOutxCtsFlow); }
  void SetfOutxCtsFlow(int32_t vNewValue) { SetFlag(kOutxCtsFlow, vNewValue); }
  bool fOutxDsrFlow() const { return Flag(kOutxDsrFlow); }
  void SetfOutxDsrFlow(int32_t vNewValue) { SetFlag(kOutxDsrFlow, vNewValue); }
  bool fDsrSensitivity() const { return Flag(kDsrSensitivity); }
  void SetfDsrSensitivity(int32_t vNewValue) { SetFlag(kDsrSensitivity, vNewValue); }
  bool fTXContinueOnXoff() const { return Flag(kTXContinueOnXoff); }
  void SetfTXContinueOnXoff(int32_t vNewValue) { SetFlag(kTXContinueOnXoff, vNewValue); }
  bool fOutX() const { return Flag(kOutX); }
  void SetfOutX(int32_t vNewValue) { SetFlag(kOutX, vNewValue); }
  bool fInX() const { return Flag(kInX); }
  void SetfInX(int32_t vNewValue) { SetFlag(kInX, vNewValue); }
  bool fErrorChar() const { return Flag(kErrorChar); }
  void SetfErrorChar(int32_t vNewValue) { SetFlag(kErrorChar, vNewValue); }
  bool fNull() const { return Flag(kNull); }
  void SetfNull(int32_t vNewValue) { SetFlag(kNull, vNewValue); }
  bool fAbortOnError() const { return Flag(kAbortOnError); }
  void SetfAbortOnError(int32_t vNewValue) { SetFlag(kAbortOnError, vNewValue); }

  // Characters: a one-character text. A setter keeps the code of the first
  // character and raises on an empty text.
  std::string XonChar() const { return CharText(block_.XonChar); }
  void SetXonChar(std::string_view vNewValue) { block_.XonChar = CharCode(vNewValue); }
  std::string XoffChar() const { return CharText(block_.XoffChar); }
  void SetXoffChar(std::string_view vNewValue) { block_.XoffChar = CharCode(vNewValue); }
  std::string ErrorChar() const { return CharText(block_.ErrorChar); }
  void SetErrorChar(std::string_view vNewValue) { block_.ErrorChar = CharCode(vNewValue); }
  std::string EofChar() const { return CharText(block_.EofChar); }
  void SetEofChar(std::string_view vNewValue) { block_.EofChar = CharCode(vNewValue); }
  std::string EvtChar() const { return CharText(block_.EvtChar); }
  void SetEvtChar(std::string_view vNewValue) { block_.EvtChar = CharCode(vNewValue); }

  // The whole flag word, for those who need the bits no property shows.
  uint32_t Flags() const { return block_.Flags; }

  // Move the record from and to the open port of `Comm`; false when it is
  // not open or the port refuses.
  bool GetCommState(const dwComm& Comm);
  bool SetCommState(const dwComm& Comm);

 private:
  static constexpr uint32_t kParity = 0x2;
  static constexpr uint32_t kOutxCtsFlow = 0x4;
  static constexpr uint32_t kOutxDsrFlow = 0x8;
  static constexpr uint32_t kDtrControlShift = 4;
  static constexpr uint32_t kDsrSensitivity = 0x40;
  static constexpr uint32_t kTXContinueOnXoff = 0x80;
  static constexpr uint32_t kOutX = 0x100;
  static constexpr uint32_t kInX = 0x200;
  static constexpr uint32_t kErrorChar = 0x400;
  static constexpr uint32_t kNull = 0x800;
  static constexpr uint32_t kRtsControlShift = 12;
  static constexpr uint32_t kAbortOnError = 0x4000;

  // The control block, member by member.
  struct Block {
    uint32_t DCBlength = 28;
    uint32_t BaudRate = 0;
    uint32_t Flags = 0;
    uint16_t wReserved = 0;
    uint16_t XonLim = 0;
    uint16_t XoffLim = 0;
    uint8_t ByteSize = 0;
    uint8_t Parity = 0;
    uint8_t StopBits = 0;
    unsigned char XonChar = 0;
    unsigned char XoffChar = 0;
    unsigned char ErrorChar = 0;
    unsigned char EofChar = 0;
    unsigned char EvtChar = 0;
    uint16_t wReserved1 = 0;
  };

  bool Flag(uint32_t mask) const { return (block_.Flags & mask) != 0; }
  void SetFlag(uint32_t mask, int32_t value);
  void SetField(uint32_t shift, uint32_t value);
  static std::string CharText(unsigned char code);
  static unsigned char CharCode(std::string_view text);
  [[noreturn]] static void Raise(const char* description);

  LineSettings ToLineSettings() const;
  void FromLineSettings(const LineSettings& settings);

  Block block_;
};
