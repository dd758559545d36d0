// The hash and probe sequences of the inventory and supersede files. The expected values
// are worked out by hand: a blank (32) in a left position weighs 32 * 512 = 16384, an "A"
// (65) weighs 65 * 512 = 33280, which as a 16-bit integer is 33280 - 65536 = -32256.
#include <gtest/gtest.h>

#include <vector>

#include "platform/error.h"
#include "records/inventory.h"

namespace till {
namespace {

TEST(PartKey, RightJustifiesInSixteenWithoutTrailingPadding) {
  EXPECT_EQ(part_key("ABC"), std::string(13, ' ') + "ABC");
  EXPECT_EQ(part_key("ABC            "), std::string(13, ' ') + "ABC");
  EXPECT_EQ(part_key("    ABC"), std::string(13, ' ') + "ABC");
  EXPECT_EQ(part_key("ABCDEFGHIJKLMNOPQ"), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(stored_part_number(part_key("ABC")), std::string(12, ' ') + "ABC");
}

TEST(PartHash, HandWorkedKeys) {
  struct Case {
    const char* part;
    float hash;
  };
  // Seven pairs of blanks add 7 * (32 + 16384) = 114912.
  const Case cases[] = {
      {"", 131328.0f},                   // 8 * (32 + 16384)
      {"A", 131361.0f},                  // 65 + 16384 + 114912
      {"a", 131393.0f},                  // 97 + 16384 + 114912: small letters hash apart
      {"AB", 82722.0f},                  // 66 - 32256 + 114912
      {"BA", 83233.0f},                  // 66 * 512 = 33792 -> -31744; 65 - 31744 + 114912
      {"AAAAAAAAAAAAAAAA", -257528.0f},  // 8 * (65 - 32256)
  };
  for (const Case& c : cases) EXPECT_EQ(part_hash(part_key(c.part)), c.hash) << c.part;
}

TEST(PartSlot, HomeSlotsRoundDownAndAvoidZero) {
  EXPECT_EQ(inventory_slot(131328.0f, 1000.0f), 328);
  EXPECT_EQ(inventory_slot(131328.0f, 101.0f), 28);  // 131328 - 1300 * 101
  // A negative hash still lands in 0 .. N-1: INT(-257.528) is -258.
  EXPECT_EQ(inventory_slot(-257528.0f, 1000.0f), 472);
  // A remainder of 0 is slot 1, record 0 does not exist.
  EXPECT_EQ(inventory_slot(131328.0f, 2.0f), 1);
  EXPECT_EQ(supersede_slot(131328.0f, 1000), 328);
  EXPECT_EQ(supersede_slot(-257528.0f, 1000), 472);
  EXPECT_EQ(supersede_slot(131328.0f, 131328), 1);
}

TEST(PartSlot, TableSizeZeroIsTheOldDivisionByZero) {
  try {
    inventory_slot(1.0f, 0.0f);
    FAIL();
  } catch (const BasicError& e) {
    EXPECT_EQ(e.code(), err::kDivisionByZero);
  }
  EXPECT_THROW(supersede_slot(1.0f, 0), BasicError);
}

std::vector<int64_t> visits(int64_t home, double size) {
  std::vector<int64_t> seen;
  probe_slots(home, size, [&](int64_t s) {
    seen.push_back(s);
    return SlotVerdict::other;
  });
  return seen;
}

TEST(Probe, SquaresWrappedByTheOldRule) {
  // N = 11 from 9: 9, 10, 13 -> 2, 7, 14 -> 3; then the step reaches 11 and the probe ends.
  EXPECT_EQ(visits(9, 11), (std::vector<int64_t>{9, 10, 2, 7, 3}));
  // From 10: 11 is the size itself and becomes 1.
  EXPECT_EQ(visits(10, 11), (std::vector<int64_t>{10, 1, 4, 9, 5}));
}

TEST(Probe, FullTableOfEvenSizeEndsAfterSizeProbes) {
  // N = 8 from 1: 1, 2, 5, 10 -> 2, 9 -> 1, 10 -> 2, 13 -> 5, 18 -> 2 (the step has
  // passed the size, so one subtraction is not enough).
  std::vector<int64_t> seen;
  ProbeResult r = probe_slots(1, 8, [&](int64_t s) {
    seen.push_back(s);
    return SlotVerdict::other;
  });
  EXPECT_EQ(r.kind, ProbeResult::Kind::exhausted);
  EXPECT_EQ(r.probes, 8);
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 5, 2, 1, 2, 5, 2}));
}

TEST(Probe, EndsAtMatchOrEmpty) {
  ProbeResult found = probe_slots(
      9, 11, [](int64_t s) { return s == 10 ? SlotVerdict::match : SlotVerdict::other; });
  EXPECT_EQ(found.kind, ProbeResult::Kind::found);
  EXPECT_EQ(found.slot, 10);
  EXPECT_EQ(found.probes, 2);  // one read more than the home slot
  ProbeResult empty = probe_slots(
      9, 11, [](int64_t s) { return s == 2 ? SlotVerdict::empty : SlotVerdict::other; });
  EXPECT_EQ(empty.kind, ProbeResult::Kind::empty);
  EXPECT_EQ(empty.slot, 2);
}

}  // namespace
}  // namespace till
