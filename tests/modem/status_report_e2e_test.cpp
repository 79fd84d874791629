// Status reports found in a memory, run as a user runs read and readall
// against the fake modem: the console line, the report log, the deletion
// only after the record, and the messages around them handled as before.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>

#include "store/dates.h"
#include "support/deliver_pdu.h"
#include "support/fake_modem.h"
#include "support/program.h"

namespace {

using test_pdu::DeliverPdu;
using test_pdu::kInternational;
using test_pdu::kNational;
using test_pdu::Report;
using test_pdu::StatusReportPdu;
using ::testing::ElementsAre;

// Seeds fake modem memories with received messages and status reports, runs read or readall, and
// checks the console, the Reports_ and InSMS_ logs, the commands sent and what stays in memory.
// kDelivered, kPending and kFailed each carry a report of a different class. kReportLines and
// ReportRecords give their expected console lines and log records in that same order. The
// fixture's modem and program serve the single-run tests, while the table test makes fresh ones
// for each case.
const std::string kQuit = "\nPress ENTER to quit\n";
const std::string kCompleted = "Read New SMS: Completed\n";
// The centre's stamp 260314091530 as printed: the digits 26 03 14 09 15 30, read as year, month,
// day, hour, minute and second, become 2026-Mar-14 09:15:30.
const std::string kTime = "2026-Mar-14 09:15:30";
// The discharge stamp 260314091645 in the same form.
const std::string kDischarge = "2026-Mar-14 09:16:45";

// The expected console block for one received message.
std::string Block(const std::string& from, const std::string& text) {
  return "NewSMS=> From: " + from + "\nMessage: " + text + "\nTime:  " + kTime + "\nSMSC: 6512345678\n";
}

// Three reports, one of each class.
const Report kDelivered{42, "6591234567", kInternational, "260314091530", "260314091645", 0x00};
// Reference, recipient, number type, centre stamp, discharge stamp and status byte, in the same
// order as kDelivered above.
const Report kPending{7, "91234567", kNational, "260314091530", "260314091645", 0x21};
const Report kFailed{255, "6591234569", kInternational, "260314091530", "260314091645", 0x46};
// One console line per report, in memory order; reference 255 shows that the largest one-byte
// reference prints as it is.
const std::string kReportLines =
    "Report => 6591234567 ref 42: Delivered (received by the recipient) @ " + kDischarge + "\n" +
    "Report => 91234567 ref 7: Pending (recipient busy) @ " + kDischarge + "\n" +
    "Report => 6591234569 ref 255: Failed (validity period expired) @ " + kDischarge + "\n";

// Their records in the report log: class, recipient, reference, the
// centre's time, the discharge time, the status in hex, the device.
std::string ReportRecords(const std::string& device) {
  // Closes the status field and appends the device as the last field of each record.
  const std::string end = "\",\"" + device + "\"\n";
  return "\"Delivered\",\"6591234567\",\"42\",\"" + kTime + "\",\"" + kDischarge + "\",\"0x00" + end +
         "\"Pending\",\"91234567\",\"7\",\"" + kTime + "\",\"" + kDischarge + "\",\"0x21" + end +
         "\"Failed\",\"6591234569\",\"255\",\"" + kTime + "\",\"" + kDischarge + "\",\"0x46" + end;
}

class ReportReadTest : public ::testing::Test {
 protected:
  // Builds the arguments from the action, the fixture modem's port, country code 65 and any extra
  // options.
  RunResult Read(const std::string& action, std::vector<std::string> more) {
    std::vector<std::string> args = {"/action=" + action, modem_.PortOption(), "/ccode=65"};
    args.insert(args.end(), more.begin(), more.end());
    return program_.Run(args);
  }

  std::vector<int> Indexes(const std::string& memory) const { return modem_.MessageIndexes(memory); }

  // The device name as the report log records it: COM followed by the slave path.
  std::string Device() const { return "COM" + modem_.SlavePath(); }

  FakeModem modem_;
  Program program_;
};

TEST_F(ReportReadTest, ReadAllLogsAndDeletesReportsWhateverTheReaction) {
  struct Case {
    std::string reaction;
    bool blocks;
    bool logs_messages;
  };
  // Reports reach the log and the console under every /newsms reaction; file prints the message
  // blocks and writes InSMS_, while dump and run true print them without that log.
  const Case cases[] = {{"file", true, true}, {"dump", true, false}, {"run true", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reaction);
    // A fresh modem and program per case, so one case's logs and memory cannot reach the next.
    FakeModem modem;
    Program program;
    modem.AddMessage("SM", 1, MessageStatus::kUnread, DeliverPdu({"6591234567", kInternational, "before"}));
    modem.AddMessage("SM", 2, MessageStatus::kUnread, StatusReportPdu(kDelivered));
    // Already read, yet still handled, since readall lists with AT+CMGL=4, which includes read
    // entries.
    modem.AddMessage("SM", 3, MessageStatus::kRead, StatusReportPdu(kPending));
    modem.AddMessage("SM", 4, MessageStatus::kUnread, StatusReportPdu(kFailed));
    modem.AddMessage("SM", 5, MessageStatus::kUnread, DeliverPdu({"6591234568", kInternational, "after"}));

    const RunResult r =
        program.Run({"/action=readall", modem.PortOption(), "/ccode=65", "/newsms=" + c.reaction});

    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_EQ(r.out, (c.blocks ? Block("6591234567", "before") : "") + kReportLines +
                         (c.blocks ? Block("6591234568", "after") : "") + kCompleted + kQuit);
    EXPECT_EQ(program.ReadLog("Reports_"), ReportRecords("COM" + modem.SlavePath()));
    EXPECT_EQ(program.ReadLog("InSMS_").empty(), !c.logs_messages) << "reports never go to the message log";
    // One listing, then one deletion per index in memory order, for reports and messages alike.
    EXPECT_THAT(modem.Commands(), ElementsAre("AT+CPMS=\"SM\"", "AT+CMGL=4", "AT+CMGD=1", "AT+CMGD=2",
                                              "AT+CMGD=3", "AT+CMGD=4", "AT+CMGD=5"));
    EXPECT_TRUE(modem.Messages("SM").empty());
  }
}

TEST_F(ReportReadTest, ReportsNeverStartTheRunProgram) {
  modem_.AddMessage("SM", 1, MessageStatus::kUnread, StatusReportPdu(kDelivered));

  const RunResult r = Read("read", {"/newsms=run no-such-program $msisdn$"});

  EXPECT_EQ(r.exit_code, 0) << r;
  // Only the Delivered line, then an empty line before Completed, with no message block.
  EXPECT_EQ(r.out, kReportLines.substr(0, kReportLines.find('\n') + 1) + "\n" + kCompleted + kQuit)
      << "no \"Cannot start\": nothing was started";
  EXPECT_THAT(Indexes("SM"), ElementsAre());
}

TEST_F(ReportReadTest, ReportInSrIsReadWithReadmemSr) {
  modem_.AddMessage("SR", 1, MessageStatus::kUnread, StatusReportPdu(kDelivered));
  modem_.AddMessage("SR", 2, MessageStatus::kUnread, StatusReportPdu(kPending));
  modem_.AddMessage("SR", 3, MessageStatus::kUnread, StatusReportPdu(kFailed));

  // read lists only unread entries with AT+CMGL=0, where readall uses AT+CMGL=4.
  const RunResult r = Read("read", {"/readmem=SR"});

  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.out, kReportLines + "\n" + kCompleted + kQuit);
  EXPECT_EQ(program_.ReadLog("Reports_"), ReportRecords(Device()));
  EXPECT_THAT(modem_.Commands(),
              ElementsAre("AT+CPMS=\"SR\"", "AT+CMGL=0", "AT+CMGD=1", "AT+CMGD=2", "AT+CMGD=3"));
  EXPECT_THAT(Indexes("SR"), ElementsAre());
}

TEST_F(ReportReadTest, ReportWhoseRecordCannotBeWrittenStays) {
  modem_.AddMessage("SM", 1, MessageStatus::kUnread, StatusReportPdu(kDelivered));
  modem_.AddMessage("SM", 2, MessageStatus::kUnread, DeliverPdu({"6591234567", kInternational, "printed"}));
  // A plain file named logs keeps the log folder from being created, so the report's record cannot
  // be written.
  program_.WriteFile("logs", "a file where the log folder should be");

  const RunResult r = Read("readall", {"/newsms=dump"});

  EXPECT_EQ(r.exit_code, 1) << r;
  EXPECT_EQ(r.out, kReportLines.substr(0, kReportLines.find('\n') + 1) + Block("6591234567", "printed") +
                       kCompleted + kQuit);
  EXPECT_EQ(r.err, "quorvex: cannot create the log folder " + program_.Path("logs") +
                       ": Not a directory; the report stays in the memory\n");
  // Only index 2, the printed message, is deleted; the report at index 1 stays, and the run exits
  // 1.
  EXPECT_THAT(modem_.Commands(), ElementsAre("AT+CPMS=\"SM\"", "AT+CMGL=4", "AT+CMGD=2"));
  EXPECT_THAT(Indexes("SM"), ElementsAre(1));
}

}  // namespace
