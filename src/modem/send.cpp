// Message submission: SendPDU and the send and sendlog actions.
#include <ctime>

#include "console/console.h"
#include "modem/at.h"
#include "modem/country_code.h"
#include "modem/network_wait.h"
#include "modem/operations.h"
#include "modem/retry.h"
#include "pdu/pdu.h"
#include "serial/receive_buffer.h"
#include "store/csv_record.h"
#include "store/dates.h"
#include "store/file.h"
#include "text/error.h"
#include "text/text.h"

namespace {

constexpr int16_t kPromptSeconds = 8;
constexpr int16_t kConfirmSeconds = 15;
constexpr size_t kShortestNumber = 4;  // shorter list items are skipped

}  // namespace

bool clsAT::SendPDU() {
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

// True when at least one number was tried, every number tried was sent and,
// with the log kept, every record was written. Items of 3 characters or
// fewer are no numbers and are passed over without a word, as empty items
// between two ";" are.
bool SendMessages(clsAT& at, const SendRequest& request) {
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
    pdu.SetSMSText(request.text);
    pdu.EncodePDU();
    at.SetPDUHex(pdu.PDUHex());
    const bool allowed = network.Allows(number);  // says why on stderr when not
    const bool sent = allowed && SubmitWithRetries(at, request.retries, number);
    const std::time_t done = std::time(nullptr);
    if (allowed && !sent) Console->ReportProblem(number + " not sent: " + at.FailureReason());
    if (request.keep_log) {
      clsFile log;
      if (!log.AppendTextFile(CsvRecord({sent ? "Sent" : "Fail", number, FormatRecordTime(done), request.text,
                                         request.device_name}),
                              LogKind::kSent)) {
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
