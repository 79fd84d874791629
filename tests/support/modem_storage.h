#pragma once
// What the fake modem keeps: stored messages and phonebook entries, per
// memory ("SM" for the SIM, "ME" for the phone; "SR", status reports, holds
// messages only). Not thread-safe; FakeModem guards it.
#include <map>
#include <optional>
#include <string>
#include <vector>

// Message status as AT+CMGL reports it in PDU mode.
enum class MessageStatus { kUnread = 0, kRead = 1, kUnsent = 2, kSent = 3 };

// What the line does to a message's PDU line on its way out in a listing.
// The header's length is still the true one.
enum class ListingDamage {
  kNone,
  kUnsolicitedInside,  // a "+CMTI" line breaks into the middle of the PDU line
  kTwoOctetsLost,      // two octets of the user data never arrive
};

struct StoredMessage {
  int index = 0;
  MessageStatus status = MessageStatus::kUnread;
  std::string pdu;  // hex text, service-centre field first
  ListingDamage damage = ListingDamage::kNone;
};

struct PhonebookEntry {
  int index = 0;
  // Everything after "+CPBR: ", kept verbatim: 1,"91234567",129,"Ann"
  std::string line;
};

class ModemStorage {
 public:
  static constexpr int kMessageCapacity = 30;

  ModemStorage();

  bool HasMemory(const std::string& memory) const;
  bool HasPhonebook(const std::string& memory) const;

  void PutMessage(const std::string& memory, StoredMessage message);
  // Sorted by index; empty for an unknown memory.
  std::vector<StoredMessage> Messages(const std::string& memory) const;
  bool DeleteMessage(const std::string& memory, int index);
  void SetStatus(const std::string& memory, int index, MessageStatus status);
  void SetDamage(const std::string& memory, int index, ListingDamage damage);

  // Index range that AT+CPBR=? reports.
  std::pair<int, int> PhonebookRange(const std::string& memory) const;
  void PutEntry(const std::string& memory, PhonebookEntry entry);
  std::vector<PhonebookEntry> Entries(const std::string& memory) const;
  bool DeleteEntry(const std::string& memory, int index);
  // Lowest index of the range that holds no entry.
  std::optional<int> FirstFreeEntry(const std::string& memory) const;

 private:
  struct Memory {
    std::map<int, StoredMessage> messages;
    std::map<int, PhonebookEntry> phonebook;
    int first = 1;
    int last = 250;
    bool holds_phonebook = true;
  };
  Memory* Find(const std::string& memory);
  const Memory* Find(const std::string& memory) const;

  std::map<std::string, Memory> memories_;
};

// "+CPBR:"-style line for an entry: index,"number",type,"name"
std::string PhonebookLine(int index, const std::string& number, int type,
                          const std::string& name);
