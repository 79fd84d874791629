/*
 * Simulates an AT-command modem for tests. Feed passes each byte to TakeByte, which echoes it and
 * gathers a line until CR for RunCommand. After an AT+CMGS prompt it gathers PDU hex instead,
 * until Ctrl-Z reaches FinishPdu. Each command is checked against the armed faults by Match.
 * Execute builds the normal reply and changes state, Reply swaps in a fault's answer, and Emit
 * cuts the result into timed ModemOutput pieces. Messages and phonebook entries live in the shared
 * ModemStorage; the interpreter keeps only the selected memories, the modes and the record of what
 * it received and sent.
 */
#include "support/modem_interpreter.h"

#include <algorithm>
#include <cctype>

#include "text/text.h"

namespace {

constexpr char kCtrlZ = 26;
constexpr char kEscape = 27;

const std::string kOk = "\r\nOK\r\n";
const std::string kError = "\r\nERROR\r\n";

std::string CmsError(int code) { return "\r\n+CMS ERROR: " + std::to_string(code) + "\r\n"; }
std::string CmeError(int code) { return "\r\n+CME ERROR: " + std::to_string(code) + "\r\n"; }

// One information line followed by OK.
std::string Information(std::string_view line) { return "\r\n" + std::string(line) + "\r\n" + kOk; }

// A whole non-negative number, or -1.
int Number(const std::string& param) {
  const std::string t = text::Trim(param);
  // Six digits at most keeps std::stoi far from int overflow. A sign, an inner space, any other
  // non-digit or an empty parameter gives -1, so callers treat every negative value as malformed.
  if (t.empty() || t.size() > 6 || !std::all_of(t.begin(), t.end(), ::isdigit)) return -1;
  return std::stoi(t);
}

// The first parameter without its quotes, in capitals: "sm","sm" -> SM
std::string MemoryName(const std::string& args) {
  // Without a comma, find gives npos and substr takes the whole text. Quotes are stripped only
  // when both ends have them, so "sm becomes "SM.
  std::string first = text::Trim(args.substr(0, args.find(',')));
  if (first.size() >= 2 && first.front() == '"' && first.back() == '"') {
    first = first.substr(1, first.size() - 2);
  }
  return text::ToUpperAscii(first);
}

// The PDU line as the damage leaves it; the header keeps the true length.
std::string Damaged(const std::string& pdu, ListingDamage damage) {
  switch (damage) {
    case ListingDamage::kNone: break;
    case ListingDamage::kUnsolicitedInside: {
      // Dividing by 4 and then doubling keeps the cut on an octet boundary near the middle: 30 hex
      // digits give 30/4*2 = 14, so the notice goes after the seventh octet.
      const size_t half = pdu.size() / 4 * 2;
      return pdu.substr(0, half) + "\r\n+CMTI: \"SM\",9\r\n" + pdu.substr(half);
    }
    case ListingDamage::kTwoOctetsLost:
      // Drops the two octets before the last one: "AABBCCDD" keeps "AA" and "DD". A shorter PDU is
      // left whole.
      if (pdu.size() >= 6) return pdu.substr(0, pdu.size() - 6) + pdu.substr(pdu.size() - 2);
      break;
  }
  return pdu;
}

}  // namespace

int TpduLength(std::string_view pdu) {
  // Anything but a non-empty, even run of hex digits gives -1, which also keeps std::stoi from
  // throwing on the first two characters.
  if (pdu.empty() || pdu.size() % 2 != 0 ||
      !std::all_of(pdu.begin(), pdu.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
    return -1;
  }
  const int octets = static_cast<int>(pdu.size() / 2);
  // The first octet counts the service-centre octets after it. For example, 20 octets with a first
  // octet of 07 leave 20 - 1 - 7 = 12 TPDU octets, which is the length AT+CMGS must name.
  const int smsc = std::stoi(std::string(pdu.substr(0, 2)), nullptr, 16);
  const int tpdu = octets - 1 - smsc;
  return tpdu < 0 ? -1 : tpdu;
}

void ModemInterpreter::AddFault(std::string prefix, Fault fault) {
  // seen starts at zero, so Nth counts only the matching commands that come after the fault is
  // added.
  faults_.push_back({std::move(prefix), std::move(fault), 0});
}

void ModemInterpreter::ClearRecord() {
  // Faults and their counts are kept; only the record of traffic is emptied.
  received_.clear();
  commands_.clear();
  sent_pdus_.clear();
  references_.clear();
}

std::vector<ModemOutput> ModemInterpreter::Feed(std::string_view bytes) {
  std::vector<ModemOutput> out;
  for (char c : bytes) TakeByte(c, out);
  return out;
}

void ModemInterpreter::TakeByte(char c, std::vector<ModemOutput>& out) {
  received_ += c;
  // The echo goes onto the last piece already in out, so an echo and an undelayed reply share one
  // write. A piece is created when nothing has been produced yet in this Feed.
  auto echo = [&] {
    if (!echo_) return;
    if (out.empty()) out.push_back({});
    out.back().bytes += c;
  };
  if (in_pdu_) {
    // Inside a PDU, neither Ctrl-Z nor Escape is echoed. Escape drops the typed PDU without
    // recording it and answers OK with no fault applied.
    if (c == kCtrlZ) {
      FinishPdu(out);
    } else if (c == kEscape) {
      in_pdu_ = false;
      pdu_.clear();
      Emit(kOk, nullptr, out);
    } else {
      echo();
      pdu_ += c;
    }
    return;
  }
  // Outside PDU entry these bytes are neither echoed nor recorded; they only throw away a
  // half-typed line.
  if (c == kCtrlZ || c == kEscape) {  // stray end of a PDU nobody asked for
    line_.clear();
    return;
  }
  echo();
  // Only CR ends a command. The LF of a CRLF is echoed and dropped, and blank lines are echoed but
  // run nothing.
  if (c == '\n') return;
  if (c != '\r') {
    line_ += c;
    return;
  }
  std::string line = text::Trim(line_);
  line_.clear();
  if (!line.empty()) RunCommand(line, out);
}

const Fault* ModemInterpreter::Match(const std::string& command, bool after_pdu) {
  const Fault* chosen = nullptr;
  for (ArmedFault& armed : faults_) {
    // Every fault whose prefix starts the command counts it, even after an earlier fault was
    // chosen, so each fault's seen is its own count of matching commands. rfind at position 0 is a
    // prefix test.
    if (armed.fault.after_pdu != after_pdu || command.rfind(armed.prefix, 0) != 0) continue;
    ++armed.seen;
    // The earliest added fault that fires wins. A fault with Nth(2) fires on the second matching
    // command only and is passed over afterwards; nth 0 fires every time.
    if (chosen == nullptr && (armed.fault.nth == 0 || armed.fault.nth == armed.seen)) {
      chosen = &armed.fault;
    }
  }
  return chosen;
}

void ModemInterpreter::RunCommand(const std::string& line, std::vector<ModemOutput>& out) {
  // Recorded before any fault applies, so a silenced or vanishing command still appears in
  // Commands.
  commands_.push_back(line);
  const Fault* fault = Match(line, false);
  using R = Fault::Reply;
  // Vanish skips Execute, so the command changes nothing. It yields a single output flagged
  // hang_up after the fault's delay.
  if (fault != nullptr && fault->reply == R::kVanish) {
    out.push_back({fault->delay, "", true});
    return;
  }
  // Only normal and no-prompt faults let the command take effect; silence, error and raw replies
  // leave the state untouched.
  const bool runs = fault == nullptr || fault->reply == R::kNormal || fault->reply == R::kNoPrompt;
  bool prompt = false;
  std::string normal = runs ? Execute(line, prompt) : "";
  if (prompt) {
    in_pdu_ = true;
    pdu_.clear();
    pdu_command_ = line;
    // PDU entry still begins, but no prompt is written; the PDU and its Ctrl-Z are taken as usual.
    if (fault != nullptr && fault->reply == R::kNoPrompt) return;
  }
  Emit(Reply(fault, normal), fault, out);
}

void ModemInterpreter::FinishPdu(std::vector<ModemOutput>& out) {
  in_pdu_ = false;
  // The PDU text is recorded like a command line, before any fault is matched.
  commands_.push_back(pdu_);
  // After-PDU faults are matched on the AT+CMGS line that opened this PDU, not on the PDU text.
  // Their seen counts are kept apart from the faults on that line itself.
  const Fault* fault = Match(pdu_command_, true);
  // Any fault other than a normal-reply one keeps the PDU from being accepted, so SentPdus and
  // References stay unchanged. Kinds with no text of their own then give an empty reply, and
  // nothing is written.
  const bool runs = fault == nullptr || fault->reply == Fault::Reply::kNormal;
  Emit(Reply(fault, runs ? AcceptPdu(pdu_) : ""), fault, out);
  pdu_.clear();
}

std::string ModemInterpreter::Reply(const Fault* fault, const std::string& normal) const {
  if (fault == nullptr) return normal;
  switch (fault->reply) {
    case Fault::Reply::kSilence: return "";
    case Fault::Reply::kError: return kError;
    case Fault::Reply::kCmsError: return CmsError(fault->code);
    case Fault::Reply::kCmeError: return CmeError(fault->code);
    case Fault::Reply::kRaw: return fault->raw;
    // kNormal, kNoPrompt and kVanish have no text of their own and fall back to the normal reply.
    default: return normal;
  }
}

void ModemInterpreter::Emit(std::string reply, const Fault* fault,
                            std::vector<ModemOutput>& out) const {
  // An empty reply writes nothing, which also keeps the clamp below from getting an upper bound of
  // zero.
  if (reply.empty()) return;
  const bool raw = fault != nullptr && fault->reply == Fault::Reply::kRaw;
  // Raw text goes out byte for byte. Other replies lose their CRs when the whole modem, or this
  // fault, is set to LF only.
  if (!raw && (lf_only_ || (fault != nullptr && fault->lf_only))) reply = text::ReplaceAll(reply, "\r\n", "\n");
  // Pieces are clamped to between 1 and the reply length, and each piece is ceil(length/pieces)
  // bytes, so fewer writes can result. A 6-byte "\r\nOK\r\n" asked for in 4 pieces makes 2-byte
  // pieces and only 3 writes.
  const size_t pieces = fault == nullptr ? 1 : std::clamp<size_t>(fault->pieces, 1, reply.size());
  const size_t size = (reply.size() + pieces - 1) / pieces;
  for (size_t i = 0; i * size < reply.size(); ++i) {
    const milliseconds wait = fault == nullptr ? milliseconds(0) : i == 0 ? fault->delay : fault->pause;
    // A piece with no wait joins the previous output instead of becoming a write of its own. The
    // first piece waits the fault's delay and the rest wait its pause.
    if (wait.count() == 0 && !out.empty()) {
      out.back().bytes += reply.substr(i * size, size);
    } else {
      out.push_back({wait, reply.substr(i * size, size)});
    }
  }
}

std::string ModemInterpreter::Execute(const std::string& line, bool& prompt) {
  // upper is compared whole for commands without parameters. name is the upper-cased part before
  // '=' and args the raw text after it, so "AT+CMGF" has no args while "AT+CMGF=" has empty ones.
  const std::string upper = text::ToUpperAscii(line);
  const size_t eq = line.find('=');
  const std::string name = text::ToUpperAscii(line.substr(0, eq));
  const std::string args = eq == std::string::npos ? "" : line.substr(eq + 1);
  const bool has_args = eq != std::string::npos;
  // The SIM check runs before any command, so a refused command has no effect.
  if (const std::string refusal = SimGate(name); !refusal.empty()) return refusal;

  if (upper == "AT") return kOk;
  // ATZ resets echo, PDU mode and the notice settings but keeps the selected memories, unlike
  // Restart.
  if (upper == "ATZ") {
    echo_ = true;
    text_mode_ = false;
    notice_mode_ = notice_messages_ = notice_reports_ = 0;
    return kOk;
  }
  if (upper == "ATE0" || upper == "ATE") {
    echo_ = false;
    return kOk;
  }
  if (upper == "ATE1") {
    echo_ = true;
    return kOk;
  }
  if (upper == "AT+CMGF?") return "\r\n+CMGF: " + std::string(text_mode_ ? "1" : "0") + "\r\n" + kOk;
  if (name == "AT+CMGF" && has_args) {
    const int mode = Number(args);
    if (mode != 0 && mode != 1) return kError;
    text_mode_ = mode == 1;
    return kOk;
  }
  if (name == "AT+CMGS" && has_args) {
    // Only PDU mode sends: text mode gives 302, and a zero, missing or malformed length gives 304.
    // The length is kept for AcceptPdu to compare with the PDU that follows.
    if (text_mode_) return CmsError(302);
    pdu_length_ = Number(args);
    if (pdu_length_ <= 0) return CmsError(304);
    prompt = true;
    // The prompt has no closing line end. RunCommand sees prompt set and switches to PDU entry
    // before this is written.
    return "\r\n> ";
  }
  // Identity, signal, SIM and network, as SetIdentity, SetSim and
  // SetRegistration have them (a ready modem on a network by default).
  if (upper == "AT+CGMI") return Information(identity_.manufacturer);
  if (upper == "AT+CGMM") return Information(identity_.model);
  if (upper == "AT+CGMR") return Information(identity_.revision);
  if (upper == "AT+CGSN") return Information(identity_.imei);
  if (upper == "AT+CIMI") return Information(identity_.imsi);
  if (upper == "AT+CPIN?") return SimStatus();
  if (name == "AT+CPIN" && has_args) return EnterPin(args);
  if (upper == "AT+CREG?") return Registration();
  if (upper == "AT+COPS?") return OperatorName();
  if (upper == "AT+CSQ") return SignalQuality();
  if (upper == "AT+CSQ=?") return Information("+CSQ: (0-31,99),(0-7,99)");
  if (upper == "AT+CSCA?") return ServiceCentre();
  if (upper == "AT+CPMS?") return MemoryStatus();
  if (upper == "AT+CPMS=?") return "\r\n+CPMS: (\"SM\",\"ME\"),(\"SM\",\"ME\"),(\"SM\",\"ME\")\r\n" + kOk;
  // Status reports are read and deleted in "SR", never written there.
  if (upper == "AT+CPMS=?") return "\r\n+CPMS: (\"SM\",\"ME\",\"SR\"),(\"SM\",\"ME\"),(\"SM\",\"ME\")\r\n" + kOk;
  if (name == "AT+CPMS" && has_args) return SelectMessageMemory(args);
  // AT+CMGL without a parameter is taken as AT+CMGL=0.
  if (name == "AT+CMGL") return ListMessages(has_args ? args : "0");
  if (name == "AT+CMGR" && has_args) return ReadMessage(args);
  if (upper == "AT+CNMI?") {
    return "\r\n+CNMI: " + std::to_string(notice_mode_) + "," + std::to_string(notice_messages_) + ",0," +
           std::to_string(notice_reports_) + ",0\r\n" + kOk;
  }
  if (name == "AT+CNMI" && has_args) return SetNotices(args);
  if (name == "AT+CMGD" && has_args) return DeleteMessage(args);
  if (upper == "AT+CPBS=?") return "\r\n+CPBS: (\"SM\",\"ME\")\r\n" + kOk;
  if (name == "AT+CPBS" && has_args) return SelectPhonebook(args);
  if (name == "AT+CPBR" && has_args) return ReadPhonebook(args);
  if (name == "AT+CPBW" && has_args) return WritePhonebook(args);
  return kError;
}

std::string ModemInterpreter::SelectMessageMemory(const std::string& args) {
  const std::string memory = MemoryName(args);
  // An unknown memory gets +CMS ERROR: 302. One name serves as the selection for all three
  // memories, and the reply repeats that memory's used count and capacity three times.
  if (!storage_.HasMemory(memory)) return CmsError(302);
  message_memory_ = memory;
  const std::string used = std::to_string(storage_.Messages(memory).size()) + "," +
                           std::to_string(ModemStorage::kMessageCapacity);
  return "\r\n+CPMS: " + used + "," + used + "," + used + "\r\n" + kOk;
}

std::string ModemInterpreter::ListMessages(const std::string& args) {
  if (text_mode_) return CmsError(302);
  const int wanted = Number(args);
  // Only 0 to 4 are valid. 4 lists every message; the others list only the messages whose status
  // number equals it.
  if (wanted < 0 || wanted > 4) return CmsError(304);
  std::string reply;
  // Messages returns a copy, so marking a message read inside the loop does not disturb the
  // iteration. The listing shows each status as it was before the change.
  for (const StoredMessage& m : storage_.Messages(message_memory_)) {
    if (wanted != 4 && static_cast<int>(m.status) != wanted) continue;
    const int length = TpduLength(m.pdu);
    // The header length comes from the undamaged PDU, so a damaged listing keeps the true length.
    // It falls back to the octet count when TpduLength gives -1. For example, 30 hex digits with a
    // first octet of 07 give 15 - 1 - 7 = 7.
    reply += "\r\n+CMGL: " + std::to_string(m.index) + "," + std::to_string(static_cast<int>(m.status)) +
             ",," + std::to_string(length < 0 ? static_cast<int>(m.pdu.size() / 2) : length) + "\r\n" +
             Damaged(m.pdu, m.damage);
    if (m.status == MessageStatus::kUnread) storage_.SetStatus(message_memory_, m.index, MessageStatus::kRead);
  }
  // A non-empty listing gets one closing CRLF before OK; an empty one is just OK.
  if (!reply.empty()) reply += "\r\n";
  return reply + kOk;
}

std::string ModemInterpreter::ReadMessage(const std::string& args) {
  if (text_mode_) return CmsError(302);
  const int index = Number(args);
  if (index < 0) return CmsError(304);
  for (const StoredMessage& m : storage_.Messages(message_memory_)) {
    if (m.index != index) continue;
    const int length = TpduLength(m.pdu);
    // m is a copy taken before SetStatus, so the reply shows unread on the first read and read
    // afterwards. Damage is not applied here.
    if (m.status == MessageStatus::kUnread) storage_.SetStatus(message_memory_, index, MessageStatus::kRead);
    return "\r\n+CMGR: " + std::to_string(static_cast<int>(m.status)) + ",," +
           std::to_string(length < 0 ? static_cast<int>(m.pdu.size() / 2) : length) + "\r\n" + m.pdu + "\r\n" +
           kOk;
  }
  // An index with no stored message gives +CMS ERROR: 321.
  return CmsError(321);
}

// <mode>,<mt>,<bm>,<ds>,<bfr>: what this modem takes is mode 0-2, mt 0-1
// (only the notice of a stored message), ds 0 or 2 (only the notice of a
// stored report); anything else is "+CMS ERROR: 303" (not supported).
std::string ModemInterpreter::SetNotices(const std::string& args) {
  const std::vector<std::string> values = text::Split(args, ",");
  // Missing or blank fields count as 0, so "2,1" means mode 2, mt 1, bm 0, ds 0, bfr 0.
  // Non-numeric fields become -1 and are refused, as are more than five fields.
  auto value = [&](size_t i) { return i < values.size() && !text::Trim(values[i]).empty() ? Number(values[i]) : 0; };
  const int mode = value(0), mt = value(1), bm = value(2), ds = value(3), bfr = value(4);
  if (values.size() > 5 || mode < 0 || mode > 2 || mt < 0 || mt > 1 || bm != 0 || (ds != 0 && ds != 2) || bfr < 0 ||
      bfr > 1)
    return CmsError(303);
  // bfr is checked but not kept; only mode, mt and ds shape later notices.
  notice_mode_ = mode;
  notice_messages_ = mt;
  notice_reports_ = ds;
  return kOk;
}

std::string ModemInterpreter::Notice(const std::string& memory, int index, bool report) const {
  // A notice needs both a non-zero mode and the matching setting: mt 1 for messages, ds 2 for
  // reports.
  if (notice_mode_ == 0 || (report ? notice_reports_ != 2 : notice_messages_ != 1)) return "";
  return std::string("\r\n") + (report ? "+CDSI: \"" : "+CMTI: \"") + memory + "\"," + std::to_string(index) + "\r\n";
}

void ModemInterpreter::Restart() {
  echo_ = true;
  text_mode_ = false;
  notice_mode_ = notice_messages_ = notice_reports_ = 0;
  // Unlike ATZ, this also resets both selected memories and drops any partial line or PDU.
  // Storage, faults, SIM state and the record are untouched.
  message_memory_ = "SM";
  phonebook_ = "SM";
  line_.clear();
  in_pdu_ = false;
  pdu_.clear();
}

std::string ModemInterpreter::DeleteMessage(const std::string& args) {
  // Only the index before any comma counts; a flag after it is ignored.
  const int index = Number(args.substr(0, args.find(',')));
  if (index < 0) return CmsError(304);
  return storage_.DeleteMessage(message_memory_, index) ? kOk : CmsError(321);
}

std::string ModemInterpreter::SelectPhonebook(const std::string& args) {
  const std::string memory = MemoryName(args);
  // Only memories that hold a phonebook are accepted. "SR" exists for messages but gives +CME
  // ERROR: 3 here.
  if (!storage_.HasPhonebook(memory)) return CmeError(3);
  phonebook_ = memory;
  return kOk;
}

std::string ModemInterpreter::ReadPhonebook(const std::string& args) {
  const auto [first, last] = storage_.PhonebookRange(phonebook_);
  if (text::Trim(args) == "?") {
    // "?" reports the memory's index range with the fixed 40 and 14, for example (1-250),40,14 for
    // a range of 1 to 250.
    return "\r\n+CPBR: (" + std::to_string(first) + "-" + std::to_string(last) + "),40,14\r\n" + kOk;
  }
  const size_t comma = args.find(',');
  const int from = Number(args.substr(0, comma));
  // One index reads that entry alone, and "from,to" reads a range. Malformed numbers give ERROR.
  // An index outside the range, or a reversed range, gives +CME ERROR: 21. Empty places inside the
  // range are skipped.
  const int to = comma == std::string::npos ? from : Number(args.substr(comma + 1));
  if (from < 0 || to < 0) return kError;
  if (from < first || to > last || from > to) return CmeError(21);
  std::string reply;
  for (const PhonebookEntry& e : storage_.Entries(phonebook_)) {
    // Each stored line goes out as kept, so entries stored through PutEntry must already begin
    // with their own index.
    if (e.index >= from && e.index <= to) reply += "\r\n+CPBR: " + e.line;
  }
  if (!reply.empty()) reply += "\r\n";
  return reply + kOk;
}

std::string ModemInterpreter::WritePhonebook(const std::string& args) {
  if (text::Trim(args).empty()) return kError;
  const auto [first, last] = storage_.PhonebookRange(phonebook_);
  const size_t comma = args.find(',');
  const std::string index_text = text::Trim(args.substr(0, comma));
  int index = Number(index_text);
  if (comma == std::string::npos) {  // AT+CPBW=<index> deletes
    // A lone index deletes whatever is at that place and answers OK even when the place is empty.
    // A malformed index gives ERROR, and one outside the range gives +CME ERROR: 21.
    if (index < first || index > last) return index < 0 ? kError : CmeError(21);
    storage_.DeleteEntry(phonebook_, index);
    return kOk;
  }
  std::string line = args;
  // An empty index takes the lowest free place and rewrites the stored line to start with it: with
  // place 3 free, ,"5",129,"A" becomes 3,"5",129,"A". A full phonebook gives +CME ERROR: 20.
  if (index_text.empty()) {  // no index: the first free place
    const auto free = storage_.FirstFreeEntry(phonebook_);
    if (!free) return CmeError(20);
    index = *free;
    line = std::to_string(index) + args.substr(comma);
  }
  if (index < 0) return kError;
  if (index < first || index > last) return CmeError(21);
  // The text after '=' is stored as typed, replacing any entry at that index.
  storage_.PutEntry(phonebook_, {index, line});
  return kOk;
}

std::string ModemInterpreter::AcceptPdu(const std::string& pdu) {
  // The PDU must have exactly the TPDU length that AT+CMGS named, else +CMS ERROR: 304.
  // Registration is checked only after that.
  if (TpduLength(pdu) != pdu_length_) return CmsError(304);
  if (registration_ != 1 && registration_ != 5) return CmsError(331);
  sent_pdus_.push_back(pdu);
  // References count up from next_reference_ and wrap from 255 to 0.
  const int reference = next_reference_;
  next_reference_ = (next_reference_ + 1) % 256;
  references_.push_back(reference);
  return "\r\n+CMGS: " + std::to_string(reference) + "\r\n" + kOk;
}

std::string ModemInterpreter::SimStatus() const {
  switch (sim_) {
    case SimState::kReady: return "\r\n+CPIN: READY\r\n" + kOk;
    case SimState::kPin: return "\r\n+CPIN: SIM PIN\r\n" + kOk;
    case SimState::kPuk: return "\r\n+CPIN: SIM PUK\r\n" + kOk;
    case SimState::kAbsent: break;
  }
  // An absent SIM answers with an error instead of a status.
  return CmeError(10);
}

// AT+CPIN=<pin>: 16 for a wrong one, and the third wrong one blocks the PIN.
std::string ModemInterpreter::EnterPin(const std::string& args) {
  if (sim_ == SimState::kAbsent) return CmeError(10);
  if (sim_ == SimState::kReady) return CmeError(3);  // nothing to enter
  if (sim_ == SimState::kPin && text::Trim(args) == pin_) {
    sim_ = SimState::kReady;
    pin_tries_left_ = 3;
    return kOk;
  }
  // Each wrong PIN in the PIN state costs a try, and when the third is used up the SIM asks for
  // its PUK. In the PUK state every entry gives 16 and changes nothing.
  if (sim_ == SimState::kPin && --pin_tries_left_ == 0) sim_ = SimState::kPuk;
  return CmeError(16);
}

std::string ModemInterpreter::Registration() const {
  return "\r\n+CREG: 0," + std::to_string(registration_) + "\r\n" + kOk;
}

std::string ModemInterpreter::OperatorName() const {
  // Without registration 1 or 5, only the mode is reported, with no operator name.
  if (registration_ != 1 && registration_ != 5) return "\r\n+COPS: 0\r\n" + kOk;
  return "\r\n+COPS: 0,0,\"" + identity_.operator_name + "\",0\r\n" + kOk;
}

std::string ModemInterpreter::SignalQuality() const {
  return "\r\n+CSQ: " + std::to_string(identity_.rssi) + ",99\r\n" + kOk;
}

std::string ModemInterpreter::ServiceCentre() const {
  return "\r\n+CSCA: \"" + identity_.service_centre + "\",145\r\n" + kOk;
}

// All three memories are the one selected: the fake keeps a single choice.
std::string ModemInterpreter::MemoryStatus() {
  // One entry for the selected memory, repeated for all three.
  const std::string one = "\"" + message_memory_ + "\"," + std::to_string(storage_.Messages(message_memory_).size()) +
                          "," + std::to_string(ModemStorage::kMessageCapacity);
  return "\r\n+CPMS: " + one + "," + one + "," + one + "\r\n" + kOk;
}

std::string ModemInterpreter::SimGate(const std::string& name) const {
  // A ready SIM lets every command through.
  if (sim_ == SimState::kReady) return "";
  static const std::vector<std::string> kMessageCommands = {"AT+CMGS", "AT+CMGL", "AT+CMGD", "AT+CPMS",
                                                            "AT+CPMS?", "AT+CSCA?"};
  static const std::vector<std::string> kPhoneCommands = {"AT+CPBS", "AT+CPBR", "AT+CPBW", "AT+CIMI"};
  // Names are compared whole, so a query like "AT+CPMS?" needs its own entry. Commands in neither
  // list run whatever the SIM state.
  const bool message = std::find(kMessageCommands.begin(), kMessageCommands.end(), name) != kMessageCommands.end();
  const bool phone = std::find(kPhoneCommands.begin(), kPhoneCommands.end(), name) != kPhoneCommands.end();
  if (!message && !phone) return "";
  // 27.005: 310 not inserted, 311 PIN, 316 PUK; 27.007: 10, 11, 12.
  const int cms = sim_ == SimState::kAbsent ? 310 : sim_ == SimState::kPin ? 311 : 316;
  const int cme = sim_ == SimState::kAbsent ? 10 : sim_ == SimState::kPin ? 11 : 12;
  return message ? CmsError(cms) : CmeError(cme);
}
