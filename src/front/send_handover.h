#pragma once
// A send handed to the listener that holds the device: the listener keeps
// the port open for good, so a send or sendlog for the same device asks it,
// through its socket, to send in its place, and shows the answer as its own.
#include <string>

#include "modem/operations.h"

// The listener's files for a device, in the data folder's "run" folder:
// the device name with each "/" written as "_" (COM/dev/ttyUSB0 gives
// run/COM_dev_ttyUSB0.sock and run/COM_dev_ttyUSB0.lock). A name too long
// for a socket address keeps its first 55 characters and ends in a hash of
// the whole.
std::string ListenerFolder();
std::string ListenerSocketPath(const std::string& device_name);
std::string ListenerLockPath(const std::string& device_name);

struct HandOver {
  bool taken = false;     // a listener took the request; what follows is its answer
  bool ok = false;        // every number was sent
  std::string output;     // what the send printed
  std::string problems;   // its problem lines, each "quorvex: ...\n"
};

// Hands `request` to the listener of request.device_name. Not taken when
// nobody answers on the socket (none there, or one left behind by a listener
// that ended), when the listener does not accept it within 5 seconds, or
// when it declines because it is stopping: the caller then sends itself.
// Once accepted, it waits for the answer however long the listener needs.
HandOver HandOverSend(const SendRequest& request);
