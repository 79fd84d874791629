#pragma once
// A skip predicate for SkippingRun when a command asks the modem again and
// again (registration, SIM state): each wait after an answer is skipped, and
// the first wait after the modem took a new command is not, so every wait
// between two commands is a phase of its own.
#include <cstddef>

#include "support/fake_modem.h"

class SkipBetweenCommands {
 public:
  explicit SkipBetweenCommands(const FakeModem& modem) : modem_(&modem) {}

  bool operator()() {
    const size_t count = modem_->Commands().size();
    if (count == seen_) return count > 0;
    seen_ = count;
    return false;
  }

 private:
  const FakeModem* modem_;
  size_t seen_ = 0;
};
