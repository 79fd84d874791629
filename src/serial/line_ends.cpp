#include "serial/line_ends.h"

void LineEndNormaliser::Append(std::string& out, std::string_view in) {
  out.reserve(out.size() + in.size() + in.size() / 8);
  for (const char c : in) {
    if (c != '\r' && c != '\n') {
      out += c;
      open_ = 0;
    } else if (open_ != 0 && open_ != c) {
      open_ = 0;  // second half of CR LF or LF CR: its line end is out already
    } else {
      out += "\r\n";
      open_ = c;
    }
  }
}
