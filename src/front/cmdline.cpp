#include "front/cmdline.h"

#include <array>
#include <optional>
#include <charconv>

#include "console/console.h"
#include "modem/reactions.h"
#include "text/error.h"
#include "text/numeric.h"
#include "pdu/concatenation.h"
#include "pdu/message_format.h"
#include "pdu/number.h"
#include "store/file.h"
#include "store/settings.h"
#include "text/error.h"
#include "text/numeric.h"
#include "text/text.h"

namespace {

constexpr const char* kSource = "clsCmdLine";
constexpr int kLeastRetries = 0;
constexpr int kMostRetries = 5;

constexpr std::array<int32_t, 12> kInitBaudRates = {1200,  2400,  4800,   9600,   14400,  19200,
                                                    38400, 56000, 57600, 115200, 128000, 256000};

// A list file may come from Windows or from here: every line-end style
// separates entries, like the comma.
std::string ListFileToEntries(std::string content) {
  content = text::ReplaceAll(content, ",", ";");
  content = text::ReplaceAll(content, "\r\n", ";");
  content = text::ReplaceAll(content, "\n", ";");
  content = text::ReplaceAll(content, "\r", ";");
  content = text::ReplaceAll(content, "+", "");
  content = text::ReplaceAll(content, "\"", "");
  return content;
}

// The option's number, or ObjectError naming the option and what is wrong
// with its value.
int64_t OptionNumber(const std::string& key, const std::string& value, int64_t min, int64_t max) {
  try {
    return ConvertToInteger(value, min, max, kSource);
  } catch (const ObjectError& error) {
    const std::string why = error.Number() == kOverflow ? " is out of range" : " is not a number";
    throw ObjectError(error.Number(), kSource, "/" + key + value + why);
  }
}

// A whole number of parts, 1 to 255, in plain digits; 0 for anything else.
int32_t PartsValue(const std::string& text) {
  if (text.empty() || text.size() > 9) return 0;  // leading zeros allowed, no overflow
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
  }
  const int32_t value = std::stoi(text);
  return value >= 1 && value <= static_cast<int32_t>(pdu::kMostParts) ? value : 0;
}

// What up to `parts` messages carry of the text: the pieces the sender
// will cut, joined again, so the send log holds exactly what went out.
std::string CutToParts(const std::string& text, int32_t msg_format, int32_t parts) {
  if (parts <= 1) return CutToOneMessage(text, msg_format);
  std::string kept;
  for (const std::string& piece : pdu::SplitText(text, msg_format, static_cast<size_t>(parts))) kept += piece;
  return kept;
}

}  // namespace

clsCmdLine::clsCmdLine() {
  const std::string port = clsSettings().DefaultPort();
  if (port.empty())
    device_name_ = "COM1";
  else if (IsNumericText(port))
    device_name_ = "COM" + port;
  else
    device_name_ = port;
}

void clsCmdLine::SplitLine() {
  const std::vector<std::string> pieces = text::Split(cmdline_, " /");
  for (size_t i = 1; i < pieces.size(); ++i) {  // the first piece is the program
    const std::string& piece = pieces[i];
    if (piece.empty()) continue;
    const size_t eq = piece.find('=');
    if (eq == std::string::npos) {
      if (piece == "quiet") console_output_ = false;
      if (piece == "report") status_report_ = true;
      if (piece == "help" || piece == "?") help_output_ = true;
      if (piece == "queue") queue_output_ = true;
      continue;
    }
    ApplyOption(text::ToLowerAscii(piece.substr(0, eq + 1)), piece.substr(eq + 1));
  }
}

void clsCmdLine::ApplyOption(const std::string& key, const std::string& value) {
  if (key == "port=") {
    device_name_ = value == "IR" ? "IR" : "COM" + value;
    port_given_ = true;
  } else if (key == "baud=") {
    baud_rate_ = static_cast<int32_t>(OptionNumber(key, value, INT32_MIN, INT32_MAX));
  } else if (key == "stopbits=") {
    stop_bits_ = static_cast<uint8_t>(OptionNumber(key, value, 0, 255));
  } else if (key == "mobile=") {
    SetRecipients(value);
  } else if (key == "msg=") {
    sms_text_ = value;
    msg_format_ = ChooseMsgFormat(value);
  } else if (key == "action=") {
    action_ = value;
  } else if (key == "delay=") {
    delay_ = static_cast<int16_t>(OptionNumber(key, value, INT16_MIN, INT16_MAX));
  } else if (key == "newsms=") {
    reaction_ = value;
  } else if (key == "ccode=") {
    StoreCountryCode(value);
  } else if (key == "readmem=") {
    read_sms_mem_ = value;
  } else if (key == "file=") {
    file_name_ = value;
  } else if (key == "retries=") {
    retries_text_ = value;
  } else if (key == "parts=") {
    parts_text_ = value;
  } else if (key == "poll=") {
    poll_text_ = value;
  }
}

// Stored at once, as the default of every later command; a value that is no
// country code stores nothing and fails the check.
void clsCmdLine::StoreCountryCode(const std::string& value) {
  const std::optional<std::string> digits = pdu::CountryCodeDigits(value);
  if (!digits) {
    bad_country_code_ = true;
    return;
  }
  country_code_ = *digits;
  clsSettings settings;
  if (!settings.SetCountryCode(*digits)) {
    Console->ReportProblemOnce(settings.Problem());  // once a run, as every profile write
    setting_not_stored_ = true;
  }
}

void clsCmdLine::SetRecipients(const std::string& value) {
  msisdn_ = value;
  if (text::ContainsNoCase(value, ".txt")) {
    clsFile list;
    msisdn_ = ListFileToEntries(list.ReadFile(value));
    if (!list.Problem().empty()) Console->ReportProblem("no list of numbers: " + list.Problem());
  }
  if (IsNumericText(text::ReplaceAll(msisdn_, ";", ""))) return;

  std::string kept;
  for (const std::string& entry : text::Split(msisdn_, ";")) {
    if (!IsNumericText(entry) || text::Utf16Length(entry) <= 4) continue;
    if (!kept.empty()) kept += ';';
    kept += entry;
  }
  msisdn_ = kept;
}

bool clsCmdLine::VerifyOK() {
  err_msg_.clear();
  if (bad_country_code_) err_msg_ = "Invalid country code (1-3 digits)\n";
  if (action_ == "send" || action_ == "sendlog") {
    if (sms_text_.empty()) err_msg_ += "Text message is empty!\n";
    const std::string stored = parts_text_ ? std::string() : clsSettings().Parts();
    parts_ = parts_text_ ? PartsValue(*parts_text_) : stored.empty() ? 1 : PartsValue(stored);
    sms_text_ = CutToParts(sms_text_, msg_format_, parts_);
    if (msisdn_.empty()) err_msg_ += "The mobile number is missing!";
    if (parts_ == 0) {
      if (!err_msg_.empty() && err_msg_.back() != '\n') err_msg_ += '\n';
      err_msg_ += "Invalid parts (1-255)\n";
    }
    VerifyRetries();
  } else if (action_ == "init") {
    bool listed = false;
    for (int32_t rate : kInitBaudRates) listed = listed || rate == baud_rate_;
    if (!listed) err_msg_ += "Invalid baud rate (9600,19200,38400,57600,115200)\n";
    if (stop_bits_ > 2) err_msg_ += "Invalid stopbits (0-2)\n";
  } else if (action_ == "queue") {
    // /msg= names one row by its id.
    const bool id = !sms_text_.empty() && sms_text_.size() <= 18 &&
                    sms_text_.find_first_not_of("0123456789") == std::string::npos;
    if (!sms_text_.empty() && !id) err_msg_ += "Invalid message id (digits)\n";
  } else if (action_ == "read" || action_ == "readall") {
    // Refused before the link opens: an unknown reaction would read and
    // delete every message without showing or keeping it.
    if (!IsKnownReaction(reaction_)) err_msg_ += "Invalid reaction (dump, file, run <program>)\n";
  } else if (action_ == "listen") {
    if (!IsKnownReaction(reaction_)) err_msg_ += "Invalid reaction (dump, file, run <program>)\n";
    if (!TakePoll()) err_msg_ += "Invalid poll (10-3600)\n";
    // The infrared link is opened for each exchange: nothing can arrive on it.
    if (device_name_ == "IR") err_msg_ += "Invalid port for listen (a serial device)\n";
  }
  return err_msg_.empty();
}

// Any value that is not a whole number of 0 to 5 gets the message, a text
// included: a command that would try other than asked does not run.
void clsCmdLine::VerifyRetries() {
  if (!retries_text_) return;
  try {
    retries_ = static_cast<int>(ConvertToInteger(*retries_text_, kLeastRetries, kMostRetries, kSource));
    return;
  } catch (const ObjectError&) {
    retries_ = 0;
  }
  if (!err_msg_.empty() && !err_msg_.ends_with("\n")) err_msg_ += "\n";
  err_msg_ += "Invalid retries (0-5)\n";
}

// Whole seconds, 10 to 3600; absent means the default.
bool clsCmdLine::TakePoll() {
  if (!poll_text_) return true;
  const std::string value = text::Trim(*poll_text_);
  int32_t seconds = 0;
  const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  if (ec != std::errc() || ptr != value.data() + value.size() || seconds < 10 || seconds > 3600) return false;
  poll_seconds_ = seconds;
  return true;
}

std::string clsCmdLine::HelpText() {
  return std::string("Quorvex /port=(1-255)\n") +
         "[/baud=(9600,19200,38400,57600,115200)]\n"
         "[/stopbits=(0-2)]\n"
         "[/action=(init,send,sendlog,importphone,importsim,exportphone {/file=filename},"
         "exportsim {/file=filename},read,readall,about)]\n"
         "[/newsms=(dump,file,run $AppPath)]\n"
         "[/mobile=(No1;No2;No3...)] \n"
         "[/msg=(your text message)]\n"
         "[/readmem=(SM,ME)]\n"
         "[/delay=(1-10)]\n"
         "[/ccode=(xxx)]\n"
         "[/quiet]\n"
         "[/help Or /?]\n"
         "\n"
         "Visit " + kWebAddress + " for more information\n";
}

std::string clsCmdLine::Delay() {
  if (delay_ > 10) delay_ = 10;
  return std::to_string(delay_);
}

bool clsCmdLine::ConsoleOutput() {
  if (help_output_ || text::EqualsNoCase(reaction_, "console")) console_output_ = true;
  return console_output_;
}
