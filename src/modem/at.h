#pragma once
// clsAT: the modem controller of one command. It opens the link (serial
// port or infrared) and runs AT exchanges one at a time; the send, read and
// phonebook operations are built on SendATCommand. Every exchange goes
// through one call, Exchange: the command, its terminator, what to wait for
// and the time limit go in; the outcome and that call's reply come out.
// After a time-out the modem's state is unknown (it may still be busy with
// the command, or waiting for a PDU): the next exchange that starts a new
// command first brings it back to a known state, so a late reply is never
// taken for the reply to a later command.
// Unsolicited result codes never reach a reply: the exchange takes them out,
// with those that came between exchanges, and keeps them for
// TakeUnsolicited.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "modem/unsolicited.h"

class EventLoop;

class clsAT {
 public:
  explicit clsAT(EventLoop& loop);
  ~clsAT();  // empties CommPort (closing the port) and closes the IR link

  void SetTimeLimit(int16_t seconds) { time_limit_ = seconds; }
  void SetDelay(int16_t seconds) { delay_ = seconds; }
  void SetDeviceName(std::string name) { device_name_ = std::move(name); }
  void SetBaud(int32_t baud) { baud_ = baud; }
  void SetStopBits(const std::string& code);  // text converted to a byte
  void SetAT(std::string command) { at_ = std::move(command); }
  void SetWaitFor(std::string text) { wait_for_ = std::move(text); }
  void SetTerminator(std::string text) { terminator_ = std::move(text); }
  void SetPDUHex(std::string hex) { pdu_hex_ = std::move(hex); }
  void SetReaction(const std::string& reaction);  // stored in lower case
  void SetMemType(std::string mem) { mem_type_ = std::move(mem); }

  // Runs once, the first time the link opens, before any command of the
  // action (the SIM PIN); when it returns false the opening fails.
  void SetLinkCheck(std::function<bool(clsAT&)> check) { link_check_ = std::move(check); }
  // False when the link cannot be opened; stderr then says which device and
  // why.
  bool OpenComm();
  // The members' exchange: 0 the expected reply came, -1 ERROR, -2 time
  // limit or a fault of the link. The reply stays in RxBuffer.
  int16_t SendATCommand();
  // Why the last exchange failed, for a line on stderr: the command (or
  // "the message" for a PDU) and the modem's error line as it came
  // (AT+CPMS="XX" answered +CMS ERROR: 302), or the wait that ran out.
  std::string FailureReason() const;
  // True once a record of this command (a received message, a contact
  // batch) could not be written; stderr has said why.
  bool RecordsLost() const { return records_lost_; }
  bool InitPhone();

  // The unsolicited lines that came since the last call, oldest first: those
  // taken out of replies and those received since the last exchange (what
  // the port holds is received when the event loop lets events run).
  std::deque<std::string> TakeUnsolicited();
  // Exchanges in a row that ended without a byte from the modem, and the
  // time-outs so far: how the link's health shows.
  int SilentInARow() const { return silent_in_a_row_; }
  uint32_t TimeOuts() const { return time_outs_; }

  bool SendPDU();                                 // message submission
  // The <mr> of the last "+CMGS: <mr>" that SendPDU got, digits only; ""
  // when the last SendPDU failed or the reply named none.
  const std::string& SentReference() const { return sent_reference_; }
  bool ReadSMS(bool ReadAll);                     // retrieval and reactions
  // Phonebook copies; true when they did what was asked.
  bool ImportContact();                           // phonebook to file
  bool ExportContact(const std::string& FileName);  // file to phonebook

  enum class Outcome { kReply, kError, kTimeOut };
  struct Exchanged {
    Outcome outcome;
    std::string reply;  // what came for this call, line ends made CR LF
  };
  // One command that waits for "OK" and leaves the members above as they
  // were, so the readiness checks change nothing of the action around them.
  Exchanged Query(const std::string& command, int16_t limit_seconds);
  EventLoop& Loop() const { return loop_; }

 private:
  // One AT exchange. A fault of the link (a hang-up, a failed write or
  // read) counts as a time-out and ends it at once: nothing usable came.
  Exchanged Exchange(const std::string& command, const std::string& terminator,
                     const std::string& wait_for, int16_t limit_seconds);
  Exchanged ExchangeSerial(const std::string& command, const std::string& terminator,
                           const std::string& wait_for, int16_t limit_seconds);
  // Writes the command and waits for its reply; only text that came after
  // the write counts.
  Exchanged WriteAndWait(const std::string& command, const std::string& terminator,
                         const std::string& wait_for, int16_t limit_seconds);
  // ESC ends a PDU the modem may still be waiting for; then "AT" until an
  // OK, and whatever else comes is read off. False when the modem did not
  // come back: the command that needed it is not written.
  bool BringBack();
  void ReadOff(int quiet_ms);
  bool LinkLost();
  Exchanged ExchangeInfrared(const std::string& command, const std::string& terminator,
                             const std::string& wait_for);
  void Pause();
  bool SelectPhonebook();
  bool RunLinkCheck();
  std::string ReadSentReference();
  void WriteStatus(const std::string& key, const std::string& value);
  void ReportOpenFailure(int error) const;
  // Reports why an operation failed on stderr; false, for its return.
  static bool Failed(const std::string& why);
  // RxBuffer without the blanks that pad an infrared reply.
  static std::string ReplyText();

  EventLoop& loop_;
  int16_t time_limit_ = 10;
  int16_t delay_ = 0;
  std::string device_name_;
  int32_t baud_ = 0;
  uint8_t stop_bits_ = 0;
  std::string at_;
  std::string wait_for_ = "OK";
  std::string terminator_ = "\r";
  bool configure_port_ = false;
  std::string pdu_hex_;
  std::string sent_reference_;
  std::string reaction_ = "dump";
  std::string reaction_text_ = "dump";  // as given: a run template keeps its case
  std::string mem_type_ = "SM";
  int32_t ir_handle_ = 0;
  bool records_lost_ = false;
  // The last exchange, for FailureReason.
  std::string last_command_;
  Outcome last_outcome_ = Outcome::kReply;
  int16_t last_limit_ = 0;
  std::function<bool(clsAT&)> link_check_;
  bool state_unknown_ = false;  // an exchange timed out; not yet brought back
  bool link_lost_reported_ = false;
  UnsolicitedLines unsolicited_;
  int silent_in_a_row_ = 0;
  uint32_t time_outs_ = 0;
};
