#pragma once
// What the reader does with each decoded message: print it ("dump", and
// "console" alike), print and log it ("file"), or print it and start a
// program ("run ..."). Any other reaction name is refused before a read
// starts (IsKnownReaction); given one all the same, the reader does nothing
// and deletes nothing.
#include <string>
#include <string_view>

#include "modem/run_template.h"

// True for "dump", "console", "file" (any case) and a run template: "run"
// (any case) with a program named after it.
bool IsKnownReaction(std::string_view reaction);

class MessageReaction {
 public:
  // `name` is the reaction in lower case, which decides what is done;
  // `as_given` is the same text in its own case, the run template.
  MessageReaction(std::string name, std::string as_given, std::string device_name);

  // What became of one message: whether it may be deleted now.
  enum class Outcome {
    kDone,       // it may be deleted
    kNotShown,   // "dump": its block could not be written to the console
    kNotLogged,  // "file": its record is not in the day's log
    kKept,       // no known reaction: nothing was done with it
  };

  // Reacts to one message: with "dump" it may be deleted only once its block
  // was written, with "file" only once its record is on disk (stderr says
  // why when it could not be written). Raises
  // ObjectError when the run template's program cannot be started.
  Outcome Apply(const ReceivedSms& sms);

  // Closes the log records of one memory with the line end that ends the
  // memory's block in the day's log. Does nothing when none were written.
  void EndOfMemory();

  // True once a record could not be written.
  bool RecordsLost() const { return records_lost_; }

 private:
  enum class Kind { kDump, kFile, kRun, kNone };

  bool PrintBlock(const ReceivedSms& sms) const;
  bool LogRecord(const ReceivedSms& sms);
  bool Append(const std::string& content);
  void StartProgram(const ReceivedSms& sms) const;

  Kind kind_;
  std::string template_;
  std::string device_name_;
  bool logged_ = false;  // records written since the last EndOfMemory
  bool records_lost_ = false;
};
