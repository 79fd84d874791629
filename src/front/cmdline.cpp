#include "front/cmdline.h"

#include <array>
#include <charconv>

#include "console/console.h"
#include "text/numeric.h"
#include "pdu/message_format.h"
#include "store/file.h"
#include "store/settings.h"
#include "text/text.h"

namespace {

constexpr const char* kSource = "clsCmdLine";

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
      if (piece == "help" || piece == "?") help_output_ = true;
      continue;
    }
    ApplyOption(text::ToLowerAscii(piece.substr(0, eq + 1)), piece.substr(eq + 1));
  }
}

void clsCmdLine::ApplyOption(const std::string& key, const std::string& value) {
  if (key == "port=") {
    device_name_ = value == "IR" ? "IR" : "COM" + value;
  } else if (key == "baud=") {
    baud_rate_ = static_cast<int32_t>(ConvertToInteger(value, INT32_MIN, INT32_MAX, kSource));
  } else if (key == "stopbits=") {
    stop_bits_ = static_cast<uint8_t>(ConvertToInteger(value, 0, 255, kSource));
  } else if (key == "mobile=") {
    SetRecipients(value);
  } else if (key == "msg=") {
    sms_text_ = value;
    msg_format_ = ChooseMsgFormat(value);
  } else if (key == "action=") {
    action_ = value;
  } else if (key == "delay=") {
    delay_ = static_cast<int16_t>(ConvertToInteger(value, INT16_MIN, INT16_MAX, kSource));
  } else if (key == "newsms=") {
    reaction_ = value;
  } else if (key == "ccode=") {
    country_code_ = value;
    clsSettings().SetCountryCode(value);
  } else if (key == "readmem=") {
    read_sms_mem_ = value;
  } else if (key == "file=") {
    file_name_ = value;
  } else if (key == "poll=") {
    poll_text_ = value;
  }
}

void clsCmdLine::SetRecipients(const std::string& value) {
  msisdn_ = value;
  if (text::ContainsNoCase(value, ".txt")) msisdn_ = ListFileToEntries(clsFile().ReadFile(value));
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
  if (action_ == "send" || action_ == "sendlog") {
    if (sms_text_.empty()) err_msg_ = "Text message is empty!\n";
    sms_text_ = CutToOneMessage(sms_text_, msg_format_);
    if (msisdn_.empty()) err_msg_ += "The mobile number is missing!";
  } else if (action_ == "init") {
    bool listed = false;
    for (int32_t rate : kInitBaudRates) listed = listed || rate == baud_rate_;
    if (!listed) err_msg_ = "Invalid baud rate (9600,19200,38400,57600,115200)\n";
    if (stop_bits_ > 2) err_msg_ += "Invalid stopbits (0-2)\n";
  } else if (action_ == "listen") {
    if (!TakePoll()) err_msg_ = "Invalid poll (10-3600)\n";
    // The infrared link is opened for each exchange: nothing can arrive on it.
    if (device_name_ == "IR") err_msg_ += "Invalid port for listen (a serial device)\n";
  }
  return err_msg_.empty();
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
  if (help_output_ || reaction_ == "console") console_output_ = true;
  return console_output_;
}
