#pragma once
// What the device's section of the profile asks of the link before an
// action: a SIM PIN from a file (key PinFile) and, for the sends, a wait for
// the network (key WaitNetwork, 1-600 seconds). Read before the link opens,
// so a refused file or a bad value fails the action before the modem hears
// anything; each problem is one stderr line.
#include <optional>
#include <string>

struct LinkSetup {
  bool usable = true;               // false: the action fails
  std::optional<std::string> pin;   // the PIN, when the section names a PinFile
  std::string pin_source;           // the file's path, for messages
  int wait_network_seconds = 0;     // 0: no wait
};

// `sends`: the action is send or sendlog, the only ones that wait.
LinkSetup ReadLinkSetup(const std::string& device_name, bool sends);
