// Unsolicited lines taken out of the modem's text, and the notices read
// from them.
#include "modem/unsolicited.h"

#include <gtest/gtest.h>

#include "modem/notification.h"

namespace {

// Left is what must remain as the command's own reply, and kept is the notices taken out, in
// arrival order. The cases include a notice wedged between a +CMGL header and its PDU, a +CMT
// whose PDU line must leave with it, and an echoed command. One reply has quoted fields that
// merely contain "RING" or "+CMTI:"; it must not be touched.
TEST(UnsolicitedTest, RepliesKeepTheirLinesAndLoseTheModemsOwn) {
  struct Case {
    const char* name;
    std::string command;
    std::string reply;
    std::string left;
    std::deque<std::string> kept;
  };
  // This is the hex line that follows a +CMGL or +CMT header. The reader must tie it to the right
  // header when a notice comes between them.
  const std::string kPdu = "07911326040000F0040B911346610089F60000208062917314080CC8F71D14969741F977FD07";
  const Case cases[] = {
      {"a notice between a header and its PDU", "AT+CMGL=4",
       "\r\n+CMGL: 1,0,,30\r\n\r\n+CMTI: \"SM\",2\r\n" + kPdu + "\r\n\r\nOK\r\n",
       "\r\n+CMGL: 1,0,,30\r\n" + kPdu + "\r\n\r\nOK\r\n", {"+CMTI: \"SM\",2"}},
      {"a ring and a maker's line before OK", "AT+CPMS=\"SM\"",
       "\r\n+CPMS: 1,30,1,30,1,30\r\n\r\nRING\r\n\r\n^RSSI:12\r\n\r\nOK\r\n",
       "\r\n+CPMS: 1,30,1,30,1,30\r\n\r\nOK\r\n", {"RING", "^RSSI:12"}},
      {"what the command asked for stays", "AT+CREG?", "\r\n+CREG: 0,1\r\n\r\nOK\r\n",
       "\r\n+CREG: 0,1\r\n\r\nOK\r\n", {}},
      {"a delivered message goes with its PDU", "AT", "\r\n+CMT: ,30\r\n" + kPdu + "\r\n\r\nOK\r\n",
       "\r\nOK\r\n", {"+CMT: ,30\r\n" + kPdu}},
      {"a notice echoed first", "AT", "AT\r\n\r\n+CDSI: \"SR\",7\r\n\r\nOK\r\n", "AT\r\n\r\nOK\r\n",
       {"+CDSI: \"SR\",7"}},
      {"text that merely starts alike", "AT+CPBR=1", "\r\n+CPBR: 1,\"RING\",129,\"+CMTI:\"\r\n\r\nOK\r\n",
       "\r\n+CPBR: 1,\"RING\",129,\"+CMTI:\"\r\n\r\nOK\r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnsolicitedLines lines;
    // StartReply names the command, so the lines its reply asks for stay in the reply: +CREG for
    // AT+CREG? and +CPMS for AT+CPMS.
    lines.StartReply(c.command);
    // Byte by byte, as a slow line brings it, and all at once.
    std::string reply;
    // TakeFromReply runs after every single byte. A line that is not yet complete must be left in
    // place until its end arrives. The final text must equal the same left as the all-at-once
    // pass, so a notice cut mid-line is neither lost nor separated from its PDU.
    for (char ch : c.reply) {
      reply += ch;
      lines.TakeFromReply(reply);
    }
    EXPECT_EQ(reply, c.left);
    EXPECT_EQ(lines.Take(), c.kept);
    std::string whole = c.reply;
    // The reader is restarted for the whole-text pass; Take above has already emptied its queue.
    // The return value is true exactly when a notice was removed, which is why it is compared with
    // !c.kept.empty().
    lines.StartReply(c.command);
    EXPECT_EQ(lines.TakeFromReply(whole), !c.kept.empty());
    EXPECT_EQ(whole, c.left);
  }
}

// Between replies, stray OK and ERROR lines and the rest of an old reply are dropped, and complete
// notices are queued. Only an unfinished start that could still become a notice, here "+CM", is
// left in the buffer.
TEST(UnsolicitedTest, TextBetweenRepliesKeepsOnlyNoticesAndTheirUnfinishedStart) {
  UnsolicitedLines lines;
  std::string idle = "\r\nOK\r\n+CMTI: \"SM\",3\r\nERROR\r\n+CDSI: \"SM\",4\r\n+CM";
  lines.TakeFromIdleText(idle);
  EXPECT_EQ(idle, "+CM") << "may still become a notice: the next reply completes it";
  EXPECT_EQ(lines.Take(), (std::deque<std::string>{"+CMTI: \"SM\",3", "+CDSI: \"SM\",4"}));

  // "+CMGS: 1" has no line end, yet it is dropped: it cannot be the start of a notice.
  std::string late = "\r\nOK\r\n+CMGS: 1";
  lines.TakeFromIdleText(late);
  EXPECT_EQ(late, "") << "the rest of an old reply is dropped, unfinished or not";
  // A line that starts like a notice but runs to 600 characters with no line end is thrown away
  // rather than held. This keeps the idle buffer from growing without bound.
  std::string noise = "+CMTI: " + std::string(600, 'x');
  lines.TakeFromIdleText(noise);
  EXPECT_EQ(noise, "") << "no notice is that long";

  // Queues kMostKept + 5 RING lines with no Take in between, so the queue's upper bound is
  // exercised.
  for (size_t i = 0; i < UnsolicitedLines::kMostKept + 5; ++i) {
    std::string one = "RING\r\n";
    lines.TakeFromIdleText(one);
  }
  EXPECT_EQ(lines.Take().size(), UnsolicitedLines::kMostKept) << "a bounded queue";
}

// Valid notices are +CMTI (a message) and +CDSI (a report) followed by a memory name, quoted or
// bare, then a comma and a numeric index. The memory comes back upper-cased, and spaces after the
// comma are allowed. A missing or non-numeric index, a missing memory, or any other prefix gives
// nullopt.
TEST(NotificationTest, ReadsTheMemoryAndIndexOfANotice) {
  struct Case {
    std::string line;
    bool valid;
    Notification::Kind kind;
    std::string memory;
    int index;
  };
  const Case cases[] = {
      {"+CMTI: \"SM\",3", true, Notification::Kind::kMessage, "SM", 3},
      {"+CMTI: \"me\", 12", true, Notification::Kind::kMessage, "ME", 12},
      {"+CDSI: \"SR\",0", true, Notification::Kind::kReport, "SR", 0},
      {"+CMTI: SM,7", true, Notification::Kind::kMessage, "SM", 7},
      {"+CMTI: \"SM\",", false, {}, "", 0},
      {"+CMTI: \"SM\",x1", false, {}, "", 0},
      {"+CMTI: 3", false, {}, "", 0},
      {"+CREG: 1", false, {}, "", 0},
      {"RING", false, {}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<Notification> n = ParseNotification(c.line);
    ASSERT_EQ(n.has_value(), c.valid);
    if (!n) continue;
    EXPECT_EQ(n->kind, c.kind);
    EXPECT_EQ(n->memory, c.memory);
    EXPECT_EQ(n->index, c.index);
  }
}

}  // namespace
