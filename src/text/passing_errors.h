#pragma once
// Which modem error codes pass of their own accord (congestion, a network
// that is briefly away) and so are worth another try of the same command,
// and which won't (an unknown number, barring, no SIM): those are never
// tried again, as a second try can only fail the same way or do harm.
#include <optional>
#include <string_view>

namespace modem_errors {

enum class Family { kCms, kCme };  // "+CMS ERROR: n" (27.005), "+CME ERROR: n" (27.007)

// A few words on the cause when `code` of `family` passes; nothing when it
// won't pass or is not known to pass.
std::optional<std::string_view> PassingCause(Family family, int code);

}  // namespace modem_errors
