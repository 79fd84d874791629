/*
 * Keeps the fake modem's memories by name: SM and ME hold messages and phonebooks, while SR holds
 * messages only. Within a memory, messages and phonebook entries are keyed by index, so storing at
 * a taken index replaces the old one. Readers get copies, and queries on an unknown memory give
 * empty results, false or nullopt. PutMessage and PutEntry create the memory they name.
 */
#include "support/modem_storage.h"

ModemStorage::ModemStorage() {
  memories_["SM"];
  memories_["ME"];
  // Subscripting creates SM and ME with default settings; SR is created and then marked as holding
  // no phonebook.
  memories_["SR"].holds_phonebook = false;
}

ModemStorage::Memory* ModemStorage::Find(const std::string& memory) {
  auto it = memories_.find(memory);
  return it == memories_.end() ? nullptr : &it->second;
}

const ModemStorage::Memory* ModemStorage::Find(const std::string& memory) const {
  auto it = memories_.find(memory);
  return it == memories_.end() ? nullptr : &it->second;
}

bool ModemStorage::HasMemory(const std::string& memory) const { return Find(memory) != nullptr; }

bool ModemStorage::HasPhonebook(const std::string& memory) const {
  const Memory* m = Find(memory);
  return m != nullptr && m->holds_phonebook;
}

void ModemStorage::PutMessage(const std::string& memory, StoredMessage message) {
  memories_[memory].messages[message.index] = std::move(message);
}

std::vector<StoredMessage> ModemStorage::Messages(const std::string& memory) const {
  std::vector<StoredMessage> out;
  if (const Memory* m = Find(memory)) {
    // Each message is copied, so a caller may change the storage while walking the result.
    for (const auto& [index, message] : m->messages) out.push_back(message);
  }
  return out;
}

bool ModemStorage::DeleteMessage(const std::string& memory, int index) {
  Memory* m = Find(memory);
  return m != nullptr && m->messages.erase(index) > 0;
}

void ModemStorage::SetStatus(const std::string& memory, int index, MessageStatus status) {
  if (Memory* m = Find(memory)) {
    auto it = m->messages.find(index);
    if (it != m->messages.end()) it->second.status = status;
  }
}

void ModemStorage::SetDamage(const std::string& memory, int index, ListingDamage damage) {
  if (Memory* m = Find(memory)) {
    auto it = m->messages.find(index);
    if (it != m->messages.end()) it->second.damage = damage;
  }
}

std::pair<int, int> ModemStorage::PhonebookRange(const std::string& memory) const {
  const Memory* m = Find(memory);
  // An unknown memory gives the range 0 to 0.
  return m ? std::pair{m->first, m->last} : std::pair{0, 0};
}

void ModemStorage::PutEntry(const std::string& memory, PhonebookEntry entry) {
  memories_[memory].phonebook[entry.index] = std::move(entry);
}

std::vector<PhonebookEntry> ModemStorage::Entries(const std::string& memory) const {
  std::vector<PhonebookEntry> out;
  if (const Memory* m = Find(memory)) {
    for (const auto& [index, entry] : m->phonebook) out.push_back(entry);
  }
  return out;
}

bool ModemStorage::DeleteEntry(const std::string& memory, int index) {
  Memory* m = Find(memory);
  return m != nullptr && m->phonebook.erase(index) > 0;
}

std::optional<int> ModemStorage::FirstFreeEntry(const std::string& memory) const {
  const Memory* m = Find(memory);
  if (m == nullptr) return std::nullopt;
  // Scans from first to last in order and returns the lowest index with no entry, or nullopt when
  // every place is taken.
  for (int i = m->first; i <= m->last; ++i) {
    if (!m->phonebook.contains(i)) return i;
  }
  return std::nullopt;
}

std::string PhonebookLine(int index, const std::string& number, int type,
                          const std::string& name) {
  // Builds an entry line in the form AT+CPBR prints after its prefix: PhonebookLine(3, "+100",
  // 129, "Ann") gives 3,"+100",129,"Ann".
  return std::to_string(index) + ",\"" + number + "\"," + std::to_string(type) + ",\"" + name +
         "\"";
}
