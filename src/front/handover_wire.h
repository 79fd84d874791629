#pragma once
// What a send and the listener that takes it over say to each other on the
// listener's socket. Every message is a list of named fields, each
// "<name> <length>\n<bytes>\n", closed by "end\n": any byte can travel in a
// field, and a reader knows when a message is whole.
//   client:   the request (kind "send": numbers, text, format, log)
//   listener: "accepted" as soon as the request is queued, then either
//             "result" (ok, the console text and the problem lines of the
//             send) or "declined" (the listener stops: send yourself)
#include <map>
#include <string>

#include "modem/operations.h"

using WireFields = std::map<std::string, std::string>;

std::string EncodeFields(const WireFields& fields);

enum class Decoded { kWhole, kNotYet, kMalformed };
// Takes the first whole message off the front of `buffer` into `fields`.
Decoded DecodeFields(std::string& buffer, WireFields& fields);

std::string EncodeSendRequest(const SendRequest& request);
// False when the fields are no send request.
bool DecodeSendRequest(const WireFields& fields, SendRequest& request);

// The listener's answers.
std::string EncodeAccepted();
std::string EncodeDeclined();
std::string EncodeResult(bool ok, const std::string& output, const std::string& problems);
