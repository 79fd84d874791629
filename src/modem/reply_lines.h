#pragma once
// The parts of a modem reply that the readiness checks read: its
// information lines, the value after a response prefix, its error line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The lines of `reply` less the empty ones, the echo of `command` and the
// final result code.
std::vector<std::string> InformationLines(std::string_view reply, std::string_view command);

// The text after `prefix` ("+CREG:") on the first information line that
// starts with it, blanks trimmed; nothing when no line does.
std::optional<std::string> ResponseValue(std::string_view reply, std::string_view command,
                                         std::string_view prefix);

// The first error result line ("ERROR", "+CME ERROR: 10", ...); "" when none.
std::string ErrorLine(std::string_view reply);

// The parameters of a response value, split at the commas that stand
// outside double quotes, each trimmed: "0,2,\"A,B\"" gives 0 / 2 / "A,B".
std::vector<std::string> Parameters(std::string_view value);

// A parameter without its surrounding double quotes.
std::string Unquoted(std::string_view parameter);

// A whole non-negative decimal number; nothing for any other text.
std::optional<int> WholeNumber(std::string_view text);
