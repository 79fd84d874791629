#pragma once
// The fake modem's command interpreter: bytes in, bytes out, no I/O and no
// clock, so it can be tested on its own. FakeModem puts it on a pty.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "support/modem_storage.h"

using std::chrono::milliseconds;

// What the modem says about itself (AT+CGMI, AT+CGMM, AT+CGSN) and the signal
// it reports (AT+CSQ: rssi 0-31, bit error rate 99 "not known").
inline constexpr std::string_view kFakeManufacturer = "Example Modems";
inline constexpr std::string_view kFakeModel = "EM-100";
inline constexpr std::string_view kFakeImei = "490154203237518";
inline constexpr int kFakeRssi = 21;

// A deviation from the normal reply, for the commands that start with a
// given prefix (compared exactly, case and all; "" matches every command).
// The echo is not part of the reply: while echo is on, a silenced command is
// still echoed, so a dead modem is SetEcho(false) plus Silence.
// Build one with the named makers and refine it with the chained setters:
// Fault::CmsError(500).AfterPdu().Nth(2).
struct Fault {
  enum class Reply {
    kNormal,    // the command runs and answers as usual (timing faults)
    kSilence,   // no reply at all; the command has no effect
    kError,     // "ERROR"
    kCmsError,  // "+CMS ERROR: <code>"
    kCmeError,  // "+CME ERROR: <code>"
    kRaw,       // `raw` exactly as given, no line ends added
    kNoPrompt,  // AT+CMGS without the "> " prompt; the PDU is still taken
    kVanish,    // the modem goes away (the line hangs up) instead of answering
  };

  Reply reply = Reply::kNormal;
  int code = 0;
  std::string raw;
  milliseconds delay{0};  // before the first byte of the reply
  int pieces = 1;         // the reply goes out in this many writes
  milliseconds pause{0};  // between those writes
  bool lf_only = false;   // line ends of the reply as LF alone
  int nth = 0;            // 0: every matching command; n: only the nth
  bool after_pdu = false; // applies to the reply after the PDU of a matching AT+CMGS

  static Fault Silence() { return Fault{}.With(Reply::kSilence); }
  static Fault Error() { return Fault{}.With(Reply::kError); }
  static Fault CmsError(int code) { return Fault{}.With(Reply::kCmsError, code); }
  static Fault CmeError(int code) { return Fault{}.With(Reply::kCmeError, code); }
  static Fault Raw(std::string text) { return Fault{}.With(Reply::kRaw, 0, std::move(text)); }
  static Fault NoPrompt() { return Fault{}.With(Reply::kNoPrompt); }
  static Fault Vanish() { return Fault{}.With(Reply::kVanish); }
  static Fault Delay(milliseconds d) { return Fault{}.After(d); }
  static Fault Split(int pieces, milliseconds pause) { return Fault{}.SplitInto(pieces, pause); }
  static Fault LfOnly() { return Fault{}.WithLfOnly(); }

  Fault With(Reply r, int c = 0, std::string text = "") const {
    Fault f = *this;
    f.reply = r;
    f.code = c;
    f.raw = std::move(text);
    return f;
  }
  Fault Nth(int n) const { Fault f = *this; f.nth = n; return f; }
  Fault After(milliseconds d) const { Fault f = *this; f.delay = d; return f; }
  Fault SplitInto(int n, milliseconds p) const { Fault f = *this; f.pieces = n; f.pause = p; return f; }
  Fault WithLfOnly() const { Fault f = *this; f.lf_only = true; return f; }
  Fault AfterPdu() const { Fault f = *this; f.after_pdu = true; return f; }
};

// What the SIM asks for before it can be used (AT+CPIN?).
enum class SimState { kReady, kPin, kPuk, kAbsent };

// What the modem tells about itself and its network (the status queries).
struct ModemIdentity {
  std::string manufacturer{kFakeManufacturer};
  std::string model{kFakeModel};
  std::string revision = "1.2.3";
  std::string imei{kFakeImei};
  std::string imsi = "001010123456789";
  std::string operator_name = "Test Network";
  std::string service_centre = "+6596845999";
  int rssi = kFakeRssi;  // 21 is -71 dBm
};

// Bytes the modem writes once `delay` has passed since the previous piece;
// or, with hang_up, the modem going away then.
struct ModemOutput {
  milliseconds delay{0};
  std::string bytes;
  bool hang_up = false;
};

class ModemInterpreter {
 public:
  explicit ModemInterpreter(ModemStorage& storage) : storage_(storage) {}

  // Takes received bytes; returns what the modem sends back, in order.
  std::vector<ModemOutput> Feed(std::string_view bytes);

  // The notice of a message or status report newly stored at `index`,
  // "\r\n+CMTI: \"SM\",3\r\n" or "+CDSI: ...", as AT+CNMI asked for it: ""
  // while the modem is not asked to name new messages (or reports).
  std::string Notice(const std::string& memory, int index, bool report) const;
  // Power off and on: settings back to their start (echo on, PDU mode, no
  // notices, memory SM, any half-typed command gone); the memories stay.
  void Restart();

  void SetEcho(bool on) { echo_ = on; }
  bool Echo() const { return echo_; }
  void SetLfOnly(bool on) { lf_only_ = on; }
  // Faults are tried in the order added; the first that fires wins.
  void AddFault(std::string prefix, Fault fault);
  void ClearFaults() { faults_.clear(); }

  // The SIM and the network. A SIM that is not ready refuses the message and
  // phonebook commands (+CMS ERROR: 310/311/316, +CME ERROR: 10/11/12); three
  // wrong PINs make it ask for its PUK. A modem that is not registered
  // (<stat> other than 1 or 5) refuses a PDU with +CMS ERROR: 331.
  void SetSim(SimState state) { sim_ = state; }
  SimState Sim() const { return sim_; }
  void SetPin(std::string pin) { pin_ = std::move(pin); }
  void SetRegistration(int stat) { registration_ = stat; }
  void SetIdentity(ModemIdentity identity) { identity_ = std::move(identity); }

  const std::string& Received() const { return received_; }
  // AT lines without their CR, and the PDU text of each AT+CMGS.
  const std::vector<std::string>& Commands() const { return commands_; }
  // PDUs that AT+CMGS accepted, and the <mr> of "+CMGS: <mr>" each got.
  const std::vector<std::string>& SentPdus() const { return sent_pdus_; }
  const std::vector<int>& References() const { return references_; }
  // The <mr> the next accepted PDU gets (0-255; then counting on, wrapping).
  void SetNextReference(int reference) { next_reference_ = reference % 256; }
  void ClearRecord();

 private:
  struct ArmedFault {
    std::string prefix;
    Fault fault;
    int seen = 0;
  };

  void TakeByte(char c, std::vector<ModemOutput>& out);
  void RunCommand(const std::string& line, std::vector<ModemOutput>& out);
  void FinishPdu(std::vector<ModemOutput>& out);
  const Fault* Match(const std::string& command, bool after_pdu);
  // The normal reply to a command, with its effect on the state.
  std::string Execute(const std::string& line, bool& prompt);
  std::string Reply(const Fault* fault, const std::string& normal) const;
  void Emit(std::string reply, const Fault* fault, std::vector<ModemOutput>& out) const;

  std::string SelectMessageMemory(const std::string& args);
  std::string ListMessages(const std::string& args);
  std::string ReadMessage(const std::string& args);
  std::string SetNotices(const std::string& args);
  std::string DeleteMessage(const std::string& args);
  std::string SelectPhonebook(const std::string& args);
  std::string ReadPhonebook(const std::string& args);
  std::string WritePhonebook(const std::string& args);
  std::string AcceptPdu(const std::string& pdu);

  // The readiness queries, one command each.
  std::string SimStatus() const;
  std::string EnterPin(const std::string& args);
  std::string Registration() const;
  std::string OperatorName() const;
  std::string SignalQuality() const;
  std::string ServiceCentre() const;
  std::string MemoryStatus();
  // The refusal of a command that needs a ready SIM; "" when it may run.
  std::string SimGate(const std::string& name) const;

  ModemStorage& storage_;
  bool echo_ = true;
  bool lf_only_ = false;
  bool text_mode_ = false;
  std::string message_memory_ = "SM";
  std::string phonebook_ = "SM";
  int next_reference_ = 1;
  SimState sim_ = SimState::kReady;
  std::string pin_ = "1234";
  int pin_tries_left_ = 3;
  int registration_ = 1;
  ModemIdentity identity_;
  // AT+CNMI: <mt> 1 names each stored message (+CMTI), <ds> 2 each stored
  // status report (+CDSI); <mode> 0 names nothing.
  int notice_mode_ = 0;
  int notice_messages_ = 0;
  int notice_reports_ = 0;

  std::string line_;
  bool in_pdu_ = false;
  int pdu_length_ = 0;
  std::string pdu_;
  std::string pdu_command_;

  std::vector<ArmedFault> faults_;
  std::string received_;
  std::vector<std::string> commands_;
  std::vector<std::string> sent_pdus_;
  std::vector<int> references_;
};

// Octets of a PDU after its service-centre field, or -1 when the text is
// not whole hex octets or is shorter than its service-centre field says.
int TpduLength(std::string_view pdu);
