#pragma once
// STUB: the serial driver dwComm is being written; this placeholder keeps
// the tree building until then.
#include "platform/waitable.h"

class dwComm {
 public:
  void Poll() {}
  const Waitable* ReadyHandle() const { return nullptr; }
};
