#pragma once
// Another try for a submission that failed with an error that passes (see
// text/passing_errors.h), after 1 s, then 2 s, 4 s ...; one stderr line per
// try. Errors that won't pass end the number at once.
#include <optional>
#include <string>
#include <string_view>

class clsAT;

// The cause in words when the reply of a failed submission says the error
// passes: a time-out with no result line, or a +CMS/+CME code of the table.
std::optional<std::string> PassingFailure(std::string_view reply);

// SendPDU of what `at` holds, tried up to `retries` more times.
bool SubmitWithRetries(clsAT& at, int retries, const std::string& number);
