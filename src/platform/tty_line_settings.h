#pragma once
// The port record's line settings on a terminal device's attributes
// (termios2, so any speed the device takes can be asked for).
#include "platform/serial_device.h"

// Fills the members that the terminal attributes and modem lines carry.
bool ReadTtyLineSettings(int fd, LineSettings& settings);

// Raw mode plus the settings. Refused, with the device unchanged: one and a
// half stop bits, a size outside 5-8, DTR handshake, RTS toggle, DSR flow or
// sensitivity, replacing error bytes, dropping NULs, equal XON and XOFF
// characters, and a speed the device does not take. The DTR and RTS lines
// are set where the device has them (a pseudo-terminal has none).
bool ApplyTtyLineSettings(int fd, const LineSettings& settings);
