#include "modem/at.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "console/console.h"
#include "platform/event_loop.h"
#include "platform/file_io.h"
#include "serial/comm_port.h"
#include "serial/device_path.h"
#include "serial/ir_link.h"
#include "serial/receive_buffer.h"
#include "serial/result_lines.h"
#include "store/settings.h"
#include "text/error.h"
#include "text/modem_errors.h"
#include "text/numeric.h"
#include "text/text.h"

namespace {

constexpr size_t kIrReplySize = 50000;
constexpr int32_t kIrLimitMs = 10000;
constexpr char kEndOfMessage = 26;
constexpr char kEscape = 27;
// Bringing the modem back after a time-out: "AT" this many times, each
// waiting this long for its OK; then the line must be quiet this long.
constexpr int kBringBackTries = 15;
constexpr int16_t kBringBackSeconds = 2;
constexpr int kQuietMs = 300;
constexpr int kMostReadOffMs = 3000;

// The lines of read-off text that answered an earlier command: results and
// information ("+CMGS: 4", "+CMS ERROR: 500"), joined for one report line.
// New-message indications come unasked and answer nothing.
std::string TellingLines(const std::string& text) {
  std::string told;
  for (const std::string& line : text::Split(text, "\r\n")) {
    if (!line.starts_with("+") || line.starts_with("+CMTI:") || line.starts_with("+CDSI:")) continue;
    if (!told.empty()) told += "; ";
    told += line;
  }
  return told;
}

}  // namespace

clsAT::clsAT(EventLoop& loop) : loop_(loop) {}

clsAT::~clsAT() {
  try {
    CommPort.reset();
    if (ir_handle_ > 0) CloseIR(ir_handle_);
  } catch (const ObjectError&) {
    // Closing is all that is left to do; a port that refuses stays closed.
  }
}

void clsAT::SetStopBits(const std::string& code) {
  stop_bits_ = static_cast<uint8_t>(ConvertToInteger(code, 0, 255, "clsAT"));
}

void clsAT::SetReaction(const std::string& reaction) {
  reaction_ = text::ToLowerAscii(reaction);
  reaction_text_ = reaction;
}

bool clsAT::OpenComm() {
  try {
    if (device_name_ == "IR") {
      const int32_t handle = OpenIR();
      if (handle > 0) CloseIR(handle);
      ir_handle_ = 0;
      if (handle <= 0) ReportOpenFailure(OpenIRError());
      return handle > 0 && RunLinkCheck();
    }
    if (CommPort && CommPort->DeviceName() != device_name_) CommPort.reset();
    if (!CommPort) {
      CommPort = std::make_unique<dwComm>();
      ir_handle_ = 0;
      CommPort->OpenComm(device_name_);
    }
    if (configure_port_) CommPort->DCB.SetModemLine(baud_, stop_bits_);
    CommPort->SetCommState();  // a port that refuses is not reported
  } catch (const ObjectError&) {
    ReportOpenFailure(CommPort ? CommPort->OpenError() : 0);
    CommPort.reset();  // no half-open port stays behind for the next exchange
    return false;
  }
  return RunLinkCheck();
}

bool clsAT::RunLinkCheck() {
  if (!link_check_) return true;
  const auto check = std::exchange(link_check_, nullptr);
  return check(*this);
}

void clsAT::ReportOpenFailure(int error) const {
  std::string device;
  if (device_name_ == "IR") {
    device = "the infrared link " + InfraredDevicePath();
  } else {
    const std::string path = SerialDevicePath(device_name_);
    if (path.empty()) {
      Console->ReportProblem("cannot open port " + device_name_ +
                             ": no such port (a number from 1 to 255 or a device path)");
      return;
    }
    device = ("COM" + path == device_name_) ? path : device_name_ + " (" + path + ")";
  }
  std::string why = error == 0 ? "the device cannot be used" : platform::ErrorText(error);
  if (error == ENOTTY) why = "not a serial device";
  if (error == EBUSY) why += ": in use by another program";
  Console->ReportProblem("cannot open " + device + ": " + why);
}

int16_t clsAT::SendATCommand() {
  switch (Exchange(at_, terminator_, wait_for_, time_limit_).outcome) {
    case Outcome::kReply: return 0;
    case Outcome::kError: return -1;
    case Outcome::kTimeOut: break;
  }
  return -2;
}

clsAT::Exchanged clsAT::Query(const std::string& command, int16_t limit_seconds) {
  return Exchange(command, "\r", "OK", limit_seconds);
}

clsAT::Exchanged clsAT::Exchange(const std::string& command, const std::string& terminator,
                                 const std::string& wait_for, int16_t limit_seconds) {
  last_command_ = terminator.find(kEndOfMessage) != std::string::npos ? "the message" : command;
  last_limit_ = limit_seconds;
  Exchanged exchanged{Outcome::kTimeOut, {}};
  const uint64_t unsolicited_before = unsolicited_.Seen();
  try {
    if (device_name_ == "IR" && !CommPort) {
      exchanged = ExchangeInfrared(command, terminator, wait_for);
    } else if (!CommPort) {
      // A serial port that is closed (the link was lost) answers nothing; it
      // never falls through to the infrared link.
      RxBuffer.clear();
    } else {
      // A PDU continues the AT+CMGS before it, whatever became of that: the
      // modem may be waiting for it, so it is not brought back in between.
      const bool continues = (command + terminator).find(kEndOfMessage) != std::string::npos;
      if (state_unknown_ && !continues && !BringBack()) {
        exchanged = {Outcome::kTimeOut, RxBuffer};
      } else {
        exchanged = ExchangeSerial(command, terminator, wait_for, limit_seconds);
        if (exchanged.outcome == Outcome::kTimeOut) state_unknown_ = true;
      }
    }
  } catch (const ObjectError&) {
    state_unknown_ = true;
    exchanged = {Outcome::kTimeOut, RxBuffer};
  }
  if (exchanged.outcome == Outcome::kTimeOut) ++time_outs_;
  const bool heard = !exchanged.reply.empty() || unsolicited_.Seen() != unsolicited_before;
  silent_in_a_row_ = exchanged.outcome == Outcome::kTimeOut && !heard ? silent_in_a_row_ + 1 : 0;
  last_outcome_ = exchanged.outcome;
  return exchanged;
}

std::string clsAT::FailureReason() const {
  if (CommPort && CommPort->LinkLost()) return last_command_ + ": " + CommPort->LinkFault();
  if (last_outcome_ == Outcome::kTimeOut)
    return last_command_ + ": no reply within " + std::to_string(last_limit_) + " s";
  for (const std::string& line : text::Split(RxBuffer, "\r\n")) {
    const std::string trimmed = text::Trim(line, " \t");
    if (!IsErrorResultLine(trimmed)) continue;
    const std::string_view meaning = text::ErrorLineMeaning(trimmed);
    return last_command_ + " answered " + trimmed + (meaning.empty() ? "" : " (" + std::string(meaning) + ")");
  }
  return last_command_ + " failed";

}

std::deque<std::string> clsAT::TakeUnsolicited() {
  if (CommPort) unsolicited_.TakeFromIdleText(RxBuffer);
  return unsolicited_.Take();
}

clsAT::Exchanged clsAT::ExchangeSerial(const std::string& command, const std::string& terminator,
                                       const std::string& wait_for, int16_t limit_seconds) {
  if (delay_ > 0) Pause();
  return WriteAndWait(command, terminator, wait_for, limit_seconds);
}

clsAT::Exchanged clsAT::WriteAndWait(const std::string& command, const std::string& terminator,
                                     const std::string& wait_for, int16_t limit_seconds) {
  // What the port holds now came before the command was written: it goes
  // with the rest of the old text and can neither satisfy nor fail this wait.
  CommPort->ReadWaiting();
  SecondsTick = 0;
  // The old text's unsolicited lines are kept; the rest is dropped.
  unsolicited_.TakeFromIdleText(RxBuffer);
  unsolicited_.StartReply(command);
  if (LinkLost() || !CommPort->CommOutput(command) || !CommPort->CommOutput(terminator) || LinkLost())
    return {Outcome::kTimeOut, RxBuffer};
  ReplyScanner scanner(wait_for);
  do {
    loop_.RunPending();
    // A line taken out moves the text under the scanner: it looks again.
    if (unsolicited_.TakeFromReply(RxBuffer)) scanner = ReplyScanner(wait_for);
    switch (scanner.Scan(RxBuffer)) {
      case ReplyScanner::Found::kReply: return {Outcome::kReply, RxBuffer};
      case ReplyScanner::Found::kError: return {Outcome::kError, RxBuffer};
      case ReplyScanner::Found::kNothing: break;
    }
    if (LinkLost()) break;  // nothing more will come
  } while (SecondsTick < limit_seconds);
  return {Outcome::kTimeOut, RxBuffer};
}

bool clsAT::BringBack() {
  std::string read_off;
  auto keep_what_came = [&] {
    CommPort->ReadWaiting();
    read_off += RxBuffer;
    RxBuffer.clear();
  };
  keep_what_came();
  bool back = false;
  if (CommPort->CommOutput(std::string(1, kEscape))) {
    for (int i = 0; i < kBringBackTries && !back && !LinkLost(); ++i) {
      keep_what_came();
      back = WriteAndWait("AT", "\r", "OK", kBringBackSeconds).outcome == Outcome::kReply;
    }
  }
  if (back) ReadOff(kQuietMs);
  read_off += RxBuffer;
  RxBuffer.clear();

  if (const std::string told = TellingLines(read_off); !told.empty())
    Console->ReportProblem(device_name_ + ": a reply came after its time limit and was not counted: " + told);
  if (!back && !LinkLost())
    Console->ReportProblem(device_name_ + ": the modem did not answer AT after a time-out; the next command is not sent");
  state_unknown_ = !back;
  return back;
}

// Takes in what comes until the line has been quiet for `quiet_ms`.
void clsAT::ReadOff(int quiet_ms) {
  const Clock& clock = loop_.clock();
  int64_t quiet_since = clock.NowMs();
  const int64_t give_up = quiet_since + kMostReadOffMs;
  size_t seen = RxBuffer.size();
  for (int64_t now = quiet_since; now - quiet_since < quiet_ms && now < give_up && !LinkLost();
       now = clock.NowMs()) {
    loop_.RunPending(static_cast<int>(quiet_ms - (now - quiet_since)));
    if (RxBuffer.size() != seen) {
      seen = RxBuffer.size();
      quiet_since = clock.NowMs();
    }
  }
}

// Says once per port what broke the link.
bool clsAT::LinkLost() {
  if (!CommPort || !CommPort->LinkLost()) return false;
  if (!link_lost_reported_) {
    link_lost_reported_ = true;
    Console->ReportProblem(device_name_ + ": " + CommPort->LinkFault() + "; its exchanges end at once");
  }
  return true;
}

clsAT::Exchanged clsAT::ExchangeInfrared(const std::string& command, const std::string& terminator,
                                         const std::string& wait_for) {
  if (ir_handle_ == 0) ir_handle_ = OpenIR();
  std::string written = command + terminator;
  const auto length = static_cast<int32_t>(written.size());
  // The end-of-message code closes the link after the write; the next
  // exchange opens a new one.
  const bool ends_message = written.find(kEndOfMessage) != std::string::npos;
  written += '\0';
  RxBuffer.assign(kIrReplySize, ' ');
  const int32_t result = SendIR(written, RxBuffer, kIrLimitMs, length, ir_handle_);
  if (ends_message && ir_handle_ > 0) {
    CloseIR(ir_handle_);
    ir_handle_ = 0;
  }
  if (result != 1) return {Outcome::kError, RxBuffer};
  // The reply ended well, but it must still hold what this exchange waits
  // for, as on a serial port: a bare OK after a PDU confirms nothing.
  return {ReplyScanner(wait_for).Scan(RxBuffer) == ReplyScanner::Found::kReply ? Outcome::kReply
                                                                             : Outcome::kError,
          RxBuffer};
}

std::string clsAT::ReplyText() { return RxBuffer.substr(0, RxBuffer.find_last_not_of(' ') + 1); }

// Waits on the monotonic clock, so midnight cannot stretch the pause.
void clsAT::Pause() {
  const Clock& clock = loop_.clock();
  const int64_t mark = (clock.NowMs() + 500) / 1000 * 1000;
  const int64_t end = mark + int64_t{delay_} * 1000;
  for (int64_t now = clock.NowMs(); now <= end; now = clock.NowMs())
    loop_.RunPending(static_cast<int>(std::min<int64_t>(end - now + 1, 1000)));
}

bool clsAT::InitPhone() {
  bool ok = false;
  try {
    if (!CommPort) {
      configure_port_ = true;
      if (!OpenComm()) {
        WriteStatus("Initialisation", "Fail");
        return false;
      }
    }
    wait_for_ = "OK";
    terminator_ = "\r";
    at_ = "ATZ";
    int16_t result = SendATCommand();
    if (result == 0) {
      at_ = "ATE0";
      result = SendATCommand();
    }
    if (result == 0) {
      at_ = "AT+CMGF=0";
      result = SendATCommand();
    }
    ok = result == 0;
    if (!ok) Console->ReportProblem("the modem was not initialised: " + FailureReason());
  } catch (const ObjectError&) {
    ok = false;
  }
  WriteStatus("Initialisation", ok ? "OK" : "Fail");
  return ok;
}

// A status key is recorded on the side: a failure is told once a run, and
// the action's outcome stands.
void clsAT::WriteStatus(const std::string& key, const std::string& value) {
  try {
    clsSettings settings;
    if (!settings.WriteValue(device_name_, key, value)) Console->ReportProblemOnce(settings.Problem());
  } catch (const ObjectError&) {
  }
}
