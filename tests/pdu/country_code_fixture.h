#pragma once
// Tests of the codec run against a profile of their own in a scratch folder,
// with the country code 65 unless a test stores another.
#include <gtest/gtest.h>

#include <string>

#include "platform/program_folder.h"
#include "store/settings.h"
#include "support/temp_dir.h"

class CountryCodeTest : public ::testing::Test {
 protected:
  void SetUp() override { UseCountryCode("65"); }
  void UseCountryCode(const std::string& code) { clsSettings().SetCountryCode(code); }

  ScopedTempDir dir_{"quorvex-pdu"};
  ScopedProgramFolder folder_{dir_.path()};
};
