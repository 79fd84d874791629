// The port record: ranges, error objects, bit fields and creation values.
#include "serial/dcb.h"

#include <functional>

#include <gtest/gtest.h>

#include "text/error.h"
#include "serial/comm.h"

namespace {

// One setter check: set applies a single setter to a record, and error holds the exact description
// the thrown object must carry, or nullptr when the value must be accepted.
struct SetterCase {
  const char* name;
  std::function<void(dwDCB&)> set;
  const char* error;  // nullptr: accepted
};

// The baud cases show a set of allowed rates rather than a range: 110, 9600 and 256000 pass while
// 230400 and 9601, which lie between passing rates, are refused; the other setters have plain
// bounds, such as byte size 4 to 8.
TEST(DcbTest, RangedSettersAcceptTheirRangeAndRaiseOneErrorObjectOutsideIt) {
  const SetterCase cases[] = {
      {"baud 9600", [](dwDCB& d) { d.SetBaudRate(9600); }, nullptr},
      {"baud 110", [](dwDCB& d) { d.SetBaudRate(110); }, nullptr},
      {"baud 256000", [](dwDCB& d) { d.SetBaudRate(256000); }, nullptr},
      {"baud 230400", [](dwDCB& d) { d.SetBaudRate(230400); }, "Invalid baud rate"},
      {"baud 9601", [](dwDCB& d) { d.SetBaudRate(9601); }, "Invalid baud rate"},
      {"baud 0", [](dwDCB& d) { d.SetBaudRate(0); }, "Invalid baud rate"},
      {"size 3", [](dwDCB& d) { d.SetByteSize(3); }, "Invalid Byte size setting"},
      {"size 4", [](dwDCB& d) { d.SetByteSize(4); }, nullptr},
      {"size 8", [](dwDCB& d) { d.SetByteSize(8); }, nullptr},
      {"size 9", [](dwDCB& d) { d.SetByteSize(9); }, "Invalid Byte size setting"},
      {"parity 4", [](dwDCB& d) { d.SetParity(4); }, nullptr},
      {"parity 5", [](dwDCB& d) { d.SetParity(5); }, "Invalid Parity setting"},
      {"stop bits 4", [](dwDCB& d) { d.SetStopBits(4); }, nullptr},
      {"stop bits 5", [](dwDCB& d) { d.SetStopBits(5); }, "Invalid Stop bits"},
      {"stop bits -1", [](dwDCB& d) { d.SetStopBits(-1); }, "Invalid Stop bits"},
      {"dtr 2", [](dwDCB& d) { d.SetfDtrControl(2); }, nullptr},
      {"dtr 3", [](dwDCB& d) { d.SetfDtrControl(3); }, "Invalid fDtrControl setting"},
      {"rts 3", [](dwDCB& d) { d.SetfRtsControl(3); }, nullptr},
      {"rts 4", [](dwDCB& d) { d.SetfRtsControl(4); }, "Invalid fRtsControl setting"},
  };
  for (const SetterCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own record, and fresh is an untouched one to compare against, so one
    // case's change cannot leak into the next.
    dwDCB dcb;
    const dwDCB fresh;
    if (c.error == nullptr) {
      // continue skips the unchanged-record checks, which only apply to a refused value.
      EXPECT_NO_THROW(c.set(dcb));
      continue;
    }
    try {
      c.set(dcb);
      // Reached only when set did not throw; the record checks below still run for that case.
      ADD_FAILURE() << "accepted";
    } catch (const ObjectError& e) {
      // Every setter throws with the same number and source; only the description tells the cases
      // apart.
      EXPECT_EQ(e.Number(), 0x80047918u);
      EXPECT_EQ(e.Source(), "dwDCB");
      EXPECT_EQ(e.Description(), c.error);
    }
    // A rejected value leaves the record as it was.
    EXPECT_EQ(dcb.BaudRate(), fresh.BaudRate());
    EXPECT_EQ(dcb.ByteSize(), fresh.ByteSize());
    EXPECT_EQ(dcb.Parity(), fresh.Parity());
    EXPECT_EQ(dcb.StopBits(), fresh.StopBits());
    EXPECT_EQ(dcb.Flags(), fresh.Flags());
  }
}

TEST(DcbTest, FreshRecordHoldsTheCreationValues) {
  const dwDCB d;
  EXPECT_EQ(d.BaudRate(), 9600);
  EXPECT_EQ(d.ByteSize(), 8);
  EXPECT_EQ(d.Parity(), 0);
  EXPECT_EQ(d.StopBits(), 0);
  EXPECT_EQ(d.XonLim(), 4096);
  EXPECT_EQ(d.XoffLim(), 1024);
  EXPECT_EQ(d.XonChar(), "\x11");
  EXPECT_EQ(d.XoffChar(), "\x13");
  EXPECT_EQ(d.ErrorChar(), "~");
  EXPECT_EQ(d.EofChar(), "\r");
  EXPECT_EQ(d.EvtChar(), "\x1a");
  // DTR on (bit 4), TX continue (bit 7), RTS on (bit 12), abort on error (bit 14).
  EXPECT_EQ(d.Flags(), 0x10u | 0x80u | 0x1000u | 0x4000u);
  // The two-bit control fields are read out of Flags: DTR's field is bits 4 and 5, so the 0x10
  // above reads back as 1, and RTS's field starts at bit 12, so 0x1000 reads back as 1.
  EXPECT_EQ(d.fDtrControl(), 1);
  EXPECT_EQ(d.fRtsControl(), 1);
  EXPECT_TRUE(d.fAbortOnError());
  EXPECT_FALSE(d.fOutX());
}

TEST(DcbTest, FlagAndFieldSettersTouchOnlyTheirOwnBits) {
  dwDCB d;
  d.SetfOutX(true);
  d.SetfAbortOnError(true);
  const uint32_t before = d.Flags();
  d.SetfDtrControl(2);
  // Only the DTR field changes: 0x30 masks its two bits and value 2 writes 0x20, so the creation
  // 0x10 becomes 0x20 while the fOutX and fAbortOnError bits stay set.
  EXPECT_EQ(d.Flags(), (before & ~0x30u) | 0x20u);
  EXPECT_TRUE(d.fOutX());
  EXPECT_TRUE(d.fAbortOnError());
  d.SetfRtsControl(3);
  EXPECT_EQ(d.fRtsControl(), 3);
  EXPECT_EQ(d.fDtrControl(), 2);

  d.SetfParity(5);  // any non-zero value is true
  EXPECT_TRUE(d.fParity());
  // fParity is bit 1, 0x2, of Flags.
  EXPECT_EQ(d.Flags() & 0x2u, 0x2u);
  d.SetfParity(0);
  EXPECT_FALSE(d.fParity());
  // Clearing fParity leaves the neighbouring fOutX bit alone.
  EXPECT_TRUE(d.fOutX());
}

TEST(DcbTest, CharacterSettersKeepTheFirstCharacterAndRefuseAnEmptyText) {
  dwDCB d;
  d.SetErrorChar("~");
  EXPECT_EQ(d.ErrorChar(), "~");
  d.SetXonChar("AB");
  // A longer text keeps only its first character.
  EXPECT_EQ(d.XonChar(), "A");
  d.SetEofChar("\xc3\xa9x");  // é: one character, Latin-1 code 233
  EXPECT_EQ(d.EofChar(), "\xc3\xa9");
  // An empty text throws and leaves the XOFF character at its creation value.
  EXPECT_THROW(d.SetXoffChar(""), ObjectError);
  EXPECT_EQ(d.XoffChar(), "\x13");
}

TEST(DcbTest, MovingTheRecordNeedsAnOpenPort) {
  dwComm closed;
  dwDCB d;
  d.SetBaudRate(115200);
  // With a closed port both directions report false, and the record keeps 115200 rather than being
  // reset.
  EXPECT_FALSE(d.GetCommState(closed));
  EXPECT_FALSE(d.SetCommState(closed));
  EXPECT_EQ(d.BaudRate(), 115200);
  // The port's own record, read from the closed port, stays at its creation rate.
  EXPECT_FALSE(closed.DCB.GetCommState(closed));
  EXPECT_EQ(closed.DCB.BaudRate(), 9600);
}

}  // namespace
