#include "modem/reactions.h"

#include <vector>

#include "console/console.h"
#include "text/error.h"
#include "platform/file_io.h"
#include "platform/spawn.h"
#include "store/csv_record.h"
#include "store/file.h"
#include "text/text.h"

namespace {

// Raised (and caught by the reader) when a program cannot be started.
constexpr uint32_t kCannotStart = 53;

bool IsRunTemplate(std::string_view reaction) {
  return text::StartsWithNoCase(reaction, "run") && !text::Trim(reaction.substr(3), " \t").empty();
}

}  // namespace

bool IsKnownReaction(std::string_view reaction) {
  return text::EqualsNoCase(reaction, "dump") || text::EqualsNoCase(reaction, "console") ||
         text::EqualsNoCase(reaction, "file") || IsRunTemplate(reaction);
}

MessageReaction::MessageReaction(std::string name, std::string as_given, std::string device_name)
    : template_(std::move(as_given)), device_name_(std::move(device_name)) {
  if (name == "dump" || name == "console") {
    kind_ = Kind::kDump;
  } else if (name == "file") {
    kind_ = Kind::kFile;
  } else if (IsRunTemplate(name)) {
    kind_ = Kind::kRun;
  } else {
    kind_ = Kind::kNone;
  }
}

MessageReaction::Outcome MessageReaction::Apply(const ReceivedSms& sms) {
  switch (kind_) {
    case Kind::kDump:
      return PrintBlock(sms) ? Outcome::kDone : Outcome::kNotShown;
    case Kind::kFile:
      PrintBlock(sms);
      return LogRecord(sms) ? Outcome::kDone : Outcome::kNotLogged;
    case Kind::kRun:
      PrintBlock(sms);
      StartProgram(sms);
      return Outcome::kDone;
    case Kind::kNone:
      break;
  }
  return Outcome::kKept;  // nothing was done with it, so it stays
}

// The message's own fields are shown, not obeyed, on a terminal.
bool MessageReaction::PrintBlock(const ReceivedSms& sms) const {
  return Console->ConsolePrint("NewSMS=> From: " + Console->Shown(sms.msisdn) + "\nMessage: " +
                               Console->Shown(sms.text) + "\nTime:  " + sms.time_stamp +
                               "\nSMSC: " + Console->Shown(sms.smsc) + "\n");
}

// Each record goes in with its empty line as soon as it is known, so the
// message can be deleted safely; EndOfMemory adds the line end that one
// append of the whole block would have added, keeping the file's bytes.
bool MessageReaction::LogRecord(const ReceivedSms& sms) {
  const std::string record = CsvRecord({sms.msisdn, sms.time_stamp, sms.text, sms.smsc, device_name_});
  if (!Append(record + "\n")) return false;
  logged_ = true;
  return true;
}

void MessageReaction::EndOfMemory() {
  if (!logged_) return;
  logged_ = false;
  Append("");
}

// One cause (a folder that takes no file) fails every record alike: it is
// told once.
bool MessageReaction::Append(const std::string& content) {
  clsFile file;
  if (file.AppendTextFile(content, LogKind::kReceived)) return true;
  Console->ReportProblemOnce(file.Problem());
  records_lost_ = true;
  return false;
}

void MessageReaction::StartProgram(const ReceivedSms& sms) const {
  std::vector<std::string> words;
  std::string why;
  if (!BuildRunCommand(template_, sms, words)) {
    why = "the program: a quote in the run template is not closed";
  } else if (words.empty()) {
    why = "the program: the run template names none";
  } else if (const int error = platform::StartDetached(words); error != 0) {
    why = words[0] + ": " + platform::ErrorText(error);
  } else {
    return;
  }
  Console->ConsolePrint("Cannot start " + why + "\n");
  throw ObjectError(kCannotStart, "clsAT", "Cannot start " + why);
}
