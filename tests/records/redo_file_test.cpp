// The side file over in-memory record files: an intent and the plan made from it are read
// back only whole and only under the identity that names them; a replay writes a plan's
// images with their records locked, and gives up at once on a record in use.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/error.h"
#include "records/memory_records.h"
#include "records/redo_file.h"

namespace till {
namespace {

using testing::MemoryRecords;

RedoPlan two_file_plan() {
  RedoPlan p;
  p.data_set = 0x1122334455667788ull;
  p.intent = 99;
  p.invoice_number = 29999;
  p.writes.push_back({"HISTORY.DAT", 1, std::vector<uint8_t>(128, 'h')});
  p.writes.push_back({"HISTORY.DAT", 2, std::vector<uint8_t>(128, 'i')});
  p.writes.push_back({"#INV.DAT", 40000, std::vector<uint8_t>(384, 'v')});
  p.removals.push_back("ORD7.HLD");
  p.before = {"SALES.DAT", 1, std::vector<uint8_t>(128, 's')};
  return p;
}

bool same(const RedoPlan& a, const RedoPlan& b) {
  auto same_write = [](const RedoPlan::Write& x, const RedoPlan::Write& y) {
    return x.file == y.file && x.record == y.record && x.bytes == y.bytes;
  };
  if (a.data_set != b.data_set || a.intent != b.intent || a.invoice_number != b.invoice_number ||
      a.removals != b.removals || a.writes.size() != b.writes.size() ||
      !same_write(a.before, b.before))
    return false;
  for (size_t i = 0; i < a.writes.size(); ++i)
    if (!same_write(a.writes[i], b.writes[i])) return false;
  return true;
}

RedoIntent an_intent(size_t sale_bytes, int seed = 7) {
  RedoIntent intent;
  intent.data_set = 77;
  for (size_t i = 0; i < sale_bytes; ++i) intent.sale.push_back(uint8_t(i * size_t(seed)));
  return intent;
}

TEST(RedoBytes, WholeOrNotAtAll) {
  const RedoPlan plan = two_file_plan();
  const std::vector<uint8_t> bytes = encode_redo_plan(plan);
  EXPECT_EQ(bytes.size() % kRedoBlockLength, 0u);
  std::optional<RedoPlan> back = decode_redo_plan(bytes);
  ASSERT_TRUE(back);
  EXPECT_TRUE(same(*back, plan));

  const std::vector<uint8_t> intent_bytes = encode_redo_intent(an_intent(1500));
  ASSERT_TRUE(decode_redo_intent(intent_bytes));
  EXPECT_EQ(decode_redo_intent(intent_bytes)->sale, an_intent(1500).sale);

  // Cut short anywhere, or with any byte of it changed, neither is whole.
  const size_t used = size_t(bytes[8]) | size_t(bytes[9]) << 8;  // the plan's own length
  ASSERT_GT(used, 64u + 128 + 128 + 384);
  for (size_t cut : {size_t(0), size_t(63), size_t(64), size_t(512), used / 2, used - 1})
    EXPECT_FALSE(decode_redo_plan(std::span<const uint8_t>(bytes).subspan(0, cut))) << cut;
  for (size_t at : {size_t(0), size_t(8), size_t(20), size_t(37), size_t(60), size_t(64),
                    size_t(300), size_t(700)}) {
    std::vector<uint8_t> damaged = bytes;
    damaged[at] ^= 0x40;
    EXPECT_FALSE(decode_redo_plan(damaged)) << at;
    std::vector<uint8_t> damaged_intent = intent_bytes;
    damaged_intent[at] ^= 0x40;
    EXPECT_FALSE(decode_redo_intent(damaged_intent)) << at;
  }
}

// The file gives back an intent only under the identity the register names, and a plan
// only when it was made from that very intent: what a side file held before (an older
// sale's images behind a shorter intent) is never taken for the sale in hand.
TEST(RedoFile, AnIntentAndItsPlanAreReadOnlyUnderTheirIdentities) {
  MemoryRecords file(kRedoBlockLength);
  RedoFile redo(file);
  EXPECT_FALSE(redo.read_intent(0));  // a new, empty file

  const uint64_t first = redo.write_intent(an_intent(3000));  // 7 blocks
  EXPECT_EQ(file.log.back(), "sync");
  RedoPlan plan = two_file_plan();
  plan.intent = first;
  redo.write_plan(plan);
  EXPECT_EQ(file.log.back(), "sync");
  ASSERT_TRUE(redo.read_intent(first));
  ASSERT_TRUE(redo.read_plan(first));
  EXPECT_TRUE(same(*redo.read_plan(first), plan));
  EXPECT_FALSE(redo.read_intent(first + 1));

  // The next sale's intent, shorter: the old plan still stands in blocks further on, and
  // the new intent's plan is not it.
  const uint64_t second = redo.write_intent(an_intent(100));
  EXPECT_NE(second, first);
  EXPECT_FALSE(redo.read_intent(first));
  ASSERT_TRUE(redo.read_intent(second));
  EXPECT_FALSE(redo.read_plan(second));

  // Written in part (a power cut in the middle of the write), or cleared: nothing.
  const std::vector<uint8_t> third = encode_redo_intent(an_intent(2000, 3));
  file.write(1, std::span<const uint8_t>(third).subspan(0, kRedoBlockLength));
  EXPECT_FALSE(redo.read_intent(redo_identity(third)));
  redo.clear();
  EXPECT_FALSE(redo.read_intent(second));
  EXPECT_THROW(redo.write_plan(plan), BasicError);  // no intent to make a plan from
}

// The data files of the replay in memory, by name.
class MemoryTarget : public RedoTarget {
 public:
  std::map<std::string, MemoryRecords> files;
  std::vector<std::string> removed;
  int directory_syncs = 0;
  std::set<std::pair<std::string, int64_t>> held;

  RecordFile& file(const std::string& name, int record_length) override {
    return files.try_emplace(name, record_length).first->second;
  }
  int file_number(const std::string& name) override { return name == "#INV.DAT" ? 3 : 7; }
  bool holds(const std::string& name, int64_t record) override {
    return held.count({name, record}) > 0;
  }
  void remove(const std::string& name) override { removed.push_back(name); }
  void sync_directory() override { ++directory_syncs; }
  int redo_file_number() override { return 4; }
};

TEST(RedoReplay, ImagesAreWrittenWithTheirRecordsLockedOrNotAtAll) {
  MemoryTarget target;
  target.held.insert({"HISTORY.DAT", 1});  // as daily sales record 1 is, for a station
  StepLog log;
  replay_plan(two_file_plan(), target, log, "{Y3}");
  MemoryRecords& history = target.files.at("HISTORY.DAT");
  MemoryRecords& inventory = target.files.at("#INV.DAT");
  EXPECT_EQ(history.records.at(1), std::vector<uint8_t>(128, 'h'));
  EXPECT_EQ(inventory.records.at(40000), std::vector<uint8_t>(384, 'v'));
  // Record 1 is held by the replaying station and not locked again; the others are
  // locked before they are written and let go once every file is flushed.
  EXPECT_EQ(history.log, (std::vector<std::string>{"lock 2", "write 1", "write 2", "sync", "unlock 2"}));
  EXPECT_EQ(inventory.log,
            (std::vector<std::string>{"lock 40000", "write 40000", "sync", "unlock 40000"}));
  EXPECT_EQ(target.removed, std::vector<std::string>{"ORD7.HLD"});
  EXPECT_EQ(target.directory_syncs, 1);

  // A record in use: error 70 at once, nothing written, nothing left locked.
  MemoryTarget busy;
  busy.files.try_emplace("#INV.DAT", 384).first->second.refuse_lock.insert(40000);
  try {
    replay_plan(two_file_plan(), busy, log, "{Y3}");
    ADD_FAILURE() << "a record in use was waited for or passed over";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.code(), err::kAccessDenied);
  }
  EXPECT_TRUE(busy.files.at("HISTORY.DAT").records.empty());
  EXPECT_TRUE(busy.files.at("HISTORY.DAT").locked.empty());
  EXPECT_EQ(log.file_number(), 3);  // the step it stopped at is the part's
}

}  // namespace
}  // namespace till
