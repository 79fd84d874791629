#pragma once
// The modem's message memories as a listener works on them: select one,
// list it, read one message, delete one. Each call is one or two AT
// exchanges on the modem object; the memory selected last is remembered so
// that reading a message of the same memory costs no selection.
#include <optional>
#include <string>
#include <vector>

#include "modem/inbox.h"

class clsAT;

class MessageStore {
 public:
  enum class Result { kDone, kError, kTimeOut };

  explicit MessageStore(clsAT& at) : at_(at) {}

  // AT+CPMS="<memory>", unless it was the last memory selected.
  Result Select(const std::string& memory);
  // Every message and report of the selected memory (AT+CMGL=4), read as
  // every listing is (see listing.h).
  Result List(std::vector<ListedMessage>& messages);
  // The one at `index` (AT+CMGR); kDone with nothing when the place is empty.
  Result Read(int index, std::optional<ListedMessage>& message);
  // AT+CMGD=<index>.
  Result Delete(int index);
  // The modem may have lost its selection (reset, re-plugged): the next
  // Select asks again.
  void Forget() { selected_.clear(); }

  // The error line of the last exchange that failed ("+CMS ERROR: 321"),
  // or "" when it had none.
  const std::string& ErrorLine() const { return error_line_; }

 private:
  Result Exchange(const std::string& command, int16_t seconds);

  clsAT& at_;
  std::string selected_;
  std::string error_line_;
};
