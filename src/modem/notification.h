#pragma once
// The notifications that name a newly stored message ("+CMTI") or status
// report ("+CDSI"), read from an unsolicited line.
#include <optional>
#include <string>
#include <string_view>

struct Notification {
  enum class Kind { kMessage, kReport };
  Kind kind = Kind::kMessage;
  std::string memory;  // "SM", "ME", "SR", ... in capitals
  int index = 0;
};

// `+CMTI: "SM",3` or `+CDSI: "SR",12` (quotes and blanks optional); nothing
// for any other line or one whose index is not a number.
std::optional<Notification> ParseNotification(std::string_view line);

// AT+CNMI=2,1,0,2,0: each message and status report that is stored is named
// at once by such a line, held back while a command is out.
constexpr const char* kNotifyCommand = "AT+CNMI=2,1,0,2,0";
