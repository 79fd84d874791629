/*
 * Reads a device's profile section into a LinkSetup before the link opens, and records a SIM
 * refusal afterwards. ReadLinkSetup resolves PinFile against the profile's folder and takes the
 * PIN only from a private regular file holding 4 to 8 digits. It drops that PIN when PinRefused
 * holds the file's identity, and for sends it also checks WaitNetwork. UnlockSimOnce runs
 * UnlockSim with that setup; it stores the identity in PinRefused on a refusal and empties the key
 * after an unlock, so the next ReadLinkSetup sees the outcome.
 */
#include "front/link_setup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "console/console.h"
#include "modem/operations.h"
#include "platform/file_io.h"
#include "platform/private_file.h"
#include "store/ini.h"
#include "store/settings.h"
#include "text/error.h"
#include "text/numeric.h"
#include "text/text.h"

namespace {

constexpr size_t kShortestPin = 4;  // 3GPP TS 22.004: 4 to 8 digits
constexpr size_t kLongestPin = 8;
constexpr size_t kLongestPinFile = 64;
constexpr int64_t kLongestWaitSeconds = 600;
constexpr const char* kRefusedKey = "PinRefused";

// The settings file is read afresh on each call; nullopt only when the key is absent, so a key
// present but empty still yields a value.
std::optional<std::string> DeviceKey(const std::string& device_name, const std::string& key) {
  clsINI ini;
  ini.SetFileName(clsSettings().FileName());
  std::string value;
  if (!ini.ReadValue(device_name, key, value)) return std::nullopt;
  return value;
}

// A relative path is taken from the profile's folder, where the key is.
std::string ResolvePath(const std::string& path) {
  // Only a leading '/' counts as absolute: "pin.txt" becomes the profile's folder, "/", then
  // "pin.txt".
  if (!path.empty() && path.front() == '/') return path;
  return platform::FolderOf(clsSettings().FileName()) + "/" + path;
}

std::string OctalMode(unsigned mode) {
  char text[8];
  // The mask keeps the permission and special bits but drops the file type, so 0100644 prints
  // "0644"; four digits and the terminator fit in 8 bytes.
  std::snprintf(text, sizeof text, "%04o", mode & 07777u);
  return text;
}

// The PIN of a private file; nothing, after a stderr line, otherwise. The
// file's content is never shown: it may be the PIN.
std::optional<std::string> ReadPin(const std::string& path, std::string& identity) {
  std::string content;
  const platform::PrivateRead read = platform::ReadPrivateFile(path, kLongestPinFile, content);
  const std::string refused = "PinFile " + path;
  if (read.error != 0) {
    Console->ReportProblem(refused + ": " + platform::ErrorText(read.error));
    return std::nullopt;
  }
  identity = read.identity;
  switch (read.privacy) {
    case platform::Privacy::kPrivate:
      break;
    case platform::Privacy::kNotRegular:
      Console->ReportProblem(refused + " is not a regular file; refused");
      return std::nullopt;
    case platform::Privacy::kOtherOwner:
      Console->ReportProblem(refused + " belongs to another user; refused");
      return std::nullopt;
    case platform::Privacy::kSharedAccess:
      Console->ReportProblem(refused + " is open to group or others (mode " + OctalMode(read.mode) +
                             "); refused, as it holds the SIM PIN (chmod 600 makes it private)");
      return std::nullopt;
  }
  // Trimming lets a trailing newline from an editor pass ("1234\n" gives "1234"), while inner
  // blanks such as "12 34" fail the digit test.
  std::string pin = text::Trim(content, " \t\r\n");
  const bool digits = std::all_of(pin.begin(), pin.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  if (!digits || pin.size() < kShortestPin || pin.size() > kLongestPin) {
    Console->ReportProblem(refused + " does not hold a PIN of 4 to 8 digits on its own; refused");
    return std::nullopt;
  }
  return pin;
}

// Seconds of WaitNetwork; nothing, after a stderr line, for a value out of range.
std::optional<int> WaitSeconds(const std::string& device_name, const std::string& value) {
  try {
    // Rounds half to even before the range check, so "600.5" gives 600 and passes, while "0.5"
    // gives 0 and fails.
    return static_cast<int>(ConvertToInteger(value, 1, kLongestWaitSeconds, "WaitNetwork"));
  } catch (const ObjectError&) {
    Console->ReportProblem("WaitNetwork=" + value + " in section [" + device_name +
                           "] is not a number of seconds from 1 to 600; nothing is sent");
    return std::nullopt;
  }
}

}  // namespace

LinkSetup ReadLinkSetup(const std::string& device_name, bool sends) {
  LinkSetup setup;
  if (const auto pin_file = DeviceKey(device_name, "PinFile")) {
    setup.pin_source = ResolvePath(*pin_file);
    setup.pin = ReadPin(setup.pin_source, setup.pin_identity);
    // An absent PinRefused is nullopt and never equals the identity, so it never suppresses the
    // PIN.
    if (setup.pin && DeviceKey(device_name, kRefusedKey) == setup.pin_identity) {
      Console->ReportProblem("the SIM refused the PIN in " + setup.pin_source +
                             " before; it is not sent again until the file changes, as three wrong PINs lock the SIM");
      setup.pin.reset();
    }
    // Stays true when no PinFile is named; false only when a named file gave no usable PIN.
    setup.usable = setup.pin.has_value();
  }
  if (sends) {
    if (const auto wait = DeviceKey(device_name, "WaitNetwork")) {
      const auto seconds = WaitSeconds(device_name, *wait);
      // A bad value leaves no wait and marks the setup unusable, so the action fails before the
      // modem is touched.
      setup.wait_network_seconds = seconds.value_or(0);
      setup.usable = setup.usable && seconds.has_value();
    }
  }
  return setup;
}

bool UnlockSimOnce(clsAT& at, const LinkSetup& setup, const std::string& device_name) {
  switch (UnlockSim(at, setup.pin.value_or(""), setup.pin_source)) {
    case SimUnlock::kReady:
      return true;
    case SimUnlock::kUnlocked:
      // Written only when the key exists, so a profile without it is left unchanged.
      if (DeviceKey(device_name, kRefusedKey)) clsSettings().WriteValue(device_name, kRefusedKey, "");
      return true;
    case SimUnlock::kRefused:
      // The identity, not the PIN, is stored; a failed write is reported because the next run
      // would otherwise send the refused PIN again.
      if (!clsSettings().WriteValue(device_name, kRefusedKey, setup.pin_identity)) {
        Console->ReportProblem("the refusal of the PIN in " + setup.pin_source + " could not be recorded in " +
                               clsSettings().FileName() + "; correct the file before the next run");
      }
      return false;
    case SimUnlock::kLocked:
      break;
  }
  return false;
}
