#pragma once
// What the reader does with each decoded message: print it ("dump"), print
// and log it ("file"), print it and start a program ("run ..."), or nothing
// at all for any other reaction name.
#include <string>

#include "modem/run_template.h"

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
  };

  // Reacts to one message: with "dump" it may be deleted only once its block
  // was written, with "file" only once its record is on disk. Raises
  // ObjectError when the run template's program cannot be started.
  Outcome Apply(const ReceivedSms& sms);

  // Closes the log records of one memory with the line end that ends the
  // memory's block in the day's log. Does nothing when none were written.
  void EndOfMemory();

 private:
  enum class Kind { kDump, kFile, kRun, kNone };

  bool PrintBlock(const ReceivedSms& sms) const;
  bool LogRecord(const ReceivedSms& sms);
  void StartProgram(const ReceivedSms& sms) const;

  Kind kind_;
  std::string template_;
  std::string device_name_;
  bool logged_ = false;  // records written since the last EndOfMemory
};
