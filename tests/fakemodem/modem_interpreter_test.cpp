// The fake modem's command interpreter, bytes in and bytes out.
#include "support/modem_interpreter.h"

#include <gtest/gtest.h>

namespace {

// An SMS-DELIVER in the 7-bit alphabet ("How are you?"), with a 7-octet
// service-centre field: 30 octets after it.
const std::string kDeliver = "07911326040000F0040B911346610089F60000208062917314080CC8F71D14969741F977FD07";
// An SMS-SUBMIT without service-centre address: 23 octets after "00".
const std::string kSubmit = "0011000B916407281553F80000AA0AE8329BFD4697D9EC37";

// Each test shares one storage between the fixture and the interpreter: tests fill and inspect
// memories through storage and talk to the modem through Say. storage is declared before modem
// because modem is built from it, and members are built in declaration order.
class InterpreterTest : public ::testing::Test {
 protected:
  // Everything the modem answers to `bytes`, waits ignored.
  std::string Say(std::string_view bytes) {
    std::string out;
    // Feed gives the reply as timed pieces. Joining their bytes and dropping the delays lets a
    // split or delayed reply compare as one string.
    for (const ModemOutput& o : modem.Feed(bytes)) out += o.bytes;
    return out;
  }

  ModemStorage storage;
  ModemInterpreter modem{storage};
};

// One command exchange: echo is the state set before in is fed, and out is the whole reply
// expected.
struct Exchange {
  const char* name;
  bool echo;
  std::string in;
  std::string out;
  // Lets gtest print a failing case by its name instead of dumping every field.
  friend void PrintTo(const Exchange& e, std::ostream* os) { *os << e.name; }
};

class ExchangeTest : public InterpreterTest, public ::testing::WithParamInterface<Exchange> {};

TEST_P(ExchangeTest, AnswersLikeAModem) {
  modem.SetEcho(GetParam().echo);
  EXPECT_EQ(Say(GetParam().in), GetParam().out);
}

// The name field doubles as the test name, so each must be unique and usable as one. With echo on,
// ATE0 is itself still echoed before echo stops. In SendEchoesPdu the ESC byte ends the PDU
// without sending it, so the reply after the echoed PDU is a bare OK with no +CMGS. Send's 23
// counts kSubmit's octets after its leading "00", so 24 gives +CMS ERROR: 304.
INSTANTIATE_TEST_SUITE_P(
    Commands, ExchangeTest,
    ::testing::Values(
        Exchange{"EchoesUntilAte0", true, "AT\rATE0\rAT\r", "AT\r\r\nOK\r\nATE0\r\r\nOK\r\n\r\nOK\r\n"},
        Exchange{"Ate1TurnsEchoOn", false, "ATE1\rAT\r", "\r\nOK\r\nAT\r\r\nOK\r\n"},
        Exchange{"AtzTurnsEchoOn", false, "ATZ\rAT\r", "\r\nOK\r\nAT\r\r\nOK\r\n"},
        Exchange{"LowerCase", false, "at\r", "\r\nOK\r\n"},
        Exchange{"UnknownCommand", false, "AT+XYZ\r", "\r\nERROR\r\n"},
        Exchange{"EmptyLineIgnored", false, "\r\n\r", ""},
        Exchange{"PduMode", false, "AT+CMGF=0\rAT+CMGF?\r", "\r\nOK\r\n\r\n+CMGF: 0\r\n\r\nOK\r\n"},
        Exchange{"BadMode", false, "AT+CMGF=2\r", "\r\nERROR\r\n"},
        Exchange{"Send", false, "AT+CMGS=23\r" + kSubmit + "\x1a",
                 "\r\n> \r\n+CMGS: 1\r\n\r\nOK\r\n"},
        Exchange{"SendEchoesPdu", true, "AT+CMGS=23\r0011\x1b", "AT+CMGS=23\r\r\n> 0011\r\nOK\r\n"},
        Exchange{"SendWrongLength", false, "AT+CMGS=24\r" + kSubmit + "\x1a",
                 "\r\n> \r\n+CMS ERROR: 304\r\n"},
        Exchange{"SendNotHex", false, "AT+CMGS=1\r00zz\x1a", "\r\n> \r\n+CMS ERROR: 304\r\n"},
        Exchange{"SendInTextMode", false, "AT+CMGF=1\rAT+CMGS=23\r",
                 "\r\nOK\r\n\r\n+CMS ERROR: 302\r\n"},
        Exchange{"StrayCtrlZDropsLine", false, "00AB\x1a" "AT\r", "\r\nOK\r\n"},
        Exchange{"UnknownMemory", false, "AT+CPMS=\"XX\"\r", "\r\n+CMS ERROR: 302\r\n"},
        Exchange{"EmptyList", false, "AT+CMGL=4\r", "\r\nOK\r\n"},
        Exchange{"BadListStatus", false, "AT+CMGL=9\r", "\r\n+CMS ERROR: 304\r\n"},
        Exchange{"DeleteMissing", false, "AT+CMGD=5\r", "\r\n+CMS ERROR: 321\r\n"},
        Exchange{"PhonebookRange", false, "AT+CPBS=\"SM\"\rAT+CPBR=?\r",
                 "\r\nOK\r\n\r\n+CPBR: (1-250),40,14\r\n\r\nOK\r\n"},
        Exchange{"UnknownPhonebook", false, "AT+CPBS=\"XX\"\r", "\r\n+CME ERROR: 3\r\n"},
        Exchange{"StatusReportsAreMessagesOnly", false, "AT+CPMS=\"SR\"\rAT+CPBS=\"SR\"\r",
                 "\r\n+CPMS: 0,30,0,30,0,30\r\n\r\nOK\r\n\r\n+CME ERROR: 3\r\n"},
        Exchange{"ReadOutOfRange", false, "AT+CPBR=1,251\r", "\r\n+CME ERROR: 21\r\n"},
        Exchange{"WriteNothing", false, "AT+CPBW=\r", "\r\nERROR\r\n"},
        Exchange{"Identity", false, "AT+CGMI\rat+cgmm\rAT+CGSN\r",
                 "\r\nExample Modems\r\n\r\nOK\r\n\r\nEM-100\r\n\r\nOK\r\n\r\n490154203237518\r\n\r\nOK\r\n"},
        Exchange{"SignalAndSim", true, "AT+CSQ\rAT+CPIN?\r",
                 "AT+CSQ\r\r\n+CSQ: 21,99\r\n\r\nOK\r\nAT+CPIN?\r\r\n+CPIN: READY\r\n\r\nOK\r\n"},
        Exchange{"SignalRange", false, "AT+CSQ=?\r", "\r\n+CSQ: (0-31,99),(0-7,99)\r\n\r\nOK\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InterpreterTest, ListsUnreadOnceThenAllAndDeletes) {
  storage.PutMessage("SM", {3, MessageStatus::kUnread, kDeliver});
  storage.PutMessage("SM", {1, MessageStatus::kRead, kDeliver});
  modem.SetEcho(false);
  // The header holds the index, status 0 for unread, an empty field, and 30, the octets of
  // kDeliver after its service-centre field.
  const std::string header3 = "+CMGL: 3,0,,30\r\n" + kDeliver + "\r\n";
  // +CPMS gives used and total for each of the three memories: 2 stored of 30.
  EXPECT_EQ(Say("AT+CPMS=\"SM\"\r"), "\r\n+CPMS: 2,30,2,30,2,30\r\n\r\nOK\r\n");
  EXPECT_EQ(Say("AT+CMGL=0\r"), "\r\n" + header3 + "\r\nOK\r\n");
  EXPECT_EQ(Say("AT+CMGL=0\r"), "\r\nOK\r\n");  // listing marked it read
  // Listing all (4) goes by index, 1 before 3, although 3 was stored first, and both now show
  // status 1.
  EXPECT_EQ(Say("AT+CMGL=4\r"),
            "\r\n+CMGL: 1,1,,30\r\n" + kDeliver + "\r\n+CMGL: 3,1,,30\r\n" + kDeliver + "\r\n\r\nOK\r\n");
  EXPECT_EQ(Say("AT+CMGD=3\r"), "\r\nOK\r\n");
  ASSERT_EQ(storage.Messages("SM").size(), 1u);
  EXPECT_EQ(storage.Messages("SM")[0].index, 1);
}

TEST_F(InterpreterTest, ReadsOneMessageAndNamesNewOnesOnlyWhenAsked) {
  storage.PutMessage("SM", {2, MessageStatus::kUnread, kDeliver});
  modem.SetEcho(false);
  EXPECT_EQ(Say("AT+CMGR=2\r"), "\r\n+CMGR: 0,,30\r\n" + kDeliver + "\r\n\r\nOK\r\n");
  EXPECT_EQ(Say("AT+CMGR=2\r"), "\r\n+CMGR: 1,,30\r\n" + kDeliver + "\r\n\r\nOK\r\n") << "now read";
  // A missing index gives +CMS ERROR: 321, the same answer AT+CMGD gives.
  EXPECT_EQ(Say("AT+CMGR=3\r"), "\r\n+CMS ERROR: 321\r\n");

  EXPECT_EQ(modem.Notice("SM", 2, false), "") << "no notices until AT+CNMI asks";
  // This setting turns on +CMTI for new messages and +CDSI for status reports; AT+CNMI? gives the
  // setting back as written.
  EXPECT_EQ(Say("AT+CNMI=2,1,0,2,0\rAT+CNMI?\r"), "\r\nOK\r\n\r\n+CNMI: 2,1,0,2,0\r\n\r\nOK\r\n");
  EXPECT_EQ(modem.Notice("SM", 2, false), "\r\n+CMTI: \"SM\",2\r\n");
  EXPECT_EQ(modem.Notice("ME", 5, true), "\r\n+CDSI: \"ME\",5\r\n");
  EXPECT_EQ(Say("AT+CNMI=2,2,0,1,0\r"), "\r\n+CMS ERROR: 303\r\n") << "messages and reports routed: not here";
  EXPECT_EQ(Say("AT+CNMI=2,1\r"), "\r\nOK\r\n");
  EXPECT_EQ(modem.Notice("ME", 5, true), "") << "reports no longer named";

  // Restart turns notices off and echo back on, as a modem does at power-on.
  modem.Restart();
  EXPECT_EQ(modem.Notice("SM", 2, false), "");
  EXPECT_TRUE(modem.Echo());
}

TEST_F(InterpreterTest, MemoriesAreSeparate) {
  storage.PutMessage("ME", {7, MessageStatus::kUnread, kDeliver});
  modem.SetEcho(false);
  EXPECT_EQ(Say("AT+CMGL=4\r"), "\r\nOK\r\n");
  // Memory names are matched without regard to case. AT+CMGL lists only the memory that AT+CPMS
  // chose, which is SM until changed.
  Say("AT+CPMS=\"me\"\r");
  EXPECT_EQ(Say("AT+CMGL=4\r"), "\r\n+CMGL: 7,0,,30\r\n" + kDeliver + "\r\n\r\nOK\r\n");
}

TEST_F(InterpreterTest, PhonebookLinesRoundTripVerbatim) {
  // The name holds a comma and inner quotes. The interpreter keeps the written line as it came, so
  // it reads back byte for byte.
  const std::string odd = "2,\"+4412\",145,\"Zoë, \"Jr\" OK\"";
  storage.PutEntry("ME", {1, PhonebookLine(1, "91234567", 129, "Ann")});
  modem.SetEcho(false);
  EXPECT_EQ(Say("AT+CPBS=\"ME\"\rAT+CPBW=" + odd + "\r"), "\r\nOK\r\n\r\nOK\r\n");
  EXPECT_EQ(Say("AT+CPBR=1,250\r"),
            "\r\n+CPBR: 1,\"91234567\",129,\"Ann\"\r\n+CPBR: " + odd + "\r\n\r\nOK\r\n");
  EXPECT_EQ(Say("AT+CPBW=1\r"), "\r\nOK\r\n");  // index alone deletes
  // After index 1 is deleted it is the first free slot, so the new entry lands at 1, ahead of
  // index 2.
  EXPECT_EQ(Say("AT+CPBW=,\"5\",129,\"New\"\r"), "\r\nOK\r\n");  // no index: first free
  ASSERT_EQ(storage.Entries("ME").size(), 2u);
  EXPECT_EQ(storage.Entries("ME")[0].line, "1,\"5\",129,\"New\"");
  // AT+CPBS chose ME, so nothing went into SM.
  EXPECT_TRUE(storage.Entries("SM").empty());
}

TEST_F(InterpreterTest, RecordsBytesCommandsAndPdus) {
  // Echo is left on and the output is ignored here; only the records are checked.
  modem.Feed("ATE0\r\nAT+CMGS=23\r" + kSubmit + "\x1a");
  EXPECT_EQ(modem.Received(), "ATE0\r\nAT+CMGS=23\r" + kSubmit + "\x1a");
  // The stray LF after ATE0 adds no command, and the PDU is recorded both as a command and as a
  // sent PDU.
  EXPECT_EQ(modem.Commands(), (std::vector<std::string>{"ATE0", "AT+CMGS=23", kSubmit}));
  EXPECT_EQ(modem.SentPdus(), std::vector<std::string>{kSubmit});
}

TEST_F(InterpreterTest, ReferencesCountOnAndWrapAfter255) {
  modem.SetEcho(false);
  // Starting at 255 shows the wrap: the next send gets 0, and References keeps both in order.
  modem.SetNextReference(255);
  const std::string send = "AT+CMGS=23\r" + kSubmit + "\x1a";
  EXPECT_EQ(Say(send), "\r\n> \r\n+CMGS: 255\r\n\r\nOK\r\n");
  EXPECT_EQ(Say(send), "\r\n> \r\n+CMGS: 0\r\n\r\nOK\r\n");
  EXPECT_EQ(modem.References(), (std::vector<int>{255, 0}));
}

struct FaultCase {
  const char* name;
  Fault fault;
  std::string in;
  std::string out;
  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class FaultTest : public InterpreterTest, public ::testing::WithParamInterface<FaultCase> {};

// Every case hangs its fault on AT+CMGS, so the case fed plain AT shows that other commands keep
// their normal reply.
TEST_P(FaultTest, ReplacesTheReply) {
  modem.SetEcho(false);
  modem.AddFault("AT+CMGS", GetParam().fault);
  EXPECT_EQ(Say(GetParam().in), GetParam().out);
}

// A whole send: the command, kSubmit's 23 octets, then Ctrl-Z to send it.
const std::string kSend = "AT+CMGS=23\r" + kSubmit + "\x1a";

// A fault replaces one reply, by default the first, which is the prompt. That is why LfOnly
// changes only the "> " line and the errors stand where the prompt would be. AfterPdu moves the
// fault to the reply after Ctrl-Z, and NoPrompt drops the prompt but still takes the PDU. Nth(2)
// spares the first send, cancelled here with ESC, and strikes the second.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    ::testing::Values(
        FaultCase{"Silence", Fault::Silence(), "AT+CMGS=23\r", ""},
        FaultCase{"Error", Fault::Error(), "AT+CMGS=23\r", "\r\nERROR\r\n"},
        FaultCase{"CmsError", Fault::CmsError(500), "AT+CMGS=23\r", "\r\n+CMS ERROR: 500\r\n"},
        FaultCase{"CmeError", Fault::CmeError(10), "AT+CMGS=23\r", "\r\n+CME ERROR: 10\r\n"},
        FaultCase{"Raw", Fault::Raw("junk\n> "), "AT+CMGS=23\r", "junk\n> "},
        FaultCase{"LfOnly", Fault::LfOnly(), kSend, "\n> \r\n+CMGS: 1\r\n\r\nOK\r\n"},
        FaultCase{"LfOnlyAfterPdu", Fault::LfOnly().AfterPdu(), kSend, "\r\n> \n+CMGS: 1\n\nOK\n"},
        FaultCase{"NoPromptStillSends", Fault::NoPrompt(), kSend, "\r\n+CMGS: 1\r\n\r\nOK\r\n"},
        FaultCase{"AfterPdu", Fault::CmsError(38).AfterPdu(), kSend, "\r\n> \r\n+CMS ERROR: 38\r\n"},
        FaultCase{"OtherCommandsUntouched", Fault::Error(), "AT\r", "\r\nOK\r\n"},
        FaultCase{"OnlyTheSecond", Fault::Error().Nth(2), "AT+CMGS=1\r\x1b" "AT+CMGS=1\r",
                  "\r\n> \r\nOK\r\n\r\nERROR\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InterpreterTest, DelayAndSplitShapeTheWrites) {
  modem.SetEcho(false);
  // Split(3, 50 ms) cuts the reply into three writes, and After(200 ms) holds back the first of
  // them.
  modem.AddFault("AT", Fault::Split(3, milliseconds(50)).After(milliseconds(200)));
  const std::vector<ModemOutput> out = modem.Feed("AT\r");
  ASSERT_EQ(out.size(), 3u);
  // The first piece carries the After delay and the later pieces the split gap.
  EXPECT_EQ(out[0].delay, milliseconds(200));
  EXPECT_EQ(out[1].delay, milliseconds(50));
  EXPECT_EQ(out[0].bytes + out[1].bytes + out[2].bytes, "\r\nOK\r\n");
}

TEST_F(InterpreterTest, RefusedCommandHasNoEffect) {
  storage.PutMessage("SM", {1, MessageStatus::kRead, kDeliver});
  modem.SetEcho(false);
  modem.AddFault("AT+CMGD", Fault::Error());
  // A refused command must not act: the error keeps the message stored, and the silenced ATE0
  // leaves echo on.
  modem.AddFault("ATE0", Fault::Silence());
  Say("AT+CMGD=1\r");
  EXPECT_EQ(storage.Messages("SM").size(), 1u);
  modem.SetEcho(true);
  Say("ATE0\r");
  EXPECT_TRUE(modem.Echo());
}

TEST_F(InterpreterTest, WholeModemLfOnly) {
  // Only the modem's own line ends change: the echoed \r stays, and OK is framed by bare LFs.
  modem.SetLfOnly(true);
  EXPECT_EQ(Say("AT\r"), "AT\r\nOK\n");  // the echo keeps what came in
}

}  // namespace
