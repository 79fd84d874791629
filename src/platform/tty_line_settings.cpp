// Uses the kernel's termios names only; see the header.
#include "platform/tty_line_settings.h"

#include <sys/ioctl.h>

#include <cstdlib>

namespace {

constexpr tcflag_t kFormatBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

bool GetAttributes(int fd, termios2& t) { return ::ioctl(fd, TCGETS2, &t) == 0; }
bool SetAttributes(int fd, const termios2& t) { return ::ioctl(fd, TCSETS2, &t) == 0; }

// A pseudo-terminal has no modem lines: those calls fail and are ignored.
bool GetModemLines(int fd, int& lines) { return ::ioctl(fd, TIOCMGET, &lines) == 0; }
void SetModemLine(int fd, int line, bool on) { ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line); }

bool Representable(const LineSettings& s) {
  if (s.baud_rate == 0) return false;
  if (s.byte_size < 5 || s.byte_size > 8) return false;
  if (s.parity > 4) return false;
  if (s.stop_bits != 0 && s.stop_bits != 2) return false;
  if (s.dtr_control < 0 || s.dtr_control > 1) return false;
  if (s.rts_control < 0 || s.rts_control > 2) return false;
  if (s.out_dsr_flow || s.dsr_sensitivity || s.replace_errors || s.drop_nul) return false;
  return s.xon_char != s.xoff_char;
}

tcflag_t SizeFlag(uint8_t byte_size) {
  switch (byte_size) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

// A device that cannot run at the asked speed picks its nearest one; more
// than 3% away is not that speed any more.
bool SpeedTaken(uint32_t asked, uint32_t got) {
  return std::llabs(static_cast<long long>(asked) - static_cast<long long>(got)) * 100 <=
         static_cast<long long>(asked) * 3;
}

}  // namespace

void MakeRaw(termios2& t) {
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY | IUCLC | IMAXBEL);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag |= CREAD | CLOCAL;
  // With the descriptor non-blocking, a read with nothing there says so
  // (EAGAIN) instead of returning 0 as if the line had hung up.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

bool EncodeLineSettings(const LineSettings& s, termios2& t) {
  if (!Representable(s)) return false;
  MakeRaw(t);
  t.c_iflag &= ~(IXON | IXOFF | INPCK | IGNPAR);
  if (s.parity_check) t.c_iflag |= INPCK;
  if (s.out_xon_xoff) t.c_iflag |= IXON;
  if (s.in_xon_xoff) t.c_iflag |= IXOFF;

  t.c_cflag &= ~(kFormatBits | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= SizeFlag(s.byte_size) | BOTHER | (BOTHER << IBSHIFT);
  if (s.parity != 0) t.c_cflag |= PARENB;
  if (s.parity == 1 || s.parity == 3) t.c_cflag |= PARODD;
  if (s.parity >= 3) t.c_cflag |= CMSPAR;
  if (s.stop_bits == 2) t.c_cflag |= CSTOPB;
  if (s.out_cts_flow || s.rts_control == 2) t.c_cflag |= CRTSCTS;
  t.c_ispeed = s.baud_rate;
  t.c_ospeed = s.baud_rate;
  t.c_cc[VSTART] = s.xon_char;
  t.c_cc[VSTOP] = s.xoff_char;
  return true;
}

void DecodeLineSettings(const termios2& t, LineSettings& s) {
  s.baud_rate = t.c_ospeed;
  switch (t.c_cflag & CSIZE) {
    case CS5: s.byte_size = 5; break;
    case CS6: s.byte_size = 6; break;
    case CS7: s.byte_size = 7; break;
    default: s.byte_size = 8; break;
  }
  if (!(t.c_cflag & PARENB)) s.parity = 0;
  else if (t.c_cflag & CMSPAR) s.parity = (t.c_cflag & PARODD) ? 3 : 4;
  else s.parity = (t.c_cflag & PARODD) ? 1 : 2;
  s.stop_bits = (t.c_cflag & CSTOPB) ? 2 : 0;
  s.parity_check = (t.c_iflag & INPCK) != 0;
  s.out_cts_flow = (t.c_cflag & CRTSCTS) != 0;
  s.out_xon_xoff = (t.c_iflag & IXON) != 0;
  s.in_xon_xoff = (t.c_iflag & IXOFF) != 0;
  s.xon_char = t.c_cc[VSTART];
  s.xoff_char = t.c_cc[VSTOP];
  // RTS handshake is the hardware flow; there is no DTR handshake here.
  if (t.c_cflag & CRTSCTS) s.rts_control = 2;
  else if (s.rts_control >= 2) s.rts_control = 1;
  if (s.dtr_control == 2) s.dtr_control = 1;
}

bool MakeTtyRaw(int fd) {
  termios2 t{};
  if (!GetAttributes(fd, t)) return false;
  MakeRaw(t);
  return SetAttributes(fd, t);
}

bool ReadTtyAttributes(int fd, termios2& t) { return GetAttributes(fd, t); }

bool RestoreTtyAttributes(int fd, const termios2& t) { return SetAttributes(fd, t); }

bool ReadTtyLineSettings(int fd, LineSettings& s) {
  termios2 t{};
  if (!GetAttributes(fd, t)) return false;
  DecodeLineSettings(t, s);
  int lines = 0;
  if (GetModemLines(fd, lines)) {
    s.dtr_control = (lines & TIOCM_DTR) ? 1 : 0;
    if (!(t.c_cflag & CRTSCTS)) s.rts_control = (lines & TIOCM_RTS) ? 1 : 0;
  }
  return true;
}

bool ApplyTtyLineSettings(int fd, const LineSettings& s) {
  termios2 before{};
  if (!GetAttributes(fd, before)) return false;
  termios2 t = before;
  if (!EncodeLineSettings(s, t) || !SetAttributes(fd, t)) return false;

  // The kernel takes what the device can do and quietly keeps the rest as
  // it was (a pseudo-terminal keeps 8 bits without parity): check.
  termios2 now{};
  if (!GetAttributes(fd, now) || !SpeedTaken(s.baud_rate, now.c_ospeed) ||
      (now.c_cflag & kFormatBits) != (t.c_cflag & kFormatBits)) {
    SetAttributes(fd, before);
    return false;
  }

  SetModemLine(fd, TIOCM_DTR, s.dtr_control == 1);
  if (s.rts_control != 2) SetModemLine(fd, TIOCM_RTS, s.rts_control == 1);
  return true;
}
