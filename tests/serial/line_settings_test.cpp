// The port record's character format and flow control on terminal
// attributes, for what a pseudo-terminal cannot show (it keeps 8 bits
// without parity whatever it is asked).
#include <gtest/gtest.h>

#include "platform/tty_line_settings.h"

namespace {

// One character format: the record's byte size, parity code and stop-bit code, and the exact bits
// cflag must hold among the five listed. The cases read as parity 0 none, 1 odd, 2 even, 3 mark
// (CMSPAR with PARODD) and 4 space (CMSPAR alone), and stop bits 0 one and 2 two (CSTOPB).
struct FormatCase {
  uint8_t byte_size;
  uint8_t parity;
  uint8_t stop_bits;
  tcflag_t cflag;  // of CSIZE, PARENB, PARODD, CMSPAR, CSTOPB
};

TEST(LineSettingsTest, CharacterFormatMapsOntoTheAttributesAndBack) {
  const FormatCase cases[] = {
      {8, 0, 0, CS8},
      {7, 1, 0, CS7 | PARENB | PARODD},
      {7, 2, 2, CS7 | PARENB | CSTOPB},
      {8, 3, 0, CS8 | PARENB | PARODD | CMSPAR},
      {6, 4, 2, CS6 | PARENB | CMSPAR | CSTOPB},
      {5, 0, 0, CS5},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.byte_size) << " bits, parity " << int(c.parity)
                                    << ", stop bits " << int(c.stop_bits));
    LineSettings asked;
    asked.byte_size = c.byte_size;
    asked.parity = c.parity;
    asked.stop_bits = c.stop_bits;
    // Canonical mode, echo and CR-to-NL are set first so the checks below show that encoding
    // clears them.
    termios2 t{};
    t.c_lflag = ICANON | ECHO;
    t.c_iflag = ICRNL;
    ASSERT_TRUE(EncodeLineSettings(asked, t));
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB), c.cflag);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << "raw bytes";
    EXPECT_EQ(t.c_iflag & ICRNL, 0u);

    LineSettings back;
    // Zero, so a decode that skipped the byte size would fail the comparison.
    back.byte_size = 0;
    DecodeLineSettings(t, back);
    EXPECT_EQ(back.byte_size, c.byte_size);
    EXPECT_EQ(back.parity, c.parity);
    EXPECT_EQ(back.stop_bits, c.stop_bits);
  }
}

TEST(LineSettingsTest, FlowControlAndSpeed) {
  LineSettings s;
  // 256000 has no standard speed constant, so the encoder must fall back to BOTHER with the rate
  // in c_ospeed.
  s.baud_rate = 256000;
  s.out_xon_xoff = true;
  s.xon_char = 'Q';
  s.xoff_char = 'S';
  s.rts_control = 2;
  termios2 t{};
  ASSERT_TRUE(EncodeLineSettings(s, t));
  EXPECT_EQ(t.c_cflag & CBAUD, static_cast<tcflag_t>(BOTHER));
  EXPECT_EQ(t.c_ospeed, 256000u);
  EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
  // Outgoing XON/XOFF turns on IXON only; IXOFF, for incoming flow, stays off.
  EXPECT_NE(t.c_iflag & IXON, 0u);
  EXPECT_EQ(t.c_iflag & IXOFF, 0u);
  EXPECT_EQ(t.c_cc[VSTART], 'Q');
  EXPECT_EQ(t.c_cc[VSTOP], 'S');
}

TEST(LineSettingsTest, WhatTheAttributesCannotCarryIsRefusedUntouched) {
  struct Case {
    const char* name;
    void (*set)(LineSettings&);
  };
  const Case cases[] = {
      {"one and a half stop bits", [](LineSettings& s) { s.stop_bits = 1; }},
      {"4 bits", [](LineSettings& s) { s.byte_size = 4; }},
      {"DTR handshake", [](LineSettings& s) { s.dtr_control = 2; }},
      {"RTS toggle", [](LineSettings& s) { s.rts_control = 3; }},
      {"DSR flow", [](LineSettings& s) { s.out_dsr_flow = true; }},
      {"XON equal to XOFF", [](LineSettings& s) { s.xon_char = s.xoff_char; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineSettings s;
    c.set(s);
    termios2 t{};
    // A known cflag before the call: CS7 still there afterwards shows that a refusal writes
    // nothing.
    t.c_cflag = CS7;
    EXPECT_FALSE(EncodeLineSettings(s, t));
    EXPECT_EQ(t.c_cflag, static_cast<tcflag_t>(CS7));
  }
}

}  // namespace
