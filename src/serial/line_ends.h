#pragma once
// Makes every line end CR LF: CR LF, a lone CR, a lone LF and LF CR each
// become one CR LF, whatever the modem uses.
#include <string>
#include <string_view>

class LineEndNormaliser {
 public:
  // Appends `in` to `out` with its line ends made CR LF.
  void Append(std::string& out, std::string_view in);

 private:
  // A pair may arrive split over two reads. This is the CR or LF that ended
  // the last chunk and already gave its CR LF, so a partner that opens the
  // next chunk is dropped; 0 when the last chunk ended in anything else.
  char open_ = 0;
};
