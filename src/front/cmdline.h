#pragma once
// clsCmdLine: the options of one command line, with their defaults, checks
// and help text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class clsCmdLine {
 public:
  static constexpr int32_t kDefaultPollSeconds = 60;

  clsCmdLine();  // reads the default port from the settings store

  void SetCmdLine(std::string cmdline) { cmdline_ = std::move(cmdline); }
  // Parses the command line into the fields. Raises ObjectError (type
  // mismatch) at a numeric option that does not convert; the options before
  // it have taken effect.
  void SplitLine();
  bool VerifyOK();
  static std::string HelpText();

  const std::string& ErrMsg() const { return err_msg_; }
  const std::string& DeviceName() const { return device_name_; }
  const std::string& MSISDN() const { return msisdn_; }
  const std::string& SMSText() const { return sms_text_; }
  const std::string& Action() const { return action_; }
  const std::string& Reaction() const { return reaction_; }
  const std::string& ReadSMSMem() const { return read_sms_mem_; }
  const std::string& FileName() const { return file_name_; }
  int32_t MsgFormat() const { return msg_format_; }
  // Seconds between two listings of a listen (/poll=); valid after VerifyOK.
  int32_t PollSeconds() const { return poll_seconds_; }
  int32_t BaudRate() const { return baud_rate_; }
  std::string StopBits() const { return std::to_string(stop_bits_); }
  std::string Delay();       // capped at 10
  bool ConsoleOutput();      // true again for help or reaction "console"
  bool HelpOutput() const { return help_output_; }

 private:
  void ApplyOption(const std::string& key, const std::string& value);
  void SetRecipients(const std::string& value);
  bool TakePoll();

  std::string cmdline_;
  std::string device_name_;
  std::string msisdn_;
  std::string sms_text_;
  std::string action_ = "sendlog";
  int32_t msg_format_ = 0;
  int32_t baud_rate_ = 0;
  uint8_t stop_bits_ = 0;
  int16_t delay_ = 0;
  std::string err_msg_;
  std::string reaction_ = "dump";
  std::string country_code_;
  bool console_output_ = true;
  bool help_output_ = false;
  std::string read_sms_mem_ = "SM";
  std::optional<std::string> poll_text_;  // as given
  int32_t poll_seconds_ = kDefaultPollSeconds;
  std::string file_name_;
};
