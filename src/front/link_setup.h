#pragma once
// What the device's section of the profile asks of the link before an
// action: a SIM PIN from a file (key PinFile) and, for the sends, a wait for
// the network (key WaitNetwork, 1-600 seconds). Read before the link opens,
// so a refused file or a bad value fails the action before the modem hears
// anything; each problem is one stderr line.
#include <optional>
#include <string>

class clsAT;

struct LinkSetup {
  bool usable = true;               // false: the action fails
  std::optional<std::string> pin;   // the PIN, when the section names a PinFile
  std::string pin_source;           // the file's path, for messages
  std::string pin_identity;         // tells the file apart from a changed one
  int wait_network_seconds = 0;     // 0: no wait
};

// `sends`: the action is send or sendlog, the only ones that wait. A PIN
// that the SIM refused is not read again while its file stays as it was
// (key PinRefused), so runs that follow each other cannot use up the tries.
LinkSetup ReadLinkSetup(const std::string& device_name, bool sends);

// The link check of an action with a PIN: UnlockSim, with a refusal
// recorded in the device's section (the file's identity, never the PIN).
bool UnlockSimOnce(clsAT& at, const LinkSetup& setup, const std::string& device_name);
