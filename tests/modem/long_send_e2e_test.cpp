// Long texts and delivery reports on send and sendlog, run as a user runs
// them against the fake modem: the PDUs it takes (read back by a decoder of
// the tests' own), the console lines, the send log, MsgRef and OutStatus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/fake_modem.h"
#include "support/profile_value.h"
#include "support/program.h"
#include "support/submit_pdu.h"

namespace {

using test_pdu::DecodeSubmit;
using test_pdu::JoinSubmits;
using test_pdu::Submit;
using ::testing::ElementsAre;
using ::testing::EndsWith;

// Runs send and sendlog with long texts and report requests against the fake modem, and reads the
// submitted PDUs back with the tests' own decoder. Each case checks the console lines with times
// masked, the PDUs' header fields and part lengths, the OutSMS_ log record with its time masked,
// and the MsgRef and OutStatus values under the device's profile section. Table tests reset the
// modem record, the profile or the log folder on each pass, so the stored reference and the log
// start over.
const std::string kQuit = "\nPress ENTER to quit\n";

// 400 characters of the 7-bit alphabet, 400 septets.
std::string GsmText(size_t length) {
  // Repeats an ASCII sentence of alphabet characters and cuts it to length, so GsmText(n) is n
  // septets and GsmText(160) is a prefix of GsmText(400).
  const std::string sentence = "The quick brown fox jumps over the lazy dog 0123456789. ";
  std::string text;
  while (text.size() < length) text += sentence;
  return text.substr(0, length);
}

// 140 UTF-16 units that need UCS2.
std::string Ucs2Text() {
  std::string text;
  // Seven characters outside the 7-bit alphabet, twenty times: 140 UTF-16 units, too many for one
  // UCS2 message.
  for (int i = 0; i < 20; ++i) text += "Привет!";
  return text;
}

std::string Masked(const std::string& out) {
  // Keeps the "Begins at: " or " @ " prefix through $1 and replaces the rest of that line with
  // <time>.
  static const std::regex time_text("(Begins at: | @ )[^\r\n]+\n");
  return std::regex_replace(out, time_text, "$1<time>\n");
}

// The send log with each record's time replaced by <time>.
std::string MaskedLog(const std::string& log) {
  // The pattern takes in the quotes, so the record's time field becomes a bare <time>, just as
  // Record writes it.
  static const std::regex when(R"("\d{4}-[A-Z][a-z]{2}-\d{2} \d{2}:\d{2}:\d{2}")");
  return std::regex_replace(log, when, "<time>");
}

class LongSendTest : public ::testing::Test {
 protected:
  RunResult Send(const std::string& mobile, const std::string& text, std::vector<std::string> more = {}) {
    // Always sendlog with country code 65, so 91234567 is submitted as 6591234567.
    std::vector<std::string> args = {"/action=sendlog", modem_.PortOption(), "/ccode=65", "/mobile=" + mobile,
                                     "/msg=" + text};
    args.insert(args.end(), more.begin(), more.end());
    return program_.Run(args);
  }

  std::string Device() const { return "COM" + modem_.SlavePath(); }
  std::string Profile(const std::string& key) const {
    return ProfileValue(program_.Path("quorvex.ini"), Device(), key);
  }
  std::string Record(const std::string& outcome, const std::string& number, const std::string& text,
                     const std::string& references = "-") const {
    // references "-" leaves the sixth field out; any other value, even an empty one, adds it
    // quoted. For example, "0;1" ends the record with ",\"0;1\"" after the device.
    return "\"" + outcome + "\",\"" + number + "\",<time>,\"" + text + "\",\"" + Device() + "\"" +
           (references == "-" ? "" : ",\"" + references + "\"") + "\n";
  }

  FakeModem modem_;
  Program program_;
};

TEST_F(LongSendTest, LongTextsGoAsConcatenatedPartsUpToTheLimit) {
  struct Case {
    std::string text;
    std::string parts;
    std::vector<size_t> lengths;  // of each part's text, in characters of the alphabet
    std::string sent;             // what the parts carry, joined
    const char* note;
  };
  const std::string gsm = GsmText(400);
  const std::string ucs2 = Ucs2Text();
  // A 7-bit part carries 153 septets because the concatenation header takes room in a 160-septet
  // message: 400 = 153 + 153 + 94, and /parts=2 stops at 306. UCS2 parts carry 67 units: 140 = 67
  // + 67 + 6.
  const Case cases[] = {
      {gsm, "/parts=3", {153, 153, 94}, gsm, "400 septets in three parts"},
      {gsm, "/parts=2", {153, 153}, gsm.substr(0, 306), "cut after two parts"},
      {ucs2, "/parts=5", {67, 67, 6}, ucs2, "UCS2 parts of 67 units"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    modem_.ClearRecord();
    // Emptying the profile on each pass means no MsgRef is stored, hence reference 0 and a stored
    // 1 in every case.
    program_.WriteFile("quorvex.ini", "");
    std::filesystem::remove_all(program_.Path("logs"));
    const RunResult r = Send("91234567", c.text, {c.parts});

    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_EQ(Masked(r.out), "Begins at: <time>\nOK => 91234567 @ <time>\n" + kQuit)
        << "one line for the number";
    const std::vector<std::string> pdus = modem_.SentPdus();
    ASSERT_EQ(pdus.size(), c.lengths.size());
    EXPECT_EQ(JoinSubmits(pdus), c.sent) << "a reference decoder joins the parts back into the text";
    for (size_t k = 0; k < pdus.size(); ++k) {
      const Submit s = DecodeSubmit(pdus[k]);
      EXPECT_EQ(s.first_octet, 0x51u) << "TP-UDHI beside the first octet's usual bits";
      EXPECT_EQ(s.destination, "6591234567");
      ASSERT_TRUE(s.part.has_value());
      EXPECT_EQ(s.part->reference, 0u) << "MsgRef absent counts as 0";
      EXPECT_FALSE(s.part->wide);
      // Lengths count UTF-16 units, which for the ASCII 7-bit text equal septets.
      EXPECT_EQ(text::Utf16Length(s.text), c.lengths[k]);
    }
    EXPECT_EQ(Profile("MsgRef"), "1") << "the next reference is stored";
    EXPECT_EQ(Profile("OutStatus"), "OK");
    // sent is the whole text only when all of it fit within the parts allowed; with /parts=2 the
    // record holds the 306 characters sent.
    EXPECT_EQ(MaskedLog(program_.ReadLog("OutSMS_")), Record("Sent", "91234567", c.sent))
        << "one record with the whole text sent";
  }
}

TEST_F(LongSendTest, TextThatFitsOneMessageGoesWithoutAHeaderAndTakesNoReference) {
  program_.WriteFile("quorvex.ini", "[" + Device() + "]\nMsgRef=7\n");
  const RunResult r = Send("91234567", "abc", {"/parts=3"});

  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_THAT(modem_.SentPdus(), ElementsAre("0011000A9156193254760000FF0361F118"))
      << "exactly as /parts=1 sends it";
  // A text that fits one message takes no reference, so the stored 7 is left unchanged.
  EXPECT_EQ(Profile("MsgRef"), "7");
}

TEST_F(LongSendTest, ReferenceCountsOnPerMessageAndWraps) {
  struct Case {
    std::string stored;  // MsgRef before the run; "" for none
    unsigned first;
    std::string after;
  };
  const Case cases[] = {
      {"", 0, "2"}, {"41", 41, "43"}, {"254", 254, "0"}, {"255", 255, "1"}, {"junk", 0, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("MsgRef=" + c.stored);
    modem_.ClearRecord();
    program_.WriteFile("quorvex.ini",
                       c.stored.empty() ? "" : "[" + Device() + "]\nMsgRef=" + c.stored + "\n");

    // 200 septets go as parts of 153 and 47 to each of two numbers, four PDUs in all.
    const RunResult r = Send("91234567;99876543", GsmText(200), {"/parts=2"});

    EXPECT_EQ(r.exit_code, 0) << r;
    const std::vector<std::string> pdus = modem_.SentPdus();
    ASSERT_EQ(pdus.size(), 4u) << "two numbers, two parts each";
    EXPECT_EQ(DecodeSubmit(pdus[0]).part->reference, c.first);
    // Both parts of one message share its reference.
    EXPECT_EQ(DecodeSubmit(pdus[1]).part->reference, c.first);
    EXPECT_EQ(DecodeSubmit(pdus[2]).part->reference, (c.first + 1) % 256) << "each number's message its own";
    EXPECT_EQ(Profile("MsgRef"), c.after);
  }
}

TEST_F(LongSendTest, RefusedPartStopsThatNumberOnlyAndLogsItFail) {
  // Nth(2) refuses the second submission after its PDU, which is the first number's second part.
  modem_.AddFault("AT+CMGS", Fault::CmsError(500).AfterPdu().Nth(2));  // the first number's second part
  const std::string text = GsmText(400);

  const RunResult r = Send("91234567;99876543", text, {"/parts=3"});

  EXPECT_EQ(r.exit_code, 1) << r;
  EXPECT_EQ(Masked(r.out), "Begins at: <time>\nFail => 91234567 @ <time>\nOK => 99876543 @ <time>\n" + kQuit);
  const std::vector<std::string> pdus = modem_.SentPdus();
  // Only accepted PDUs are listed: the first number's first part, then the second number's three
  // parts. So pdus[0] belongs to the first number, and pdus[1] to pdus[3] join into the whole
  // text.
  ASSERT_EQ(pdus.size(), 4u) << "the first number's third part never went";
  EXPECT_EQ(modem_.Commands().size(), 10u)
      << "2 parts of the first number, 3 of the second, each AT+CMGS and PDU";
  EXPECT_EQ(DecodeSubmit(pdus[0]).destination, "6591234567");
  EXPECT_EQ(JoinSubmits({pdus[1], pdus[2], pdus[3]}), text);
  EXPECT_EQ(MaskedLog(program_.ReadLog("OutSMS_")),
            Record("Fail", "91234567", text) + Record("Sent", "99876543", text));
  EXPECT_EQ(Profile("OutStatus"), "OK") << "as for one message: the last submission's outcome";
}

TEST_F(LongSendTest, ReportAsksForStatusReportsAndLogsTheReferences) {
  // Sets the reference the modem gives back for each submission; over the four parts it counts
  // 254, 255, 0, 1, wrapping at 256.
  modem_.SetNextReference(254);
  const std::string text = GsmText(200);

  const RunResult r = Send("91234567;99876543", text, {"/parts=2", "/report"});

  EXPECT_EQ(r.exit_code, 0) << r;
  std::vector<bool> requests;
  for (const std::string& pdu : modem_.SentPdus())
    requests.push_back(DecodeSubmit(pdu).status_report_request);
  EXPECT_THAT(requests, ElementsAre(true, true, true, true)) << "TP-SRR in every part";
  EXPECT_THAT(modem_.References(), ElementsAre(254, 255, 0, 1));
  EXPECT_EQ(MaskedLog(program_.ReadLog("OutSMS_")),
            Record("Sent", "91234567", text, "254;255") + Record("Sent", "99876543", text, "0;1"));
}

TEST_F(LongSendTest, ReportOnOneMessageAndItsAbsence) {
  struct Case {
    std::vector<std::string> options;
    bool request;
    std::string record_end;
  };
  const Case cases[] = {
      {{"/report"}, true, "\",\"42\"\n"},
      {{}, false, "\"\n"},
      {{"/Report"}, false, "\"\n"},  // a switch is compared exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "none" : c.options[0]);
    modem_.ClearRecord();
    modem_.SetNextReference(42);
    std::filesystem::remove_all(program_.Path("logs"));

    const RunResult r = Send("91234567", "abc", c.options);

    EXPECT_EQ(r.exit_code, 0) << r;
    ASSERT_EQ(modem_.SentPdus().size(), 1u);
    const Submit s = DecodeSubmit(modem_.SentPdus()[0]);
    EXPECT_EQ(s.status_report_request, c.request);
    EXPECT_FALSE(s.part.has_value());
    EXPECT_THAT(program_.ReadLog("OutSMS_"), EndsWith(Device() + c.record_end));
  }
}

TEST_F(LongSendTest, ReferenceWhoseLineComesInPiecesIsLoggedWhole) {
  modem_.SetNextReference(123);
  // "+CMGS:" arrives first, its number a little later.
  modem_.AddFault("AT+CMGS", Fault::Split(10, std::chrono::milliseconds(20)).AfterPdu());

  const RunResult r = Send("91234567", "abc", {"/report"});

  EXPECT_EQ(r.exit_code, 0) << r;
  // The record shows 123 in full, although the reply arrived in pieces.
  EXPECT_THAT(program_.ReadLog("OutSMS_"), EndsWith(Device() + "\",\"123\"\n"));
}

TEST_F(LongSendTest, InvalidPartsIsRefusedBeforeTheLinkOpens) {
  struct Case {
    std::string option;
    std::string ini;
    std::string out;
  };
  const Case cases[] = {
      {"/parts=0", "", "Invalid parts (1-255)\n"},
      {"/parts=256", "", "Invalid parts (1-255)\n"},
      {"/parts=2x", "", "Invalid parts (1-255)\n"},
      {"/parts=", "", "Invalid parts (1-255)\n"},
      {"", "[Defaults]\nParts=-1\n", "Invalid parts (1-255)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + c.ini);
    program_.WriteFile("quorvex.ini", c.ini);
    std::vector<std::string> args = {"/action=send", modem_.PortOption(), "/mobile=91234567", "/msg=abc"};
    if (!c.option.empty()) args.push_back(c.option);
    const RunResult r = program_.Run(args);
    EXPECT_EQ(r.exit_code, 2) << r;
    EXPECT_EQ(r.out, c.out + kQuit);
  }
  // None of the refused runs sent anything to the modem.
  EXPECT_TRUE(modem_.Commands().empty());

  const RunResult both = program_.Run({"/action=send", modem_.PortOption(), "/parts=300"});
  // With no text, no number and a bad parts value, all three complaints are printed, the parts one
  // last.
  EXPECT_EQ(both.out,
            "Text message is empty!\nThe mobile number is missing!\nInvalid parts (1-255)\n" + kQuit)
      << "after the usual checks, on a line of its own";
}

TEST_F(LongSendTest, StoredPartsIsTheDefault) {
  // A stored default of 3 parts sends 400 septets as three PDUs.
  program_.WriteFile("quorvex.ini", "[Defaults]\nParts=3\n");
  const RunResult r = Send("91234567", GsmText(400));
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(modem_.SentPdus().size(), 3u);

  modem_.ClearRecord();
  const RunResult one = Send("91234567", GsmText(400), {"/parts=1"});
  EXPECT_EQ(one.exit_code, 0) << one;
  ASSERT_EQ(modem_.SentPdus().size(), 1u) << "/parts= wins over the stored value";
  // /parts=1 cuts the 400 septets to the first 160, sent as one PDU without a header.
  EXPECT_EQ(DecodeSubmit(modem_.SentPdus()[0]).text, GsmText(160));
}

}  // namespace
