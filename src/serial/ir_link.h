#pragma once
// The infrared link: a modem reached over an IrCOMM-style tty (the key "IR"
// of [Ports], /dev/ircomm0 by default). Each call finishes its work before
// it returns; handles are greater than 0.
#include <cstdint>
#include <string>
#include <string_view>

// Opens the link; 0 when it cannot be opened.
int32_t OpenIR();
// Why the last OpenIR failed: an errno value (ENOTTY: no terminal, EBUSY:
// in use).
int OpenIRError();

// Writes the first `command_length` bytes of `command`, then collects the
// reply until it ends in a final result line or the "> " prompt, or until
// `limit_ms` pass. The reply is written over the start of `reply`, the
// caller's buffer; the rest of the buffer is left as it was, and a reply
// longer than the buffer makes it longer: a reply is never cut. Returns 1
// when the reply ends in OK or in the prompt, else 0.
int32_t SendIR(std::string_view command, std::string& reply, int32_t limit_ms,
               int32_t command_length, int32_t handle);

void CloseIR(int32_t handle);
