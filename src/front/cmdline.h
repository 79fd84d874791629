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
  // mismatch, overflow) at a numeric option that does not convert, its
  // description naming the option ("/baud=fast is not a number"); the
  // options before it have taken effect. /ccode= is stored at once; a list
  // file that cannot be read and a country code that cannot be stored are
  // reported on stderr.
  void SplitLine();
  // The checks of the action's options, and of /ccode= for every action.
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
  int Retries() const { return retries_; }  // of send and sendlog; 0-5 once VerifyOK passed
  std::string StopBits() const { return std::to_string(stop_bits_); }
  std::string Delay();       // capped at 10
  bool ConsoleOutput();      // true again for help or reaction "console"
  bool HelpOutput() const { return help_output_; }
  // Switch /queue: send and sendlog put the message into the shared queue.
  bool QueueOutput() const { return queue_output_; }
  // /port= was on the command line (not the stored default).
  bool PortGiven() const { return port_given_; }
  // True when /ccode= was valid but could not be stored.
  bool SettingNotStored() const { return setting_not_stored_; }
  // How many parts a long text may go out as: /parts=, else the stored
  // default, else 1; checked by VerifyOK for send and sendlog.
  int32_t Parts() const { return parts_; }
  // The switch /report: each message sent asks for a status report.
  bool StatusReport() const { return status_report_; }

 private:
  void ApplyOption(const std::string& key, const std::string& value);
  void SetRecipients(const std::string& value);
  void StoreCountryCode(const std::string& value);
  void VerifyRetries();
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
  bool bad_country_code_ = false;
  bool setting_not_stored_ = false;
  bool console_output_ = true;
  bool help_output_ = false;
  bool queue_output_ = false;
  bool port_given_ = false;
  std::string read_sms_mem_ = "SM";
  std::optional<std::string> poll_text_;  // as given
  int32_t poll_seconds_ = kDefaultPollSeconds;
  std::string file_name_;
  std::optional<std::string> retries_text_;  // as given; VerifyOK converts it
  int retries_ = 0;
  std::optional<std::string> parts_text_;  // as given after /parts=
  int32_t parts_ = 1;
  bool status_report_ = false;
};
