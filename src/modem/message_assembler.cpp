/*
 * Joins the parts of concatenated messages into whole messages. Each part goes into a group with
 * one slot per sequence number, and the group is released as soon as every slot is filled. held_
 * records where every held part is stored so a part listed again is not held twice, and by_key_
 * lists the groups that share a key. Add starts a new batch and may open groups; AddEarlierParts
 * only fills gaps in existing groups; TakeStale gives up on old groups, and Incomplete reports
 * what is still waiting.
 */
#include "modem/message_assembler.h"

#include <algorithm>
#include <limits>

namespace {

// A total of 1 or less makes the message stand alone.
bool IsPart(const ReceivedMessage& m) { return m.part && m.part->total > 1; }

// A lone message keeps its own order and its single storage place.
WholeMessage Alone(const ReceivedMessage& m) { return {m.sms, {m.where}, m.order}; }

void SortByOrder(std::vector<WholeMessage>& out) {
  std::stable_sort(out.begin(), out.end(),
                   [](const WholeMessage& a, const WholeMessage& b) { return a.order < b.order; });
}

}  // namespace

// The 8-bit and the 16-bit reference are different numbers even where their
// values agree, so the form is part of the key.
std::string MessageAssembler::KeyOf(const ReceivedMessage& m) {
  // Example: sender "+4912", 8-bit reference 7, 3 parts gives the key "+4912\nN7/3".
  return m.sms.msisdn + '\n' + (m.part->wide_reference ? 'W' : 'N') + std::to_string(m.part->reference) +
         '/' + std::to_string(m.part->total);
}

void MessageAssembler::Put(GroupId id, const ReceivedMessage& m) {
  Group& group = groups_.at(id);
  // The slot index takes sequence as 1-based and within total. arrival counts up across all calls
  // so parts can later be put in the order they came, and the batch number lets Release find parts
  // of the batch that completed the message.
  group.slots[m.part->sequence - 1] = Held{m, arrivals_++, batch_};
  ++group.count;
  held_.insert(m.where);
}

std::vector<WholeMessage> MessageAssembler::Add(const std::vector<ReceivedMessage>& batch) {
  // Each Add is a new batch for Release's choice of order.
  ++batch_;
  std::vector<WholeMessage> out;
  std::vector<GroupId> touched;
  for (const ReceivedMessage& m : batch) {
    if (!IsPart(m)) {
      out.push_back(Alone(m));
      continue;
    }
    // A part already held from an earlier listing is skipped, so listing a memory again adds
    // nothing.
    if (held_.contains(m.where)) continue;
    // Two messages may share a key (the reference wraps); a part whose
    // place is taken starts another group rather than replace a part.
    const std::string key = KeyOf(m);
    std::vector<GroupId>& ids = by_key_[key];
    // The first group with this key whose slot for this sequence is still empty takes the part.
    // Otherwise a new group with total empty slots is opened. Example: two messages from one
    // sender both keyed 7/2; the second message's part 1 finds slot 1 taken and opens a second
    // group.
    const auto free = std::find_if(ids.begin(), ids.end(),
                                   [&](GroupId id) { return !groups_.at(id).slots[m.part->sequence - 1]; });
    GroupId id;
    if (free != ids.end()) {
      id = *free;
    } else {
      id = next_id_++;
      groups_[id] = Group{key, std::vector<std::optional<Held>>(m.part->total), 0};
      ids.push_back(id);
    }
    Put(id, m);
    // touched holds each group once, so ReleaseComplete checks each group once.
    if (std::find(touched.begin(), touched.end(), id) == touched.end()) touched.push_back(id);
  }
  std::vector<WholeMessage> whole = ReleaseComplete(touched);
  out.insert(out.end(), whole.begin(), whole.end());
  // stable_sort keeps the batch's input order where order values tie.
  SortByOrder(out);
  // A touched group that is still present after release means some part is waiting for others.
  last_add_held_ =
      std::any_of(touched.begin(), touched.end(), [&](GroupId id) { return groups_.contains(id); });
  return out;
}

// Unlike Add, this neither starts a batch nor opens groups. A part whose key has no group, or
// whose slot is taken in every group, is ignored.
std::vector<WholeMessage> MessageAssembler::AddEarlierParts(const std::vector<ReceivedMessage>& batch) {
  std::vector<GroupId> touched;
  for (const ReceivedMessage& m : batch) {
    if (!IsPart(m) || held_.contains(m.where)) continue;
    const auto ids = by_key_.find(KeyOf(m));
    if (ids == by_key_.end()) continue;
    for (GroupId id : ids->second) {
      if (groups_.at(id).slots[m.part->sequence - 1]) continue;
      Put(id, m);
      if (std::find(touched.begin(), touched.end(), id) == touched.end()) touched.push_back(id);
      break;
    }
  }
  std::vector<WholeMessage> out = ReleaseComplete(touched);
  SortByOrder(out);
  return out;
}

// A group is complete when its filled count equals its slot count.
std::vector<WholeMessage> MessageAssembler::ReleaseComplete(const std::vector<GroupId>& touched) {
  std::vector<WholeMessage> out;
  for (GroupId id : touched) {
    const Group& group = groups_.at(id);
    if (group.count == group.slots.size()) out.push_back(Release(id));
  }
  return out;
}

WholeMessage MessageAssembler::Release(GroupId id) {
  const Group& group = groups_.at(id);
  WholeMessage whole;
  const Held* earliest = nullptr;
  const Held* first_of_batch = nullptr;
  // A part without a stamp counts as latest, so any stamped part is preferred as the earliest.
  constexpr int64_t kNoStamp = std::numeric_limits<int64_t>::max();
  std::vector<const Held*> by_arrival;
  for (const std::optional<Held>& slot : group.slots) {
    // Every slot is filled here, because Release is reached only through ReleaseComplete for full
    // groups.
    const Held& held = *slot;
    whole.sms.text += held.message.sms.text;
    // Slots go in sequence order, so a tie keeps the lower sequence.
    if (earliest == nullptr ||
        held.message.stamp_seconds.value_or(kNoStamp) < earliest->message.stamp_seconds.value_or(kNoStamp)) {
      earliest = &held;
    }
    if (held.batch == batch_ &&
        (first_of_batch == nullptr || held.message.order < first_of_batch->message.order)) {
      first_of_batch = &held;
    }
    by_arrival.push_back(&held);
  }
  // stored lists the parts by arrival, not by sequence.
  std::sort(by_arrival.begin(), by_arrival.end(),
            [](const Held* a, const Held* b) { return a->arrival < b->arrival; });
  for (const Held* held : by_arrival) whole.stored.push_back(held->message.where);
  whole.sms.msisdn = earliest->message.sms.msisdn;
  whole.sms.time_stamp = earliest->message.sms.time_stamp;
  whole.sms.smsc = earliest->message.sms.smsc;
  // When no part came in the current batch, the part that arrived last gives the order.
  whole.order = (first_of_batch != nullptr ? first_of_batch : by_arrival.back())->message.order;
  Forget(id);
  return whole;
}

void MessageAssembler::Forget(GroupId id) {
  const auto group = groups_.find(id);
  for (const std::optional<Held>& slot : group->second.slots) {
    // Freeing the parts' storage places lets those places be held again later.
    if (slot) held_.erase(slot->message.where);
  }
  std::vector<GroupId>& ids = by_key_[group->second.key];
  ids.erase(std::find(ids.begin(), ids.end(), id));
  // An emptied key entry is removed so by_key_ does not keep keys that are no longer used.
  if (ids.empty()) by_key_.erase(group->second.key);
  groups_.erase(group);
}

std::vector<WholeMessage> MessageAssembler::TakeStale(int64_t now) {
  std::vector<std::pair<uint64_t, WholeMessage>> parts;
  std::vector<GroupId> stale;
  for (const auto& [id, group] : groups_) {
    std::optional<int64_t> newest;
    for (const std::optional<Held>& slot : group.slots) {
      const std::optional<int64_t>& stamp = slot ? slot->message.stamp_seconds : std::nullopt;
      // newest is the latest stamp among the filled slots; unstamped parts add nothing.
      if (stamp) newest = std::max(newest.value_or(*stamp), *stamp);
    }
    // A group without any stamped part is always stale. Otherwise it stays while its newest stamp
    // is at most kWaitSeconds before now. Example: newest 1000, now 4600 keeps it; now 4601
    // releases it.
    if (newest && now - *newest <= kWaitSeconds) continue;
    stale.push_back(id);
    for (const std::optional<Held>& slot : group.slots) {
      // Each part of a stale group goes out as a message of its own, with its own order.
      if (slot) parts.emplace_back(slot->arrival, Alone(slot->message));
    }
  }
  // Groups are forgotten after the loop because erasing from groups_ while iterating it would
  // break the iteration.
  for (GroupId id : stale) Forget(id);
  // Sorting by arrival interleaves parts from different groups in the order they came.
  std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<WholeMessage> out;
  for (auto& [arrival, whole] : parts) out.push_back(std::move(whole));
  return out;
}

std::vector<IncompleteMessage> MessageAssembler::Incomplete() const {
  std::vector<std::pair<uint64_t, IncompleteMessage>> held;
  for (const auto& [id, group] : groups_) {
    const Held* first = nullptr;
    for (const std::optional<Held>& slot : group.slots) {
      // Every held group has at least one filled slot, since a group is only opened together with
      // a Put.
      if (slot && (first == nullptr || slot->arrival < first->arrival)) first = &*slot;
    }
    held.emplace_back(first->arrival, IncompleteMessage{first->message.where, first->message.part->sequence,
                                                        first->message.part->total});
  }
  // Groups are reported by when their first part came, not by group id.
  std::sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<IncompleteMessage> out;
  for (const auto& [arrival, message] : held) out.push_back(message);
  return out;
}
