/*
 * Gives the stored country code as its digits, or an empty text when none is stored or the stored
 * text is not one.
 */
#include "modem/country_code.h"

#include "console/console.h"
#include "pdu/number.h"
#include "store/settings.h"

std::string StoredCountryCode() {
  const clsSettings settings;
  const std::string stored = settings.CountryCode();
  if (stored.empty()) return "";
  if (const auto digits = pdu::CountryCodeDigits(stored)) return *digits;
  Console->ReportProblemOnce("the country code \"" + stored + "\" in " + settings.FileName() +
                             " is not 1 to 3 digits; local numbers are taken as they are");
  return "";
}
