#pragma once
// The operations that the front's actions call, in plain arguments. Each one
// but InitialiseModem runs after the link was opened, prints what the user
// sees, and returns true when it did what was asked (the exit status).
#include <cstdint>
#include <string>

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
};

bool InitialiseModem(clsAT& at, int32_t baud, const std::string& stop_bits);
bool SendRawCommand(clsAT& at, const std::string& command);
bool SendMessages(clsAT& at, const SendRequest& request);
// `reaction` as given (a run template keeps its case); `memories` such as "SM,ME".
bool ReadMessages(clsAT& at, const std::string& reaction, const std::string& memories, bool read_all);
bool CopyPhonebookToFile(clsAT& at, const std::string& mem_type);
bool CopyFileToPhonebook(clsAT& at, const std::string& mem_type, const std::string& file_name);
