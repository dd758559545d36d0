// The redo file over in-memory record files: a plan written whole is pending until it
// is marked applied, a plan written in part is no plan at all, and a replay applies a
// pending plan once, with its records locked while they are written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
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
  p.token = 0x1122334455667788ull;
  p.invoice_number = 29999;
  p.writes.push_back({"HISTORY.DAT", 1, std::vector<uint8_t>(128, 'h')});
  p.writes.push_back({"HISTORY.DAT", 2, std::vector<uint8_t>(128, 'i')});
  p.writes.push_back({"#INV.DAT", 40000, std::vector<uint8_t>(384, 'v')});
  p.removals.push_back("ORD7.HLD");
  return p;
}

bool same(const RedoPlan& a, const RedoPlan& b) {
  if (a.token != b.token || a.invoice_number != b.invoice_number || a.removals != b.removals ||
      a.writes.size() != b.writes.size())
    return false;
  for (size_t i = 0; i < a.writes.size(); ++i) {
    if (a.writes[i].file != b.writes[i].file || a.writes[i].record != b.writes[i].record ||
        a.writes[i].bytes != b.writes[i].bytes)
      return false;
  }
  return true;
}

TEST(RedoPlanBytes, WholeOrNotAtAll) {
  const RedoPlan plan = two_file_plan();
  const std::vector<uint8_t> bytes = encode_redo_plan(plan);
  EXPECT_EQ(bytes.size() % kRedoBlockLength, 0u);
  std::optional<RedoPlan> back = decode_redo_plan(bytes);
  ASSERT_TRUE(back);
  EXPECT_TRUE(same(*back, plan));
  EXPECT_FALSE(back->before_print);

  // Made durable before its printout: byte 36 of the header, under the header's checksum
  // (a file that leaves it zero reads as a plan written after its printout).
  RedoPlan early = plan;
  early.before_print = true;
  const std::vector<uint8_t> early_bytes = encode_redo_plan(early);
  EXPECT_EQ(early_bytes[36], 1);
  ASSERT_TRUE(decode_redo_plan(early_bytes));
  EXPECT_TRUE(decode_redo_plan(early_bytes)->before_print);
  std::vector<uint8_t> flipped = early_bytes;
  flipped[36] = 0;
  EXPECT_FALSE(decode_redo_plan(flipped));

  // Cut short anywhere, or with any byte of it changed, it is not a plan.
  const size_t used = size_t(bytes[8]) | size_t(bytes[9]) << 8;  // the plan's own length
  ASSERT_GT(used, 64u + 128 + 128 + 384);
  for (size_t cut : {size_t(0), size_t(63), size_t(64), size_t(512), used / 2, used - 1})
    EXPECT_FALSE(decode_redo_plan(std::span<const uint8_t>(bytes).subspan(0, cut))) << cut;
  for (size_t at : {size_t(0), size_t(8), size_t(20), size_t(60), size_t(64), size_t(300),
                    size_t(700)}) {
    std::vector<uint8_t> damaged = bytes;
    damaged[at] ^= 0x40;
    EXPECT_FALSE(decode_redo_plan(damaged)) << at;
  }
}

TEST(RedoFile, APlanIsPendingFromItsWriteToItsMark) {
  MemoryRecords file(kRedoBlockLength);
  RedoFile redo(file);
  RedoState s = redo.read();  // a new, empty file
  EXPECT_FALSE(s.pending);
  EXPECT_EQ(s.applied_token, 0u);

  const RedoPlan plan = two_file_plan();
  redo.write_plan(plan);
  EXPECT_EQ(file.log.back(), "sync");  // flushed before the first record of the sale
  s = RedoFile(file).read();
  ASSERT_TRUE(s.pending);
  EXPECT_TRUE(same(*s.plan, plan));

  redo.mark_applied(plan.token, plan.invoice_number);
  EXPECT_EQ(file.log.back(), "sync");
  s = RedoFile(file).read();
  EXPECT_FALSE(s.pending);
  EXPECT_EQ(s.applied_token, plan.token);
  EXPECT_EQ(s.applied_invoice, 29999);

  // The next sale's plan, written only in part over the old one (a power cut in the
  // middle of the write): torn, so not pending, and the last sale still the one applied.
  RedoPlan next = two_file_plan();
  next.token = 42;
  next.invoice_number = 30000;
  next.writes[2].bytes.assign(384, 'w');
  const std::vector<uint8_t> bytes = encode_redo_plan(next);
  file.write(2, std::span<const uint8_t>(bytes).subspan(0, kRedoBlockLength));
  s = RedoFile(file).read();
  EXPECT_FALSE(s.pending);
  EXPECT_EQ(s.applied_token, plan.token);

  // Written whole it is pending; a state block that is itself damaged counts as no mark.
  RedoFile(file).write_plan(next);
  EXPECT_TRUE(RedoFile(file).read().pending);
  RedoFile marker(file);
  marker.read();
  marker.mark_applied(0, 30000);
  EXPECT_FALSE(RedoFile(file).read().pending);
  file.at(1)[20] ^= 1;
  EXPECT_TRUE(RedoFile(file).read().pending);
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

TEST(RedoReplay, APendingPlanIsAppliedOnceWithItsRecordsLockedWhileWritten) {
  auto fs = make_posix_file_system();
  const std::string dir = ::testing::TempDir() + "redo-replay-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  {
    auto f = fs->open_records(dir + "/3.RDO", kRedoBlockLength);
    RedoFile(*f).write_plan(two_file_plan());
  }
  MemoryTarget target;
  target.held.insert({"HISTORY.DAT", 1});  // as daily sales record 1 is, for a station
  DirectSteps steps;
  const std::vector<std::string> names = {"3.RDO", "1.DAT", "3.RDO.TXT", ".RDO"};
  const std::vector<ReplayedPlan> replayed =
      replay_pending_plans(*fs, dir, names, target, steps, "{Y}");
  ASSERT_EQ(replayed.size(), 1u);
  EXPECT_EQ(replayed[0].station_id, "3");
  EXPECT_EQ(replayed[0].invoice_number, 29999);
  EXPECT_FALSE(replayed[0].before_print);

  MemoryRecords& history = target.files.at("HISTORY.DAT");
  MemoryRecords& inventory = target.files.at("#INV.DAT");
  EXPECT_EQ(history.records.at(1), std::vector<uint8_t>(128, 'h'));
  EXPECT_EQ(history.records.at(2), std::vector<uint8_t>(128, 'i'));
  EXPECT_EQ(inventory.records.at(40000), std::vector<uint8_t>(384, 'v'));
  // Record 1 is held by the replaying station and not locked again; the others are
  // locked before they are written and let go once every file is flushed.
  const std::vector<std::string> history_log = {"lock 2", "write 1", "write 2", "sync",
                                                "unlock 2"};
  EXPECT_EQ(history.log, history_log);
  const std::vector<std::string> inventory_log = {"lock 40000", "write 40000", "sync",
                                                  "unlock 40000"};
  EXPECT_EQ(inventory.log, inventory_log);
  EXPECT_EQ(target.removed, std::vector<std::string>{"ORD7.HLD"});
  EXPECT_EQ(target.directory_syncs, 1);

  // Marked applied with its token: a second look finds nothing to do.
  auto f = fs->open_records(dir + "/3.RDO", kRedoBlockLength);
  const RedoState s = RedoFile(*f).read();
  EXPECT_FALSE(s.pending);
  EXPECT_EQ(s.applied_token, two_file_plan().token);
  EXPECT_TRUE(replay_pending_plans(*fs, dir, names, target, steps, "{Y}").empty());
  EXPECT_EQ(history.log.size(), history_log.size());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace till
