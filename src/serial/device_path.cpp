/*
 * Turns a device name into a tty path, trying the profile's [Ports] section first and falling back
 * to fixed defaults.
 */
#include "serial/device_path.h"

#include <charconv>

#include "store/ini.h"
#include "store/settings.h"

namespace {

std::string StoredPort(const std::string& key) {
  clsINI ini;
  ini.SetFileName(clsSettings().FileName());
  std::string path;
  return ini.ReadValue("Ports", key, path) ? path : std::string();
}

}  // namespace

std::string SerialDevicePath(const std::string& device_name) {
  if (device_name.rfind("COM", 0) != 0) return "";
  const std::string rest = device_name.substr(3);
  if (!rest.empty() && rest[0] == '/') return rest;

  unsigned number = 0;
  const char* end = rest.data() + rest.size();
  const auto [ptr, ec] = std::from_chars(rest.data(), end, number);
  // Rejects "COM", "COM1x" and numbers too large for unsigned.
  if (rest.empty() || ec != std::errc() || ptr != end) return "";
  const std::string stored = StoredPort(device_name);
  if (!stored.empty()) return stored;
  // A stored path wins over the numbered default; with none stored, "COM1" gives /dev/ttyS0 and
  // "COM0" gives "".
  return number == 0 ? "" : "/dev/ttyS" + std::to_string(number - 1);
}

std::string InfraredDevicePath() {
  const std::string stored = StoredPort("IR");
  return stored.empty() ? "/dev/ircomm0" : stored;
}
