#pragma once
// The country code that completes local numbers, as the codec takes it.
#include <string>

// The stored country code's digits ("+44" gives "44"); "" when none is
// stored, and also when what is stored is no country code of 1 to 3 digits
// (stderr says so once a run): such text must never end up in an address.
std::string StoredCountryCode();
