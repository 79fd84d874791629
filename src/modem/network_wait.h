#pragma once
// Registration before a send: with a wait asked for, the first number waits
// until the modem is registered on the network (home or roaming) or the time
// is up; then no number goes out and each says why on stderr.
#include <string>

class clsAT;

class NetworkGate {
 public:
  // 0 seconds: no wait, every number may go, nothing is asked.
  NetworkGate(clsAT& at, int wait_seconds) : at_(at), wait_seconds_(wait_seconds) {}

  // True when the number may go. The first call does the waiting.
  bool Allows(const std::string& number);

 private:
  void AwaitRegistration();

  clsAT& at_;
  int wait_seconds_;
  bool asked_ = false;
  bool registered_ = true;
  std::string state_;  // the last state the modem gave, in words
};
