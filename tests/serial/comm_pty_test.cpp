// The serial driver on a real pseudo-terminal: device names, exclusive
// opens, the port record on the terminal's settings, and output that must
// wait for the line.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "text/error.h"
#include "platform/program_folder.h"
#include "serial/comm.h"
#include "serial/device_path.h"
#include "serial/receive_buffer.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// Everything the master end can read within `limit`, until `size` bytes came.
std::string ReadMaster(int master, size_t size, std::chrono::milliseconds limit = 2000ms) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (got.size() < size && std::chrono::steady_clock::now() < end) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n > 0) got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

void WriteMaster(int master, std::string_view bytes) {
  ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Polls the driver until RxBuffer holds `size` bytes or 2 s are up.
void PollUntilReceived(dwComm& comm, size_t size) {
  const auto end = std::chrono::steady_clock::now() + 2s;
  while (RxBuffer.size() < size && std::chrono::steady_clock::now() < end) {
    comm.Poll();
    std::this_thread::sleep_for(1ms);
  }
}

// Sets a terminal the way a fresh one comes: lines edited, echoed, CR made LF.
void MakeCooked(int fd) {
  termios t{};
  ASSERT_EQ(::tcgetattr(fd, &t), 0);
  t.c_iflag |= ICRNL | IXON;
  t.c_oflag |= OPOST | ONLCR;
  t.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
  ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
}

uint32_t OpenError(dwComm& comm, const std::string& name) {
  try {
    comm.OpenComm(name);
  } catch (const ObjectError& e) {
    return e.Number();
  }
  return 0;
}

TEST(CommPtyTest, OutputHeldByXoffGoesOutWholeAndInOrderAfterXon) {
  PseudoTerminal pty;
  dwComm comm;
  comm.OpenComm("COM" + pty.slave_path());
  comm.DCB.SetfOutX(true);
  ASSERT_TRUE(comm.SetCommState());

  // XOFF stops our output; once the Z behind it is readable, the line
  // discipline has taken the XOFF.
  WriteMaster(pty.master(), "\x13Z");
  pollfd z{pty.slave(), POLLIN, 0};
  ASSERT_EQ(::poll(&z, 1, 2000), 1);
  std::string text;
  for (int i = 0; i < 3000; ++i) text += static_cast<char>('A' + i % 26);
  EXPECT_TRUE(comm.CommOutput(text));
  EXPECT_TRUE(comm.IoPending(1));
  EXPECT_EQ(comm.PendingOutput().size(), 1976u) << "one chunk of 1024 in flight";
  comm.Poll();
  EXPECT_EQ(ReadMaster(pty.master(), 1, 100ms), "");

  WriteMaster(pty.master(), "\x11");  // XON
  const auto end = std::chrono::steady_clock::now() + 2s;
  while ((comm.IoPending(1) || !comm.PendingOutput().empty()) && std::chrono::steady_clock::now() < end) {
    comm.Poll();
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(comm.PendingOutput(), "");
  EXPECT_EQ(ReadMaster(pty.master(), text.size()), text);
  RxBuffer.clear();
}

TEST(CommPtyTest, ReceivedBytesReachTheBuffer) {
  PseudoTerminal pty;
  dwComm comm;
  comm.OpenComm("COM" + pty.slave_path());
  RxBuffer.clear();
  WriteMaster(pty.master(), "\r\nOK\r\n");
  ASSERT_NE(comm.ReadyHandle(), nullptr);
  pollfd p{comm.ReadyHandle()->fd, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 2000), 1) << "the event loop sees data waiting";
  PollUntilReceived(comm, 6);
  EXPECT_EQ(RxBuffer, "\r\nOK\r\n");
  RxBuffer.clear();
}

// A fresh terminal is cooked; the driver takes raw bytes from the open on,
// also when the port record it is then given is refused.
TEST(CommPtyTest, ACookedTerminalGivesRawBytesThoughTheRecordIsRefused) {
  PseudoTerminal pty;
  MakeCooked(pty.slave());
  dwComm comm;
  comm.OpenComm("COM" + pty.slave_path());
  comm.DCB.SetStopBits(1);  // one and a half: a terminal cannot
  EXPECT_FALSE(comm.SetCommState());
  RxBuffer.clear();

  WriteMaster(pty.master(), "OK\r\n");
  EXPECT_EQ(ReadMaster(pty.master(), 1, 300ms), "") << "nothing echoed";
  PollUntilReceived(comm, 4);
  comm.Poll();  // a cooked terminal would give its second line now
  comm.Poll();
  EXPECT_EQ(RxBuffer, "OK\r\n");
  RxBuffer.clear();
}

TEST(CommPtyTest, APortInUseFailsLikeAMissingOneAndOnlyTerminalsOpen) {
  PseudoTerminal pty;
  ScopedTempDir dir;
  dir.WriteFile("notes.txt", "keep me");
  const std::string name = "COM" + pty.slave_path();

  dwComm first;
  first.OpenComm(name);
  dwComm second;
  EXPECT_EQ(OpenError(second, name), kCommOpenFailed);
  EXPECT_EQ(second.hCommDev(), nullptr);
  EXPECT_EQ(second.DeviceName(), name);
  first.CloseComm();
  EXPECT_EQ(OpenError(second, name), 0u) << "free again once closed";

  dwComm other;
  EXPECT_EQ(OpenError(other, "COM/dev/quorvex-no-such-port"), kCommOpenFailed);
  EXPECT_EQ(OpenError(other, "COM" + dir.Path("notes.txt")), kCommOpenFailed);
  EXPECT_EQ(dir.ReadFile("notes.txt"), "keep me");
}

TEST(CommPtyTest, DeviceNamesMapToPaths) {
  ScopedTempDir dir;
  dir.WriteFile("quorvex.ini", "[Ports]\r\nCOM7=/dev/ttyUSB3\r\nIR=/dev/pts/99\r\n");
  const ScopedProgramFolder folder(dir.path());
  EXPECT_EQ(SerialDevicePath("COM7"), "/dev/ttyUSB3");
  EXPECT_EQ(SerialDevicePath("COM3"), "/dev/ttyS2");
  EXPECT_EQ(SerialDevicePath("COM/dev/ttyACM0"), "/dev/ttyACM0");
  EXPECT_EQ(SerialDevicePath("COMir"), "");
  EXPECT_EQ(SerialDevicePath("COM0"), "");
  EXPECT_EQ(SerialDevicePath("ir"), "");
  EXPECT_EQ(InfraredDevicePath(), "/dev/pts/99");
  dir.WriteFile("quorvex.ini", "");
  EXPECT_EQ(InfraredDevicePath(), "/dev/ircomm0");
}

TEST(CommPtyTest, PortsSectionNameOpensThatPort) {
  PseudoTerminal pty;
  ScopedTempDir dir;
  dir.WriteFile("quorvex.ini", "[Ports]\r\nCOM12=" + pty.slave_path() + "\r\n");
  const ScopedProgramFolder folder(dir.path());
  dwComm comm;
  EXPECT_EQ(OpenError(comm, "COM12"), 0u);
  EXPECT_NE(comm.hCommDev(), nullptr);
}

struct SettingsCase {
  const char* name;
  std::function<void(dwDCB&)> set;
  bool accepted;
};

TEST(CommPtyTest, RecordRoundTripsThroughTheTerminalSettings) {
  const SettingsCase cases[] = {
      {"115200, two stop bits", [](dwDCB& d) { d.SetBaudRate(115200); d.SetStopBits(2); }, true},
      {"14400, a speed without its own constant", [](dwDCB& d) { d.SetBaudRate(14400); }, true},
      {"parity checking on", [](dwDCB& d) { d.SetfParity(1); }, true},
      {"RTS/CTS", [](dwDCB& d) { d.SetfOutxCtsFlow(1); d.SetfRtsControl(2); }, true},
      {"XON/XOFF with own characters", [](dwDCB& d) { d.SetfOutX(1); d.SetfInX(1); d.SetXonChar("A"); d.SetXoffChar("B"); }, true},
      {"one and a half stop bits", [](dwDCB& d) { d.SetBaudRate(57600); d.SetStopBits(1); }, false},
      {"stop bits 3", [](dwDCB& d) { d.SetStopBits(3); }, false},
      {"4 data bits", [](dwDCB& d) { d.SetByteSize(4); }, false},
      // A pseudo-terminal always carries 8 bits without parity.
      {"7 bits, odd parity", [](dwDCB& d) { d.SetByteSize(7); d.SetParity(1); }, false},
      {"mark parity", [](dwDCB& d) { d.SetParity(3); }, false},
      {"XON equal to XOFF", [](dwDCB& d) { d.SetXonChar("\x13"); }, false},
      {"DTR handshake", [](dwDCB& d) { d.SetfDtrControl(2); }, false},
      {"RTS toggle", [](dwDCB& d) { d.SetfRtsControl(3); }, false},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.name);
    PseudoTerminal pty;
    dwComm comm;
    comm.OpenComm("COM" + pty.slave_path());
    comm.DCB.SetBaudRate(19200);
    ASSERT_TRUE(comm.SetCommState());

    dwDCB asked = comm.DCB;
    c.set(asked);
    comm.DCB = asked;
    EXPECT_EQ(comm.SetCommState(), c.accepted);
    comm.DCB = dwDCB();
    ASSERT_TRUE(comm.GetCommState());
    const dwDCB& got = comm.DCB;
    if (!c.accepted) {
      EXPECT_EQ(got.BaudRate(), 19200) << "a refused record leaves the port as it was";
      EXPECT_EQ(got.StopBits(), 0);
      EXPECT_EQ(got.ByteSize(), 8);
      continue;
    }
    EXPECT_EQ(got.BaudRate(), asked.BaudRate());
    EXPECT_EQ(got.ByteSize(), asked.ByteSize());
    EXPECT_EQ(got.Parity(), asked.Parity());
    EXPECT_EQ(got.StopBits(), asked.StopBits());
    EXPECT_EQ(got.fParity(), asked.fParity());
    EXPECT_EQ(got.fOutxCtsFlow(), asked.fOutxCtsFlow());
    EXPECT_EQ(got.fRtsControl(), asked.fRtsControl());
    EXPECT_EQ(got.fOutX(), asked.fOutX());
    EXPECT_EQ(got.fInX(), asked.fInX());
    EXPECT_EQ(got.XonChar(), asked.XonChar());
    EXPECT_EQ(got.XoffChar(), asked.XoffChar());
  }
}

}  // namespace
