#pragma once
// Unsolicited result codes: lines the modem sends of its own accord (a new
// message stored, a ring, a change of registration), at any moment, also in
// the middle of the reply to a command. Taken out of the modem's text here
// and kept in order until the listener asks for them, so a reply always
// reads as if they had never come.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

// Whether `line` is an unsolicited result code that the reply to `command`
// cannot hold: "+CMTI:", "+CDSI:", "+CMT:", "+CDS:", "+CBM:", "+CREG:",
// "+CGREG:", "+CEREG:", "+CRING:", "+CLIP:", "+CUSD:", "+CIEV:", "RING" and
// a maker's "^NAME:" lines; never one that the command itself asked for
// ("+CREG: 0,1" answers AT+CREG?).
bool IsUnsolicitedLine(std::string_view line, std::string_view command);

class UnsolicitedLines {
 public:
  // At most this many wait; older ones give way (a poll of the memories
  // finds what a dropped notification named).
  static constexpr size_t kMostKept = 100;

  // The text that came while no command was out: its unsolicited lines are
  // kept, the rest (late or stray replies) dropped. An unfinished last line
  // stays in `text` when it may be the start of an unsolicited line, so the
  // next reply completes it; anything else unfinished is dropped.
  void TakeFromIdleText(std::string& text);

  // Starts the watch over one command's reply.
  void StartReply(std::string command);
  // Takes the unsolicited lines out of the reply as they complete; true when
  // it took any (the reply's text moved). A "+CMT:", "+CDS:" or "+CBM:" line
  // goes with the line after it, its PDU. Each call looks only at the lines
  // completed since the last.
  bool TakeFromReply(std::string& reply);

  // The lines kept so far, oldest first, and no longer kept.
  std::deque<std::string> Take();
  bool Empty() const { return kept_.empty(); }
  // How many were ever kept: a change shows the modem spoke.
  uint64_t Seen() const { return seen_; }

 private:
  void Keep(std::string line);

  std::deque<std::string> kept_;
  std::string command_;
  uint64_t seen_ = 0;
  size_t done_ = 0;  // where the first line of the reply not yet looked at starts
  size_t scanned_ = 0;  // no line end between done_ and here
};
