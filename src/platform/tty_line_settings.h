#pragma once
// The port record's line settings on a terminal device's attributes
// (termios2, so any speed the device takes can be asked for). This header
// brings the kernel's termios names: never include it beside <termios.h>.
#include <asm/termbits.h>

#include "platform/serial_device.h"

// Raw bytes on `t`: no line editing, no echo, no line-end translation, the
// receiver on, and a read returns what has come. None of it is in the port
// record, so a record the device refuses never leaves it cooked.
void MakeRaw(termios2& t);
// Raw mode plus the settings, on top of `t`. False, with `t` untouched, for
// what the attributes cannot carry: one and a half stop bits, a size outside
// 5-8, DTR handshake, RTS toggle, DSR flow or sensitivity, replacing error
// bytes, dropping NULs, equal XON and XOFF characters.
bool EncodeLineSettings(const LineSettings& settings, termios2& t);
// The members the attributes carry; the others keep their values.
void DecodeLineSettings(const termios2& t, LineSettings& settings);

// Puts the device into raw mode, keeping its line settings.
bool MakeTtyRaw(int fd);
// The device's attributes as they stand, and putting them back at once (a
// drain could wait for ever on a line that flow control holds).
bool ReadTtyAttributes(int fd, termios2& t);
bool RestoreTtyAttributes(int fd, const termios2& t);
// The device's attributes and, where it has them, its DTR and RTS lines.
bool ReadTtyLineSettings(int fd, LineSettings& settings);
// All or nothing: what the device does not take as asked (a speed, a
// character format) leaves it as it was. The DTR and RTS lines are set where
// the device has them (a pseudo-terminal has none).
bool ApplyTtyLineSettings(int fd, const LineSettings& settings);
