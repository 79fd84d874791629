#pragma once
// A GSM modem on a pseudo-terminal, for tests that drive the real program or
// the real serial driver. It serves on a thread of its own from construction
// to destruction. Hand SlavePath() (or PortOption()) to the program.
//
//   FakeModem modem;
//   modem.AddFault("AT+CMGS", Fault::CmsError(500).AfterPdu());
//   program.Run({"/action=send", modem.PortOption(), ...});
//   EXPECT_EQ(modem.Commands()[0], "AT+CMGS=24");
//
// Every setter is safe to call at any time, also while the program runs.
//
// It answers like a real modem in PDU mode: echo on until ATE0 (ATE1 and
// ATZ turn it on again), replies framed by CR LF, commands ended by CR.
//   AT, ATZ, ATE0, ATE1, AT+CMGF=0|1, AT+CMGF?
//   AT+CMGS=<n>      "> ", then the PDU up to ^Z (ESC cancels): +CMGS: <mr>,
//                    <mr> counting 1, 2, ... and wrapping after 255 to 0;
//                    +CMS ERROR: 304 when <n> is not the PDU's length
//   AT+CPMS="SM"|"ME"|"SR"  selects the message memory (+CMS ERROR: 302
//                    otherwise); "SR" holds status reports
//   AT+CMGL=<stat>   0 unread (listing marks them read), 1 read, 2 stored
//                    unsent, 3 stored sent, 4 all; a message's line can be
//                    damaged on the way (DamageInListing)
//   AT+CMGR=<index>  one message (reading marks it read; +CMS ERROR: 321 when
//                    there is none)
//   AT+CNMI=<mode>,<mt>,<bm>,<ds>,<bfr>  mode 0-2, mt 0-1, bm 0, ds 0|2:
//                    a message (report) that ReceiveMessage (ReceiveReport)
//                    stores is then named by "+CMTI: <mem>,<index>"
//                    ("+CDSI: ..."); AT+CNMI? tells the setting
//   AT+CMGD=<index>  (+CMS ERROR: 321 when there is none)
//   AT+CPBS="SM"|"ME", AT+CPBR=?, AT+CPBR=<a>[,<b>]
//   AT+CPBW=<index>,<rest>  stores the parameters verbatim as the entry line
//   AT+CPBW=<index> deletes; AT+CPBW=,<rest> takes the first free index;
//   AT+CPBW= alone is ERROR
//   AT+CGMI, AT+CGMM, AT+CGMR, AT+CGSN, AT+CIMI  one information line and OK:
//                    the identity (SetIdentity)
//   AT+CSQ (and =?)  the signal
//   AT+CPIN?, AT+CPIN=<pin>  the SIM state (SetSim, SetPin; READY by default)
//   AT+CREG? (+CREG: 0,<stat>; SetRegistration, RegisterAfter), AT+COPS?,
//   AT+CSCA?, AT+CPMS? (the selected memory, three times)
// Anything else: ERROR. Fault::Vanish() makes the modem go away: it closes
// its end of the line, so the port hangs up, and serves no more.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/modem_interpreter.h"
#include "support/modem_storage.h"
#include "support/pseudo_terminal.h"

class FakeModem {
 public:
  FakeModem();
  // With a symbolic link at `link_path` to the terminal: the path stays the
  // same when the modem vanishes and returns on a new terminal.
  explicit FakeModem(std::string link_path);
  ~FakeModem();
  FakeModem(const FakeModem&) = delete;
  FakeModem& operator=(const FakeModem&) = delete;

  // The terminal the modem serves on now.
  std::string SlavePath() const;
  // What the program opens: the link when there is one, else the terminal.
  std::string DevicePath() const { return link_path_.empty() ? SlavePath() : link_path_; }
  // "/port=" and DevicePath(): the option that points the program here.
  std::string PortOption() const { return "/port=" + DevicePath(); }
  // The device name the program gives that port ("COM" and the path).
  std::string DeviceName() const { return "COM" + DevicePath(); }

  // Whole-modem settings.
  void SetEcho(bool on);
  void SetLfOnly(bool on);
  // A deviation for the commands that start with `prefix` (see Fault).
  void AddFault(std::string prefix, Fault fault);
  void ClearFaults();

  // The SIM and the network (see ModemInterpreter).
  void SetSim(SimState state);
  void SetPin(std::string pin);
  void SetRegistration(int stat);
  // Registration state `stat` from the first command that comes in once
  // `delay` has passed.
  void RegisterAfter(milliseconds delay, int stat = 1);
  void SetIdentity(ModemIdentity identity);

  // Storage. Memories are "SM" and "ME", and "SR" for messages only. A
  // stored message is any PDU: a deliver, one part of a long message, a
  // status report (see deliver_pdu.h).
  void AddMessage(const std::string& memory, int index, MessageStatus status, std::string pdu);
  std::vector<StoredMessage> Messages(const std::string& memory) const;
  // The indexes of the messages stored in a memory, in order.
  std::vector<int> MessageIndexes(const std::string& memory) const;
  void DamageInListing(const std::string& memory, int index, ListingDamage damage);
  void AddContact(const std::string& memory, int index, const std::string& number, int type,
                  const std::string& name);
  // An entry whose line (what follows "+CPBR: ") is given verbatim.
  void AddContactLine(const std::string& memory, int index, std::string line);
  std::vector<PhonebookEntry> Contacts(const std::string& memory) const;

  // What came in: every byte as received; the commands in order (AT lines
  // without CR, and the PDU text of each AT+CMGS); the PDUs accepted.
  std::string Received() const;
  std::vector<std::string> Commands() const;
  std::vector<std::string> SentPdus() const;
  // The <mr> each accepted PDU got, and the one the next will get.
  std::vector<int> References() const;
  void SetNextReference(int reference);
  void ClearRecord();
  // Blocks until `count` commands have come in; false after `timeout`.
  bool WaitForCommands(size_t count, milliseconds timeout) const;
  // When the modem began its latest write to the line: taken just before
  // the write() that put out the last bytes, so once the client holds
  // those bytes this time is never later than their arrival (latency
  // figures), and a time later than a moment T means a write made after T
  // is done.
  std::chrono::steady_clock::time_point LastWrite() const;
  // Every byte the program has written to the line since the modem started,
  // taken in or still on its way. Exact whenever the modem had taken in all
  // that came before: a write() that returned before this call is then
  // counted, however late the modem's thread gets to read it.
  size_t BytesFromProgram() const;

  // Each open and close of the port by others, with the number of commands
  // that had come in by then: shows a link closed and opened between two
  // commands.
  struct LinkEvent {
    bool opened;
    size_t commands_before;
  };
  std::vector<LinkEvent> LinkEvents() const;

  // A message (a status report) arrives from the network: stored unread at
  // the first free index of `memory` and, when AT+CNMI asked for it, named
  // on the line. Returns the index; -1 when the memory is full.
  int ReceiveMessage(const std::string& memory, std::string pdu);
  int ReceiveReport(const std::string& memory, std::string pdu);

  // The modem goes away (unplugged): the terminal closes, so a program that
  // has it open finds it hung up, and the link (if any) is removed. Return()
  // brings it back on a new terminal behind the same link, freshly powered
  // on (echo on, no notices); the memories are kept. Both wait until done.
  void Vanish();
  void Return();

  // Writes bytes to the line unasked (an unsolicited result, line noise).
  void Send(std::string bytes);
  // Drops what the modem wrote that nobody has read yet. We hold the line
  // open, so a reply that comes after the program closed the port would
  // otherwise greet the program's next run, as no real port would.
  void FlushLine();

 private:
  void Serve();
  void Deliver(const std::vector<ModemOutput>& outputs);
  void HangUp();
  bool Pause(milliseconds wait);  // false when the modem is stopping
  void WriteAll(std::string_view bytes);
  void Wake();
  void ReadLinkEvents();
  int Receive(const std::string& memory, std::string pdu, bool report);
  void Init();
  void ApplyPower();  // on the serving thread: vanish or return as asked

  std::string link_path_;
  std::unique_ptr<PseudoTerminal> pty_;
  bool vanish_asked_ = false;
  bool return_asked_ = false;
  bool vanished_ = false;
  int watch_ = -1;  // inotify on the slave path: others' opens and closes
  std::vector<LinkEvent> link_events_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  ModemStorage storage_;
  ModemInterpreter interpreter_{storage_};
  std::string outbox_;
  std::optional<std::chrono::steady_clock::time_point> register_at_;
  int register_stat_ = 1;
  std::chrono::steady_clock::time_point last_write_{};
  size_t taken_ = 0;  // bytes read off the line, counted as they are read
  bool stopping_ = false;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

// Points `link` at `target` by a new link renamed over it, so a reader never
// finds the path missing. Only a symbolic link (or nothing) is replaced;
// false, with the reason, otherwise.
bool PointLinkAt(const std::string& link, const std::string& target, std::string& why);
// Removes the link while it still points at `target`.
void RemoveLinkTo(const std::string& link, const std::string& target);

// Holds a port open the way another program would (exclusive, locked), so
// the program under test finds it in use.
class BusyPort {
 public:
  explicit BusyPort(const std::string& path);  // raises std::runtime_error
  ~BusyPort();
  BusyPort(const BusyPort&) = delete;
  BusyPort& operator=(const BusyPort&) = delete;

 private:
  int fd_;
};
