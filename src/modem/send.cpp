// Message submission: SendPDU and the send and sendlog actions. A text
// longer than one message may go as several concatenated parts.
#include <charconv>
#include <ctime>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "modem/at.h"
#include "modem/country_code.h"
#include "modem/network_wait.h"
#include "modem/operations.h"
#include "modem/retry.h"
#include "pdu/concatenation.h"
#include "pdu/message_format.h"
#include "pdu/pdu.h"
#include "platform/event_loop.h"
#include "serial/comm_port.h"
#include "serial/receive_buffer.h"
#include "store/csv_record.h"
#include "store/dates.h"
#include "store/file.h"
#include "store/settings.h"
#include "text/error.h"
#include "text/text.h"

namespace {

constexpr int16_t kPromptSeconds = 8;
constexpr int16_t kConfirmSeconds = 15;
constexpr size_t kShortestNumber = 4;  // shorter list items are skipped
constexpr const char* kReferenceKey = "MsgRef";
constexpr int kReferences = 256;

// The concatenation reference for the device's next long message: MsgRef
// in its section (absent or not a number 0-255 counts as 0), with the value
// after it stored at once, so a run that breaks off never hands the same
// reference out twice. A profile that cannot be written only repeats one.
uint8_t TakeConcatenationReference(const std::string& device) {
  clsSettings settings;
  const std::string stored = text::Trim(settings.ReadValue(device, kReferenceKey));
  int value = 0;
  if (!stored.empty() && stored.size() <= 3 && stored.find_first_not_of("0123456789") == std::string::npos) {
    value = std::stoi(stored);
    if (value >= kReferences) value = 0;
  }
  (void)settings.WriteValue(device, kReferenceKey, std::to_string((value + 1) % kReferences));
  return static_cast<uint8_t>(value);
}

// The SMS-SUBMIT PDUs of the request's text for the number in `record`.
pdu::SubmitParts PartsFor(const PDU& record, const SendRequest& request) {
  const bool several = request.parts > 1 && !FitsOneMessage(request.text, request.format);
  const uint8_t reference = several ? TakeConcatenationReference(request.device_name) : 0;
  return pdu::EncodeSubmitParts(record, request.text, several ? static_cast<size_t>(request.parts) : 1,
                                reference, request.status_report);
}

}  // namespace

bool clsAT::SendPDU() {
  sent_reference_.clear();
  try {
    // The octet count leaves out the service-centre field in front.
    const long octets = static_cast<long>(pdu_hex_.size() / 2) - 1;
    wait_for_ = ">";
    at_ = "AT+CMGS=" + std::to_string(octets);
    terminator_ = "\r";
    time_limit_ = kPromptSeconds;
    // A prompt that never came is no reason to hold the PDU back: the modem
    // may take it all the same, and the confirmation decides.
    if (SendATCommand() == -1) {
      WriteStatus("OutStatus", "Error");
      return false;
    }

    wait_for_ = "+CMGS:";
    at_ = pdu_hex_;
    terminator_ = "\x1a";
    time_limit_ = kConfirmSeconds;
    switch (SendATCommand()) {
      case 0:
        sent_reference_ = ReadSentReference();
        WriteStatus("OutStatus", "OK");
        return true;
      case -2:
        WriteStatus("OutStatus", "TimeOut");
        return false;
      default: {
        const std::string reply = ReplyText();
        const size_t cms = text::FindNoCase(reply, "+CMS");
        WriteStatus("OutStatus", "Buffer: " + (cms == std::string::npos ? reply : reply.substr(cms)));
        return false;
      }
    }
  } catch (const ObjectError&) {
    WriteStatus("OutStatus", "Error");
    return false;
  }
}

// The wait ends where "+CMGS:" stands, so the rest of its line may still be
// on its way: it is given until the line ends or the confirmation's time
// runs out. Some modems add ",<ackpdu>" after the reference.
std::string clsAT::ReadSentReference() {
  constexpr std::string_view kConfirmation = "+CMGS:";
  for (;;) {
    const size_t start = RxBuffer.find(kConfirmation);
    if (start == std::string::npos) return "";
    const size_t end = RxBuffer.find_first_of("\r\n", start);
    if (end != std::string::npos || !CommPort || SecondsTick >= time_limit_) {
      const std::string line = RxBuffer.substr(start, end == std::string::npos ? end : end - start);
      const std::string reference =
          text::Trim(line.substr(kConfirmation.size(), line.find(',') - kConfirmation.size()));
      const bool digits = !reference.empty() && reference.find_first_not_of("0123456789") == std::string::npos;
      return digits ? reference : "";
    }
    loop_.RunPending();
  }
}

// True when at least one number was tried, every number tried was sent and,
// with the log kept, every record was written. Items of 3 characters or
// fewer are no numbers and are passed over without a word, as empty items
// between two ";" are.
bool SendMessages(clsAT& at, const SendRequest& request, std::vector<NumberOutcome>* outcomes) {
  Console->ConsolePrint("Begins at: " + FormatGeneralDateTime(std::time(nullptr)) + "\n");
  PDU pdu;  // one record for the whole run
  NetworkGate network(at, request.wait_network_seconds);
  bool tried = false;
  bool all_sent = true;
  bool all_logged = true;
  for (const std::string& number : text::Split(request.numbers, ";")) {
    if (text::Utf16Length(number) < kShortestNumber) continue;
    pdu.SetCountryCode(StoredCountryCode());  // read afresh: a change counts at once
    pdu.SetMSISDN(number);
    pdu.SetTP_DataCode(request.format);
    const bool allowed = network.Allows(number);  // says why on stderr when not
    // A number counts as sent when every part was taken; the parts after
    // the first one refused would only arrive as a fragment.
    bool sent = allowed;
    std::string references;  // of the parts taken, ";" between them
    NumberOutcome outcome{number, false, {}};
    if (allowed) {
      const std::vector<std::string> parts = PartsFor(pdu, request).pdus;
      for (size_t k = 0; k < parts.size() && sent; ++k) {
        at.SetPDUHex(parts[k]);
        sent = SubmitWithRetries(at, request.retries, number);
        if (!sent) break;
        const std::string reference = at.SentReference();
        references += (k > 0 ? ";" : "") + reference;
        int value = 0;
        const char* end = reference.data() + reference.size();
        if (!reference.empty() && std::from_chars(reference.data(), end, value).ptr == end)
          outcome.references.push_back(value);
      }
    }
    outcome.sent = sent;
    if (outcomes != nullptr) outcomes->push_back(std::move(outcome));
    const std::time_t done = std::time(nullptr);
    if (allowed && !sent) Console->ReportProblem(number + " not sent: " + at.FailureReason());
    if (request.keep_log) {
      std::vector<std::string> fields = {sent ? "Sent" : "Fail", number, FormatRecordTime(done), request.text,
                                         request.device_name};
      if (request.status_report) fields.push_back(references);
      clsFile log;
      if (!log.AppendTextFile(CsvRecord(fields), LogKind::kSent)) {
        Console->ReportProblemOnce(log.Problem());
        all_logged = false;
      }
    }
    Console->ConsolePrint(std::string(sent ? "OK => " : "Fail => ") + number + " @ " +
                          FormatGeneralDateTime(done) + "\n");
    tried = true;
    all_sent = all_sent && sent;
  }
  if (!tried) Console->ReportProblem("nothing sent: no item of the list is a number of 4 characters or more");
  return tried && all_sent && all_logged;
}
