#pragma once
// The messages of a "+CMGL" listing as the modem gives them: each header
// with the PDU line after it, taken together, so a PDU line is never read as
// a header. read, readall and the listener all read listings through here.
#include <string>
#include <vector>

#include "modem/inbox.h"

// Outgoing messages (stored unsent or sent) are passed over; a PDU line that
// cannot be the message its header announces carries why in `damage`. A
// header without an index is passed over with a line on stderr. `whole` is
// false when the last header has no PDU line (stderr says so).
std::vector<ListedMessage> ListedIn(const std::string& reply, const std::string& memory, bool& whole);
