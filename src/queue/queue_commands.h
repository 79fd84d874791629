#pragma once
// The queue's commands that need no modem: queue one message, and a small
// view of the outbox for people (applications use SQL). Each reads the
// queue settings, connects once, prints what the user sees, and returns
// true when it did what was asked (the exit status); every failure gets one
// line on stderr.
#include <cstdint>
#include <optional>
#include <string>

struct QueueSendRequest {
  std::string numbers;  // separated by ";"; items shorter than 4 are skipped, as a send does
  std::string text;     // already cut to what goes out
  int parts = 1;
  bool report = false;
  bool keep_log = false;
  std::optional<std::string> device;  // nothing: any gateway
};

// Adds one outbox row and prints "Queued => <id>".
bool QueueMessage(const QueueSendRequest& request);
// The state of the last rows, to any of `numbers` (";"-separated) when given.
bool ShowQueue(const std::string& numbers);
// Every field of one row.
bool ShowQueueEntry(int64_t id);

// How many rows ShowQueue lists.
constexpr int kQueueViewRows = 20;
