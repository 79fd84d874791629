#pragma once
// Tests of the codec hand it the country code as the modem layer does: 65
// unless a test uses another. No profile, no folder.
#include <gtest/gtest.h>

#include <string>

#include "pdu/pdu.h"

// The code that Pdu() hands to each new record.
inline std::string& TestCountryCode() {
  static std::string code = "65";
  return code;
}

// A new record with the test's country code.
inline PDU Pdu() {
  PDU pdu;
  pdu.SetCountryCode(TestCountryCode());
  return pdu;
}

class CountryCodeTest : public ::testing::Test {
 protected:
  void SetUp() override { UseCountryCode("65"); }
  void UseCountryCode(const std::string& code) { TestCountryCode() = code; }
};
