#pragma once
// SMS-STATUS-REPORT (TS 23.040 9.2.2.3): what the service centre says became
// of a message sent with TP-SRR set, and the status in words (9.2.3.15).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pdu/address.h"
#include "pdu/hex_cursor.h"

namespace pdu {

struct StatusReport {
  uint8_t message_reference = 0;  // TP-MR of the submit reported on, as "+CMGS:" gave it
  Address recipient;
  std::string service_centre_time;  // "2005-Jun-14 12:34:56", as PDU::TimeStamp()
  std::string discharge_time;       // delivery, or the last attempt for a status not delivered
  uint8_t status = 0;
  // From the optional part after TP-PI, when present.
  std::optional<uint8_t> protocol_id;
  std::optional<uint8_t> data_coding;
  std::string text;
};

enum class StatusClass { kDelivered, kPending, kFailed };

// 0x00-0x1F delivered, 0x20-0x3F pending (the centre still tries),
// 0x40-0x7F failed; a reserved value (bit 7 set) reads as failed, as
// "service rejected" would.
StatusClass ClassOfStatus(uint8_t status);
// "Delivered", "Pending" or "Failed".
std::string_view StatusClassName(StatusClass c);
// The reason of the status code in words ("received by the recipient",
// "validity period expired"); a code the table leaves reserved or to the
// centre gets its range's generic reason.
std::string_view StatusReason(uint8_t status);

// Reads the report after its first octet, up to the end of the PDU:
// TP-MR, TP-RA, TP-SCTS, TP-DT, TP-ST and, when anything is left, TP-PI
// with the parameters it announces. False, with the reason in the cursor's
// error, when a field is missing or not hex.
bool DecodeStatusReport(HexCursor& in, uint8_t first_octet, StatusReport& out);

}  // namespace pdu
