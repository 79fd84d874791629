// importsim, importphone, exportsim and exportphone run as a user runs them,
// against the fake modem: the commands it receives, its phonebooks, the
// console text, the day's contacts file and the exit status. The time-out
// runs in this process instead, on a clock that skips the wait.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>

#include "store/dates.h"
#include "support/fake_modem.h"
#include "support/program.h"
#include "support/skipping_clock.h"

namespace {

using ::testing::ElementsAre;

const std::string kQuit = "\nPress ENTER to quit\n";
const std::string kSaved = "\nContacts saved. Check the log folder.\n";

// Names a phonebook read must survive: "OK" and "ERROR" inside an entry,
// quotes and commas, letters beyond ASCII.
const std::vector<std::string> kHardNames = {
    "BOOK", "OK", "ERROR", "Smith, John", "Ann \"Annie\" Lee", "Zoë Ørsted", "Łukasz", "李小龍", "",
};

std::string FileName(const std::string& prefix) {
  return prefix + FormatFileDate(std::time(nullptr)) + ".txt";
}

// The lines of the entries, each followed by LF.
std::string EntryText(const std::vector<PhonebookEntry>& entries) {
  std::string text;
  for (const PhonebookEntry& e : entries) text += e.line + "\n";
  return text;
}

// Commands as they go down the line: each ended by CR alone.
std::string Typed(const std::vector<std::string>& commands) {
  std::string bytes;
  for (const std::string& c : commands) bytes += c + "\r";
  return bytes;
}

std::vector<std::string> Lines(const std::vector<PhonebookEntry>& entries) {
  std::vector<std::string> lines;
  for (const PhonebookEntry& e : entries) lines.push_back(e.line);
  return lines;
}

// Stores the hard names first, then plain ones up to `count` entries.
void FillPhonebook(FakeModem& modem, const std::string& memory, int count) {
  for (int i = 1; i <= count; ++i) {
    const size_t hard = static_cast<size_t>(i - 1);
    const std::string name = hard < kHardNames.size() ? kHardNames[hard] : "Name " + std::to_string(i);
    if (i % 3 == 0) {
      modem.AddContact(memory, i, "+6591" + std::to_string(230000 + i), 145, name);
    } else {
      modem.AddContact(memory, i, "91" + std::to_string(230000 + i), 129, name);
    }
  }
}

class PhonebookTest : public ::testing::Test {
 protected:
  RunResult Run(const std::string& action, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"/action=" + action, modem_.PortOption()};
    args.insert(args.end(), more.begin(), more.end());
    return program_.Run(args);
  }

  FakeModem modem_;
  Program program_;
};

TEST_F(PhonebookTest, ImportOfAFullSimKeepsEveryEntryWhateverItsName) {
  FillPhonebook(modem_, "SM", 250);
  // The reply trickles in, so "OK" of BOOK may end a read chunk.
  modem_.AddFault("AT+CPBR=1", Fault::Split(64, milliseconds(1)));
  const std::string entries = EntryText(modem_.Contacts("SM"));

  const RunResult r = Run("importsim");

  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(modem_.Received(), Typed({"AT+CPBS=\"SM\"", "AT+CPBR=?", "AT+CPBR=1,250"}));
  EXPECT_EQ(r.out, entries + kSaved + kQuit);
  EXPECT_THAT(program_.Logs(), ElementsAre(FileName("SIMContacts_")));
  EXPECT_EQ(program_.ReadLog("SIMContacts_"), entries + "\n") << "one batch, then an empty line";
}

TEST_F(PhonebookTest, ExportOfAnImportedFileRebuildsThePhonebook) {
  FillPhonebook(modem_, "SM", 12);
  const std::vector<PhonebookEntry> sim = modem_.Contacts("SM");
  ASSERT_EQ(Run("importsim").exit_code, 0);
  modem_.ClearRecord();

  const RunResult r = Run("exportphone", {"/file=logs/" + FileName("SIMContacts_")});

  // The empty line behind the batch is no entry: it is not sent.
  EXPECT_EQ(r.exit_code, 0) << r;
  std::string out;
  std::vector<std::string> commands = {"AT+CPBS=\"ME\""};
  for (const std::string& line : Lines(sim)) {
    out += "Exporting => " + line + "\n";
    commands.push_back("AT+CPBW=" + line);
  }
  EXPECT_EQ(r.out, out + kQuit);
  EXPECT_EQ(modem_.Received(), Typed(commands)) << "no CR of the file's line ends goes along, no bare AT+CPBW=";
  EXPECT_EQ(Lines(modem_.Contacts("ME")), Lines(sim));
  EXPECT_EQ(r.err, "") << r;
}

TEST_F(PhonebookTest, TwoImportsOfADayShareOneFileThatRestoresWhole) {
  modem_.AddContact("ME", 1, "91234567", 129, "Ann");
  modem_.AddContact("ME", 2, "99876543", 129, "Bob");
  ASSERT_EQ(Run("importphone").exit_code, 0);
  const std::string first = EntryText(modem_.Contacts("ME"));
  modem_.AddContact("ME", 7, "93334444", 129, "Cid");
  ASSERT_EQ(Run("importphone").exit_code, 0);
  const std::string second = EntryText(modem_.Contacts("ME"));

  EXPECT_THAT(program_.Logs(), ElementsAre(FileName("PhoneContacts_")));
  EXPECT_EQ(program_.ReadLog("PhoneContacts_"), first + "\n" + second + "\n");
  modem_.ClearRecord();

  // Every entry of both batches is written back; the empty lines between
  // and after them are skipped, never sent as a bare AT+CPBW=.
  const RunResult r = Run("exportsim", {"/file=logs/" + FileName("PhoneContacts_")});
  EXPECT_EQ(r.exit_code, 0) << r;
  std::vector<std::string> commands = {"AT+CPBS=\"SM\""};
  for (const std::string& line : Lines(modem_.Contacts("ME")))
    if (line.rfind("7,", 0) != 0) commands.push_back("AT+CPBW=" + line);  // first batch
  for (const std::string& line : Lines(modem_.Contacts("ME"))) commands.push_back("AT+CPBW=" + line);
  EXPECT_EQ(modem_.Commands(), commands);
  EXPECT_EQ(Lines(modem_.Contacts("SM")), Lines(modem_.Contacts("ME")));
}

// A day file that an older version began with CR LF lines takes the new
// batch behind them, its old bytes untouched.
TEST_F(PhonebookTest, ImportAppendsToADayFileBegunWithCrLf) {
  const std::string old_batch = "1,\"91234567\",129,\"Ann\"\r\n\r\n";
  program_.WriteFile("logs/" + FileName("SIMContacts_"), old_batch);
  modem_.AddContact("SM", 2, "99876543", 129, "Bob");

  ASSERT_EQ(Run("importsim").exit_code, 0);

  EXPECT_EQ(program_.ReadLog("SIMContacts_"), old_batch + "2,\"99876543\",129,\"Bob\"\n\n");
}

// Imports that save nothing: they print nothing and leave no file.
TEST_F(PhonebookTest, ImportsThatFindNothingOrFailWriteNoFile) {
  struct Case {
    std::string action;
    std::string prefix;
    Fault fault;
    size_t commands;
    int status;
    const char* note;
  };
  const Case cases[] = {
      {"importphone", "", Fault{}, 3, 0, "an empty phonebook is no failure"},
      {"importsim", "AT+CPBR=?", Fault::Raw("\r\n+CPBR: 1-250,40,14\r\n\r\nOK\r\n"), 2, 1,
       "a range reply without parentheses"},
      {"importsim", "AT+CPBS", Fault::CmeError(3), 1, 1, "the memory cannot be selected"},
      {"importsim", "AT+CPBR=1", Fault::Error(), 3, 1, "the read is refused"},
      {"importsim", "AT+CPBR=1", Fault::Raw("\r\n+CPBR:\r\n\r\nOK\r\n"), 3, 1,
       "an entry prefix with nothing behind it"},
  };
  FillPhonebook(modem_, "SM", 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    modem_.ClearFaults();
    modem_.ClearRecord();
    if (!c.prefix.empty()) modem_.AddFault(c.prefix, c.fault);

    const RunResult r = Run(c.action);

    EXPECT_EQ(r.exit_code, c.status) << r;
    EXPECT_EQ(r.out, kQuit);
    EXPECT_EQ(modem_.Commands().size(), c.commands);
    EXPECT_FALSE(program_.Exists("logs"));
    modem_.FlushLine();
  }
}

// Hand-written export files, each into an empty SIM.
TEST_F(PhonebookTest, ExportWritesLineByLineUntilTheModemRefuses) {
  const std::string ann = "1,\"91234567\",129,\"Ann\"";
  const std::string bob = "2,\"99876543\",129,\"Bob\"";
  const std::string zed = "300,\"93334444\",129,\"Zed\"";  // beyond the SIM's 250 places
  struct Case {
    std::string content;  // empty: no file is written
    std::vector<std::string> file_option;
    std::vector<std::string> exported;
    std::vector<std::string> stored;
    int status;
    std::string err;  // the stderr line
    const char* note;
  };
  const Case cases[] = {
      {ann + "\n" + bob + "\n", {"/file=book.txt"}, {ann, bob}, {ann, bob}, 0, "",
       "LF line ends of a file saved on Linux"},
      {"\xEF\xBB\xBF" + ann + "\r\n\r\n  \r\n" + bob + "\r\n\r\n", {"/file=book.txt"}, {ann, bob}, {ann, bob}, 0,
       "", "an editor's byte-order mark and empty or blank lines are no entries"},
      {ann + "\r\n" + bob, {"/file=book.txt"}, {ann, bob}, {ann, bob}, 0, "", "no line end at the end"},
      {ann + "\r" + bob + "\r", {"/file=book.txt"}, {ann, bob}, {ann, bob}, 0, "", "lone CR line ends"},
      {ann + "\r\n" + bob + "\n", {"/file=book.txt"}, {ann, bob}, {ann, bob}, 0, "",
       "a file begun with CR LF and continued with LF"},
      {ann + "\r\n" + zed + "\r\n" + bob + "\r\n", {"/file=book.txt"}, {ann, zed}, {ann}, 1,
       "quorvex: the phonebook SM refused an entry: AT+CPBW=" + zed + " answered +CME ERROR: 21 (invalid index)\n",
       "+CME ERROR stops the export; the entries before it stay written"},
      {"", {"/file=absent.txt"}, {}, {}, 1, "quorvex: cannot read absent.txt: No such file or directory\n",
       "a missing file"},
      {"", {}, {}, {}, 1, "quorvex: no contacts file named (/file=)\n", "no /file= at all"},
      {"\r\n\r\n", {"/file=book.txt"}, {}, {}, 1, "quorvex: the contacts file book.txt holds no entry\n",
       "nothing but empty lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    FakeModem modem;
    Program program;
    if (!c.content.empty()) program.WriteFile("book.txt", c.content);
    std::vector<std::string> args = {"/action=exportsim", modem.PortOption()};
    args.insert(args.end(), c.file_option.begin(), c.file_option.end());

    const RunResult r = program.Run(args);

    EXPECT_EQ(r.exit_code, c.status) << r;
    std::string out;
    for (const std::string& line : c.exported) out += "Exporting => " + line + "\n";
    EXPECT_EQ(r.out, out + kQuit);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(modem.Commands().size(), 1 + c.exported.size());
    EXPECT_EQ(Lines(modem.Contacts("SM")), c.stored);
  }
}

// File data never puts a line end or another control character into an AT
// command. A file with lone CR line ends is read line by line, so a line
// such as "AT+CMGD=1,4" only ever goes out inside AT+CPBW=, which the modem
// refuses; a line holding ESC is not sent at all, and says so.
TEST_F(PhonebookTest, FileDataNeverBecomesACommandOfItsOwn) {
  const std::string ann = "1,\"91234567\",129,\"Ann\"";
  const std::string bob = "2,\"99876543\",129,\"Bob\"";
  const std::string esc = "3,\"93334444\",129,\"\x1b[2J\"";
  const std::string cid = "4,\"93335555\",129,\"Cid\"";
  modem_.AddMessage("SM", 1, MessageStatus::kRead, "07911326040000F0040B911346610089F60000208062917314080CC8F71D14969741F977FD07");
  program_.WriteFile("book.txt", ann + "\r" + bob + "\r" + esc + "\r" + cid + "\rAT+CMGD=1,4\r");

  const RunResult r = Run("exportsim", {"/file=book.txt"});

  EXPECT_EQ(r.exit_code, 1) << "one line was not written\n" << r;
  EXPECT_EQ(r.out, "Exporting => " + ann + "\nExporting => " + bob + "\nExporting => " + cid +
                       "\nExporting => AT+CMGD=1,4\n" + kQuit);
  EXPECT_EQ(r.err, "quorvex: book.txt: entry 3 holds a control character and is not written: "
                   "3,\"93334444\",129,\"\\x1b[2J\"\n"
                   "quorvex: the phonebook SM refused an entry: AT+CPBW=AT+CMGD=1,4 answered ERROR\n");
  EXPECT_THAT(modem_.Commands(), ElementsAre("AT+CPBS=\"SM\"", "AT+CPBW=" + ann, "AT+CPBW=" + bob,
                                             "AT+CPBW=" + cid, "AT+CPBW=AT+CMGD=1,4"));
  EXPECT_EQ(Lines(modem_.Contacts("SM")), (std::vector<std::string>{ann, bob, cid}));
  EXPECT_EQ(modem_.Messages("SM").size(), 1u) << "no message was deleted";
}

// A line that the modem never answers is passed over once its 10 s run out
// (skipped here, in this process): the export goes on with the next line,
// and the exit status says that one was not written.
TEST(PhonebookTimeOutTest, ExportPassesOverALineTheModemIgnoresAndGoesOn) {
  const std::string ann = "1,\"91234567\",129,\"Ann\"";
  const std::string bob = "2,\"99876543\",129,\"Bob\"";
  const std::string cid = "3,\"93334444\",129,\"Cid\"";
  SkippingRun run;
  FakeModem modem;
  run.dir().WriteFile("book.txt", ann + "\r\n" + bob + "\r\n" + cid);
  modem.AddFault("AT+CPBW", Fault::Silence().Nth(2));

  const int status = run.Run(
      "quorvex /action=exportsim " + modem.PortOption() + " /file=" + run.dir().Path("book.txt"), modem,
      [&] {
        const std::vector<std::string> commands = modem.Commands();
        return !commands.empty() && commands.back() == "AT+CPBW=" + bob;
      });

  EXPECT_EQ(status, 1);
  EXPECT_EQ(run.TakeScreen(),
            "Exporting => " + ann + "\nExporting => " + bob + "\nExporting => " + cid + "\n");
  EXPECT_THAT(modem.Commands(),
              ElementsAre("AT+CPBS=\"SM\"", "AT+CPBW=" + ann, "AT+CPBW=" + bob, "AT", "AT+CPBW=" + cid))
      << "the modem is brought back after the time-out";
  EXPECT_THAT(run.SpansMs(), ElementsAre(WaitedOut(10000)));
  EXPECT_EQ(Lines(modem.Contacts("SM")), (std::vector<std::string>{ann, cid}));
}

}  // namespace
