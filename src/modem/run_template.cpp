/*
 * Turns a run reaction's template into the argument words of a program. The leading "run " is
 * taken out, the rest is split at blanks with quotes grouping, and each word gets the message
 * fields in place of its placeholders. Splitting comes before filling, so blanks or quotes inside
 * a field never make new words.
 */
#include "modem/run_template.h"

#include "text/numeric.h"
#include "text/text.h"

namespace {

constexpr std::string_view kRun = "run ";
constexpr std::string_view kMsisdn = "$msisdn$";
constexpr std::string_view kSmsText = "$smstext$";
constexpr std::string_view kTime = "$time$";
constexpr std::string_view kSmsc = "$smsc$";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool MatchesAt(std::string_view word, size_t at, std::string_view placeholder) {
  return text::StartsWithNoCase(word.substr(at), placeholder);
}

}  // namespace

bool SplitTemplateWords(std::string_view line, std::vector<std::string>& words) {
  words.clear();
  std::string word;
  bool in_word = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (IsBlank(c)) {
      // in_word, not a non-empty word, decides the push, so a bare '' gives an empty argument.
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
      continue;
    }
    in_word = true;
    if (c != '\'' && c != '"') {
      word += c;
      continue;
    }
    // Only the same quote character closes the piece: a'b c'd gives the single word "ab cd". On an
    // unclosed quote, the words gathered so far stay in the vector.
    const size_t close = line.find(c, i + 1);
    if (close == std::string_view::npos) return false;
    word.append(line.substr(i + 1, close - i - 1));
    i = close;
  }
  if (in_word) words.push_back(std::move(word));
  return true;
}

std::string FillPlaceholders(std::string_view word, const ReceivedSms& sms) {
  const bool unicode = IsUnicodeText(sms.text);
  const std::string quoted_text = text::ReplaceAll(sms.text, "'", "''");
  std::string out;
  size_t i = 0;
  while (i < word.size()) {
    // For '$smstext$ with Unicode text, the quote is consumed and written again after N, giving
    // N'text. Only the message text has its quotes doubled; the other fields go in as they are.
    if (unicode && word[i] == '\'' && MatchesAt(word, i + 1, kSmsText)) {
      out += "N'" + quoted_text;
      i += 1 + kSmsText.size();
    } else if (word[i] != '$') {
      out += word[i++];
    } else if (MatchesAt(word, i, kMsisdn)) {
      out += sms.msisdn;
      i += kMsisdn.size();
    } else if (MatchesAt(word, i, kSmsText)) {
      out += quoted_text;
      i += kSmsText.size();
    } else if (MatchesAt(word, i, kTime)) {
      out += sms.time_stamp;
      i += kTime.size();
    } else if (MatchesAt(word, i, kSmsc)) {
      out += sms.smsc;
      i += kSmsc.size();
    } else {
      // A $ that starts no placeholder is copied, and the scan moves on by one character.
      out += word[i++];
    }
  }
  return out;
}

bool BuildRunCommand(std::string_view reaction, const ReceivedSms& sms,
                     std::vector<std::string>& words) {
  // Only a leading "run " is the reaction's name; one further on belongs to
  // the command line ("runner.sh --dry-run $msisdn$").
  if (text::StartsWithNoCase(reaction, kRun)) reaction.remove_prefix(kRun.size());
  if (!SplitTemplateWords(reaction, words)) return false;
  for (std::string& word : words) word = FillPlaceholders(word, sms);
  return true;
}
