#include "modem/at.h"

#include <algorithm>

#include "platform/event_loop.h"
#include "serial/comm_port.h"
#include "serial/ir_link.h"
#include "serial/receive_buffer.h"
#include "serial/result_lines.h"
#include "store/settings.h"
#include "text/error.h"
#include "text/numeric.h"
#include "text/text.h"

namespace {

constexpr size_t kIrReplySize = 50000;
constexpr int32_t kIrLimitMs = 10000;
constexpr char kEndOfMessage = 26;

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
      return handle > 0;
    }
    if (CommPort && CommPort->DeviceName() != device_name_) CommPort.reset();
    if (!CommPort) {
      CommPort = std::make_unique<dwComm>();
      ir_handle_ = 0;
      CommPort->OpenComm(device_name_);
    }
    if (configure_port_) CommPort->DCB.SetModemLine(baud_, stop_bits_);
    CommPort->SetCommState();  // a port that refuses is not reported
    return true;
  } catch (const ObjectError&) {
    return false;
  }
}

int16_t clsAT::SendATCommand() {
  switch (Exchange(at_, terminator_, wait_for_, time_limit_).outcome) {
    case Outcome::kReply: return 0;
    case Outcome::kError: return -1;
    case Outcome::kTimeOut: break;
  }
  return -2;
}

clsAT::Exchanged clsAT::Exchange(const std::string& command, const std::string& terminator,
                                 const std::string& wait_for, int16_t limit_seconds) {
  Exchanged done{Outcome::kTimeOut, ""};
  const uint64_t unsolicited_before = unsolicited_.Seen();
  try {
    // A serial port that is closed (the link was lost) answers nothing; it
    // never falls through to the infrared link.
    if (device_name_ == "IR" && !CommPort) {
      done = ExchangeInfrared(command, terminator);
    } else if (CommPort) {
      done = ExchangeSerial(command, terminator, wait_for, limit_seconds);
    } else {
      RxBuffer.clear();
    }
  } catch (const ObjectError&) {
    done = {Outcome::kTimeOut, RxBuffer};
  }
  if (done.outcome == Outcome::kTimeOut) ++time_outs_;
  const bool heard = !done.reply.empty() || unsolicited_.Seen() != unsolicited_before;
  silent_in_a_row_ = done.outcome == Outcome::kTimeOut && !heard ? silent_in_a_row_ + 1 : 0;
  return done;
}

std::deque<std::string> clsAT::TakeUnsolicited() {
  if (CommPort) unsolicited_.TakeFromIdleText(RxBuffer);
  return unsolicited_.Take();
}

clsAT::Exchanged clsAT::ExchangeSerial(const std::string& command, const std::string& terminator,
                                       const std::string& wait_for, int16_t limit_seconds) {
  if (delay_ > 0) Pause();
  // Hand over what the port already holds, so it goes with the rest of the
  // old text and can neither satisfy nor fail this wait; its unsolicited
  // lines are kept.
  loop_.RunPending(0);
  SecondsTick = 0;
  unsolicited_.TakeFromIdleText(RxBuffer);
  unsolicited_.StartReply(command);
  CommPort->CommOutput(command);
  CommPort->CommOutput(terminator);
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
  } while (SecondsTick < limit_seconds);
  return {Outcome::kTimeOut, RxBuffer};
}

clsAT::Exchanged clsAT::ExchangeInfrared(const std::string& command, const std::string& terminator) {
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
  return {result == 1 ? Outcome::kReply : Outcome::kError, RxBuffer};
}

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
  } catch (const ObjectError&) {
    ok = false;
  }
  WriteStatus("Initialisation", ok ? "OK" : "Fail");
  return ok;
}

void clsAT::WriteStatus(const std::string& key, const std::string& value) {
  try {
    clsSettings().WriteValue(device_name_, key, value);
  } catch (const ObjectError&) {
    // A status key is recorded on the side; the action's outcome stands.
  }
}
