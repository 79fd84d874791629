// The reply scanner fed the text of one exchange piece by piece, as the
// waiting loop feeds it: lines and texts that straddle two passes, and the
// first of the awaited reply and an error line deciding.
#include "serial/result_lines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Found = ReplyScanner::Found;

// One exchange: the awaited reply text, the pieces as they arrive, what the scanner must report,
// and at which piece.
struct ScanCase {
  const char* name;
  std::string wait_for;
  std::vector<std::string> pieces;
  Found found;
  int at_piece;  // the pass that first finds something; -1 none
};

// The cases show the rules: OK and error lines count only as whole lines ended by a line end,
// while +CMGS: and the > prompt count as soon as their text is there; a line that merely contains
// OK or ERROR matches nothing; and when a reply and an error line are both present, the one
// earlier in the text wins.
TEST(ReplyScannerTest, EachPassLooksAtWhatCameSinceTheLast) {
  const ScanCase cases[] = {
      {"OK over three passes", "OK", {"\r\nO", "K", "\r\n"}, Found::kReply, 2},
      {"CR and LF apart", "OK", {"OK\r", "\n"}, Found::kReply, 0},
      {"OK with no line end yet", "OK", {"\r\nOK"}, Found::kNothing, -1},
      {"OK inside a longer line", "OK", {"+CPBR: 1,\"OK\"\r\n", "\r\nOK\r\n"}, Found::kReply, 1},
      {"ERROR inside a longer line", "OK", {"+CPBR: 2,\"ERROR\"\r\n"}, Found::kNothing, -1},
      {"ERROR and OK in one pass", "OK", {"\r\nERROR\r\n\r\nOK\r\n"}, Found::kError, 0},
      {"OK and ERROR in one pass", "OK", {"\r\nOK\r\n\r\nERROR\r\n"}, Found::kReply, 0},
      {"+CMS ERROR before +CMGS: in one pass", "+CMGS:", {"\r\n+CMS ERROR: 500\r\n+CMGS: 3\r\n"},
       Found::kError, 0},
      {"+CMGS: before an error line in one pass", "+CMGS:", {"\r\n+CMGS: 3\r\n\r\nERROR\r\n"},
       Found::kReply, 0},
      {"prompt after an error line", ">", {"\r\nERROR", "\r\n> "}, Found::kError, 1},
      {"ERROR before OK's pass", "OK", {"\r\nERROR\r\n", "\r\nOK\r\n"}, Found::kError, 0},
      {"error line over three passes", "OK", {"\r\n+CMS ERR", "OR: 321", "\r\n"}, Found::kError, 2},
      {"+CME ERROR", "OK", {"\r\n+CME ERROR: 3\r\n"}, Found::kError, 0},
      {"+CMGS: across passes", "+CMGS:", {"\r\n+CM", "GS: 7"}, Found::kReply, 1},
      {"+CMGS: with one char in the new pass", "+CMGS:", {"\r\n+CMGS", ":"}, Found::kReply, 1},
      {"+CMGS: not yet whole", "+CMGS:", {"\r\n+CMGS"}, Found::kNothing, -1},
      {"prompt without a line end", ">", {"\r\n", "> "}, Found::kReply, 1},
      {"ERROR while waiting for the prompt", ">", {"\r\nERROR\r\n"}, Found::kError, 0},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scanner for each case, since it keeps between calls what it has already scanned.
    ReplyScanner scanner(c.wait_for);
    std::string text;
    Found found = Found::kNothing;
    int at = -1;
    // Each pass adds one piece and scans the whole text so far, as the waiting loop does; the loop
    // stops at the first result, so at is the piece that decided.
    for (size_t i = 0; i < c.pieces.size() && found == Found::kNothing; ++i) {
      text += c.pieces[i];
      found = scanner.Scan(text);
      if (found != Found::kNothing) at = static_cast<int>(i);
    }
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(at, c.at_piece);
  }
}

}  // namespace
