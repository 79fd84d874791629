#pragma once
// The operations that the front's actions call, in plain arguments. Each one
// but InitialiseModem runs after the link was opened, prints what the user
// sees, and returns true when it did what was asked (the exit status).
#include <cstdint>
#include <string>
#include <vector>

class clsAT;

// One text to a list of numbers.
struct SendRequest {
  std::string numbers;      // separated by ";"; items of 3 characters or fewer are skipped
  std::string text;         // already cut to what goes out (up to `parts` messages)
  int32_t format = 0;       // kFormatGsm7 or kFormatUcs2
  std::string device_name;  // for the send log
  bool keep_log = false;    // a record per number in the send log
  int32_t parts = 1;        // above 1, a text longer than one message goes as that many parts at most
  bool status_report = false;  // TP-SRR: each message asks for a status report
  int retries = 0;          // more tries of a number after a passing error (0-5)
  int wait_network_seconds = 0;  // registration awaited before the first number; 0 none
};

bool InitialiseModem(clsAT& at, int32_t baud, const std::string& stop_bits);
bool SendRawCommand(clsAT& at, const std::string& command);
// How one number of a send went: sent when every part was taken; the
// references the modem gave the parts taken, in order.
struct NumberOutcome {
  std::string number;
  bool sent = false;
  std::vector<int> references;
};
// With `outcomes`, one entry per number tried, in the request's order
// (items that are no numbers are not tried).
bool SendMessages(clsAT& at, const SendRequest& request, std::vector<NumberOutcome>* outcomes = nullptr);
// `reaction` as given (a run template keeps its case); `memories` such as "SM,ME".
bool ReadMessages(clsAT& at, const std::string& reaction, const std::string& memories, bool read_all);
bool CopyPhonebookToFile(clsAT& at, const std::string& mem_type);
bool CopyFileToPhonebook(clsAT& at, const std::string& mem_type, const std::string& file_name);
// One line per query: what the modem is and how it stands. True when the
// modem answered any query.
bool ShowModemStatus(clsAT& at);
// Unlocks a SIM that asks for its PIN: AT+CPIN? first; on "SIM PIN" the PIN
// goes once (never again: three wrong PINs lock the SIM) and READY is awaited
// up to 20 s. `source` names where the PIN came from, for the stderr lines;
// the PIN itself is never printed.
enum class SimUnlock {
  kReady,     // no PIN was due; nothing was sent
  kUnlocked,  // the PIN went and the SIM is ready
  kRefused,   // the PIN went and the SIM refused it (or said nothing): a try is used up
  kLocked,    // the SIM stays locked for another reason (PUK, never ready)
};
SimUnlock UnlockSim(clsAT& at, const std::string& pin, const std::string& source);
