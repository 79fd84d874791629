// The fake modem's SIM, registration and identity answers (27.007), bytes
// in and bytes out.
#include <gtest/gtest.h>

#include "support/modem_interpreter.h"

namespace {

// An SMS-SUBMIT without service-centre address: 23 octets after "00".
const std::string kSubmit = "0011000B916407281553F80000AA0AE8329BFD4697D9EC37";

// Echo is off, so each reply holds only the modem's answer and never the command sent to it.
class ReadinessTest : public ::testing::Test {
 protected:
  ReadinessTest() { modem.SetEcho(false); }

  // Feed may return several outputs for one input; their bytes are joined in order so a test
  // compares one string.
  std::string Say(std::string_view bytes) {
    std::string out;
    for (const ModemOutput& o : modem.Feed(bytes)) out += o.bytes;
    return out;
  }

  // storage is declared first, so it is built before modem is constructed from it and destroyed
  // after modem.
  ModemStorage storage;
  ModemInterpreter modem{storage};
};

TEST_F(ReadinessTest, QueriesOfAReadyModem) {
  // One stored message in SM makes CPMS report 1 used out of 30 for each of its three memories.
  storage.PutMessage("SM", {3, MessageStatus::kRead, "00"});
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"AT+CGMI\r", "\r\nExample Modems\r\n\r\nOK\r\n"},
      {"AT+CGMM\r", "\r\nEM-100\r\n\r\nOK\r\n"},
      {"AT+CGMR\r", "\r\n1.2.3\r\n\r\nOK\r\n"},
      {"AT+CGSN\r", "\r\n490154203237518\r\n\r\nOK\r\n"},
      {"AT+CIMI\r", "\r\n001010123456789\r\n\r\nOK\r\n"},
      {"AT+CPIN?\r", "\r\n+CPIN: READY\r\n\r\nOK\r\n"},
      {"AT+CREG?\r", "\r\n+CREG: 0,1\r\n\r\nOK\r\n"},
      {"AT+COPS?\r", "\r\n+COPS: 0,0,\"Test Network\",0\r\n\r\nOK\r\n"},
      {"AT+CSQ\r", "\r\n+CSQ: 21,99\r\n\r\nOK\r\n"},
      {"AT+CSCA?\r", "\r\n+CSCA: \"+6596845999\",145\r\n\r\nOK\r\n"},
      {"AT+CPMS?\r", "\r\n+CPMS: \"SM\",1,30,\"SM\",1,30,\"SM\",1,30\r\n\r\nOK\r\n"},
      {"AT+CPIN=1234\r", "\r\n+CME ERROR: 3\r\n"},
  };
  // The last case shows that a PIN typed while the SIM is already ready gets a CME error, not OK.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Say(c.in), c.out);
  }
}

TEST_F(ReadinessTest, ThreeWrongPinsAskForThePukAndTheRightOneUnlocks) {
  // SetSim(kPin) locks the SIM: a wrong PIN gives error 16, the right one (1234) answers OK and
  // the query then says READY.
  modem.SetSim(SimState::kPin);
  EXPECT_EQ(Say("AT+CPIN?\r"), "\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n");
  EXPECT_EQ(Say("AT+CPIN=0000\r"), "\r\n+CME ERROR: 16\r\n");
  EXPECT_EQ(Say("AT+CPIN=1234\r"), "\r\nOK\r\n");
  EXPECT_EQ(Say("AT+CPIN?\r"), "\r\n+CPIN: READY\r\n\r\nOK\r\n");

  modem.SetSim(SimState::kPin);
  // Three wrong PINs in a row switch the SIM to PUK; after that even the right PIN gets the same
  // error.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Say("AT+CPIN=0000\r"), "\r\n+CME ERROR: 16\r\n");
  EXPECT_EQ(Say("AT+CPIN?\r"), "\r\n+CPIN: SIM PUK\r\n\r\nOK\r\n");
  EXPECT_EQ(Say("AT+CPIN=1234\r"), "\r\n+CME ERROR: 16\r\n") << "too late for the PIN";
}

TEST_F(ReadinessTest, LockedOrMissingSimRefusesWhatLivesOnIt) {
  const struct {
    SimState sim;
    const char* message;
    const char* phonebook;
  } cases[] = {
      {SimState::kPin, "\r\n+CMS ERROR: 311\r\n", "\r\n+CME ERROR: 11\r\n"},
      {SimState::kPuk, "\r\n+CMS ERROR: 316\r\n", "\r\n+CME ERROR: 12\r\n"},
      {SimState::kAbsent, "\r\n+CMS ERROR: 310\r\n", "\r\n+CME ERROR: 10\r\n"},
  };
  for (const auto& c : cases) {
    // For each locked or missing state, message commands answer with a CMS code and SIM reads
    // (phonebook, IMSI) with a CME code, both chosen by the state, while the manufacturer query
    // still succeeds.
    modem.SetSim(c.sim);
    EXPECT_EQ(Say("AT+CMGL=4\r"), c.message);
    // CMGS is refused at once after its command line, before any "> " prompt, unlike the
    // unregistered case below.
    EXPECT_EQ(Say("AT+CMGS=23\r"), c.message);
    EXPECT_EQ(Say("AT+CPBR=1\r"), c.phonebook);
    EXPECT_EQ(Say("AT+CIMI\r"), c.phonebook);
    EXPECT_EQ(Say("AT+CGMI\r"), "\r\nExample Modems\r\n\r\nOK\r\n") << "the modem itself still answers";
  }
}

TEST_F(ReadinessTest, UnregisteredModemHasNoOperatorAndRefusesThePdu) {
  // With registration state 2, COPS answers with its mode alone and no operator name.
  modem.SetRegistration(2);
  EXPECT_EQ(Say("AT+CREG?\r"), "\r\n+CREG: 0,2\r\n\r\nOK\r\n");
  EXPECT_EQ(Say("AT+COPS?\r"), "\r\n+COPS: 0\r\n\r\nOK\r\n");
  // The prompt still appears and the PDU is taken up to Ctrl-Z (0x1a) before the send is refused;
  // with state 5 the same PDU is sent and numbered 1.
  EXPECT_EQ(Say("AT+CMGS=23\r" + kSubmit + "\x1a"), "\r\n> \r\n+CMS ERROR: 331\r\n");
  modem.SetRegistration(5);
  EXPECT_EQ(Say("AT+CMGS=23\r" + kSubmit + "\x1a"), "\r\n> \r\n+CMGS: 1\r\n\r\nOK\r\n");
}

}  // namespace
