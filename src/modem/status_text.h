#pragma once
// The modem's answers to the readiness queries put in words: registration
// (27.007 +CREG <stat>), SIM state (+CPIN <code>), signal (+CSQ <rssi>) and
// the message memories (+CPMS?). Pure: text in, text out.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// "registered, home", "searching", ... for a +CREG <stat>.
std::string NetworkStateText(int stat);
// True for the states in which the modem can send: registered, home or roaming.
bool IsRegistered(int stat);
// <stat> of a "+CREG:" value ("0,5" or "0,5,\"00C3\",\"1A2B\""); the
// unsolicited form "5" also reads.
std::optional<int> RegistrationState(std::string_view value);

// "ready", "PIN needed", ... for a +CPIN <code>.
std::string SimStateText(std::string_view code);
// The SIM state that an error answer to AT+CPIN? tells ("not inserted" for
// +CME ERROR: 10); nothing for an error that tells nothing.
std::optional<std::string> SimErrorText(std::string_view error_line);

// "-73 dBm (4 of 5)" for an <rssi> of 0-31; nothing for 99 (not known) and
// values outside the scale.
std::optional<std::string> SignalText(int rssi);

// "Memory SM: 3 of 30" for each distinct memory of a "+CPMS:" value
// ("\"SM\",3,30,\"ME\",0,100,\"SM\",3,30"), in order; empty when it does not read.
std::vector<std::string> MemoryLines(std::string_view value);

// The text with every control character written as a visible escape
// ("\x1b"), so a reply cannot steer the terminal it is printed on.
std::string Printable(std::string_view text);
