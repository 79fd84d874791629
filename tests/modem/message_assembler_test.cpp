// MessageAssembler on its own, fed as a service would feed it: one message
// at a time, parts held between batches, stale ones let go.
#include "modem/message_assembler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives MessageAssembler directly with batches of ReceivedMessage parts, against a fixed clock of
// kNow seconds. The first test shows that Add returns only messages made whole, holds the rest,
// ignores a part it already holds and reports through Incomplete what still waits. The second test
// covers TakeStale and AddEarlierParts. TakeStale releases, part by part, each held message that
// is stamped more than kWaitSeconds before now or has no stamp. AddEarlierParts then refuses parts
// of a message already let go.
constexpr int64_t kNow = 1'800'000'000;

ReceivedMessage Message(const std::string& index, const std::string& text, std::optional<int64_t> stamp,
                        std::optional<pdu::Concatenation> part = std::nullopt) {
  // Each part sits in memory SM at the given index with the stamp text "stamp <index>", so a test
  // can tell which part's stamp a joined message took.
  return {{"SM", index}, {"6591234567", text, "stamp " + index, "6512345678"}, part, stamp, 0};
}

// Reference 77 and, by default, three parts in all; false is the narrow reference.
pdu::Concatenation Part(uint8_t sequence, uint8_t total = 3) { return {77, total, sequence, false}; }

std::vector<std::string> Indexes(const std::vector<StoredAt>& stored) {
  std::vector<std::string> out;
  for (const StoredAt& s : stored) out.push_back(s.index);
  return out;
}

TEST(MessageAssemblerTest, PartsArrivingOneAtATimeAreHeldUntilTheMessageIsWhole) {
  MessageAssembler assembler;
  EXPECT_THAT(assembler.Add({Message("4", "c", kNow - 10, Part(3))}), IsEmpty());
  // AddHeldParts is true after an Add that held a part, and below it turns false after an Add that
  // held none, even though index 4 is still held.
  EXPECT_TRUE(assembler.AddHeldParts());

  const std::vector<WholeMessage> alone = assembler.Add({Message("5", "alone", kNow, Part(1, 1))});
  ASSERT_EQ(alone.size(), 1u) << "a message of one part is a message of its own";
  EXPECT_EQ(alone[0].sms.text, "alone");
  EXPECT_FALSE(assembler.AddHeldParts());

  EXPECT_THAT(assembler.Add({Message("4", "c", kNow - 10, Part(3))}), IsEmpty()) << "a part held is not taken twice";
  EXPECT_THAT(assembler.Add({Message("6", "a", kNow - 20, Part(1))}), IsEmpty());
  ASSERT_EQ(assembler.Incomplete().size(), 1u);
  EXPECT_EQ(assembler.Incomplete()[0].first.index, "4");
  EXPECT_EQ(assembler.Incomplete()[0].sequence, 3);

  const std::vector<WholeMessage> whole = assembler.Add({Message("7", "b", kNow - 30, Part(2))});
  ASSERT_EQ(whole.size(), 1u);
  // Parts join by sequence, a then b then c, whatever order they arrived in.
  EXPECT_EQ(whole[0].sms.text, "abc");
  EXPECT_EQ(whole[0].sms.time_stamp, "stamp 7") << "the earliest stamp";
  EXPECT_THAT(Indexes(whole[0].stored), ElementsAre("4", "6", "7")) << "in the order they came";
  EXPECT_THAT(assembler.Incomplete(), IsEmpty());
}

TEST(MessageAssemblerTest, StaleMessagesAreLetGoPartByPart) {
  MessageAssembler assembler;
  const auto other = [](uint8_t sequence) { return pdu::Concatenation{78, 3, sequence, false}; };
  assembler.Add({Message("1", "old", kNow - MessageAssembler::kWaitSeconds - 1, Part(2)),
                 Message("2", "fresh", kNow - MessageAssembler::kWaitSeconds, other(1)),
                 Message("3", "undated", std::nullopt, pdu::Concatenation{79, 2, 1, false}),
                 Message("4", "older", kNow - 2 * MessageAssembler::kWaitSeconds, Part(1))});

  const std::vector<WholeMessage> stale = assembler.TakeStale(kNow);

  // Indexes 1, 3 and 4 are let go in the order they were added; index 2, exactly kWaitSeconds old,
  // stays.
  ASSERT_EQ(stale.size(), 3u);
  EXPECT_EQ(stale[0].sms.text, "old");
  EXPECT_EQ(stale[1].sms.text, "undated") << "a part without a valid stamp cannot wait for ever";
  EXPECT_EQ(stale[2].sms.text, "older");
  ASSERT_EQ(assembler.Incomplete().size(), 1u) << "an hour exactly is still waited";
  EXPECT_EQ(assembler.Incomplete()[0].first.index, "2");
  EXPECT_THAT(assembler.AddEarlierParts({Message("9", "x", kNow, Part(3))}), IsEmpty())
      << "an earlier part of a message let go is not held again";
  EXPECT_EQ(assembler.Incomplete().size(), 1u);
}

}  // namespace
