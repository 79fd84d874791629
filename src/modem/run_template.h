#pragma once
// The command line of the run reaction: the template split into words the
// way a shell splits them, then the message fields put into each word. No
// shell ever sees the result, so a message cannot change what is run.
#include <string>
#include <string_view>
#include <vector>

// The fields of one received message that a template can name.
struct ReceivedSms {
  std::string msisdn;
  std::string text;
  std::string time_stamp;
  std::string smsc;
};

// Words separated by blanks (spaces, tabs); '...' keeps everything inside as
// it stands, "..." too (there is no backslash escape), and quoted pieces
// join the unquoted text around them into one word. False when a quote is
// never closed.
bool SplitTemplateWords(std::string_view line, std::vector<std::string>& words);

// The word with $msisdn$, $smstext$, $time$ and $smsc$ (any case) replaced in
// one pass: text that a field brings in is never searched again. Single
// quotes in the text are doubled. A text that needs Unicode goes in as
// N'text where the placeholder follows a single quote, and like any other
// text elsewhere.
std::string FillPlaceholders(std::string_view word, const ReceivedSms& sms);

// The template of a run reaction ("run prog $msisdn$ ...", any case) as the
// words to start: the "run " it starts with taken out, split, filled. False
// when a quote is never closed.
bool BuildRunCommand(std::string_view reaction, const ReceivedSms& sms,
                     std::vector<std::string>& words);
