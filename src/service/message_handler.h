#pragma once
// The one seam between the listener and the reading of messages: the
// listener says when (at the start, at each poll, at each notification), a
// MessageHandler says how (decode, react, log, delete) and prints one event
// line per message or report it handled. Swapping the implementation
// changes how messages are read without touching the listener.
#include <functional>
#include <memory>
#include <string>

#include "modem/inbox.h"
#include "modem/notification.h"

class clsAT;
class ServiceOutput;

class MessageHandler {
 public:
  virtual ~MessageHandler() = default;

  // Every message and report stored in the read memories, as readall
  // handles them: react, and delete once the reaction is done (with "file",
  // once the record is on disk).
  virtual void HandleStored() = 0;
  // The one message or report that a notification named.
  virtual void HandleNotified(const Notification& notification) = 0;
  // The link was opened anew: nothing known about the modem's state holds.
  virtual void LinkReopened() = 0;

  // Arrivals handled while the hooks could not store them (the database
  // away) stay in the modem but are not reacted to again: true while any
  // wait to be stored.
  virtual bool HasUnstored() const { return false; }
  // Stores each that waits through the hooks again and deletes it once
  // stored; stops at the first that still cannot be stored.
  virtual void StoreUnstored() {}
};

struct HandlerSettings {
  std::string reaction;     // /newsms= as given
  std::string memories;     // /readmem=, such as "SM,ME"
  std::string device_name;  // for the records
  ArrivalHooks hooks;       // before each deletion (the shared queue)
};

// How many handled arrivals wait at most to be stored; past that, what
// cannot be stored stays in the modem and is handled again later (twice
// rather than lost).
constexpr size_t kMostUnstored = 64;

// The handler on the modem layer's reading: the memories through
// MessageStore, each PDU decoded and reacted to by MessageReaction.
// `go_on` is asked between two messages; false ends the work at once (a
// stop signal, a lost link).
std::unique_ptr<MessageHandler> MakeModemMessageHandler(clsAT& at, HandlerSettings settings,
                                                        ServiceOutput& out, std::function<bool()> go_on);
