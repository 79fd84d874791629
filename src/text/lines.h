#pragma once
// Lines of a text file, whatever system wrote it: CR LF, LF and a lone CR
// each end a line. Everything the program writes ends its lines with LF.
#include <string>
#include <string_view>
#include <vector>

namespace text {

// The lines without their line ends. Like Split, empty lines are kept and a
// text that ends with a line end gives an empty last item ("a\r\nb\n" ->
// a, b, ""), so callers see exactly the lines there are.
std::vector<std::string> SplitLines(std::string_view s);

}  // namespace text
