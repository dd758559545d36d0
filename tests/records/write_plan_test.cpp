// The write plan over in-memory record files: what a posting reads sees what it has
// planned, nothing reaches a file before the plan is applied, and a record the plan has
// an image of stays locked until the plan is done with it.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/error.h"
#include "records/layout.h"
#include "records/memory_records.h"
#include "records/station_files.h"
#include "records/write_plan.h"

namespace till {
namespace {

using testing::MemoryRecords;

std::vector<uint8_t> record_of(int length, uint8_t fill) {
  return std::vector<uint8_t>(size_t(length), fill);
}

// A stock count kept in the first byte of record `slot`: lock, read, take `sold` off,
// write, unlock, the way the sale update of a line does it.
void sell(RecordFile& f, int64_t slot, uint8_t sold) {
  RecordLock lock(f, slot);
  std::vector<uint8_t> rec(size_t(f.record_length()));
  f.read(slot, rec);
  rec[0] = uint8_t(rec[0] - sold);
  f.write(slot, rec);
}

TEST(WritePlan, ReadsSeeThePlanAndNothingIsWrittenBeforeItIsApplied) {
  MemoryRecords inventory(4);
  inventory.at(7)[0] = 10;
  inventory.log.clear();
  WritePlan plan;
  RecordFile& f = plan.over(inventory, "#INV.DAT", 3);
  EXPECT_EQ(&plan.over(inventory, "#INV.DAT", 3), &f);

  // Two lines of one part: the second sees the first's image, so both are taken off.
  sell(f, 7, 2);
  sell(f, 7, 3);
  EXPECT_EQ(inventory.at(7)[0], 10);  // the file as it was
  for (const std::string& op : inventory.log) EXPECT_NE(op.substr(0, 5), "write") << op;
  std::vector<uint8_t> seen(4);
  f.read(7, seen);
  EXPECT_EQ(seen[0], 5);
  EXPECT_EQ(f.record_count(), 7);

  ASSERT_EQ(plan.image_count(), 1u);
  const WritePlan::Image* image = plan.images_in_order()[0];
  EXPECT_EQ(plan.files()[image->file].name, "#INV.DAT");
  EXPECT_EQ(plan.files()[image->file].file_number, 3);
  EXPECT_EQ(image->record, 7);
  EXPECT_EQ(image->bytes[0], 5);
}

TEST(WritePlan, ARecordWithAnImageStaysLockedUntilThePlanIsDone) {
  MemoryRecords sales(4), history(4);
  {
    WritePlan plan;
    RecordFile& s = plan.over(sales, "SALES.DAT", 4);
    RecordFile& h = plan.over(history, "HISTORY.DAT", 7);
    sell(s, 2, 1);  // written: its unlock waits
    {
      RecordLock looked_at(s, 3);  // only read: let go at once
    }
    sell(h, 5, 1);
    EXPECT_EQ(sales.locked, (std::set<int64_t>{2}));
    EXPECT_EQ(history.locked, (std::set<int64_t>{5}));
    // A lock taken for the plan without a write of its own (daily sales record 1).
    s.lock(1);
    plan.keep_locked(s, 1);
    EXPECT_EQ(sales.locked, (std::set<int64_t>{1, 2}));
    plan.release_locks();
    EXPECT_TRUE(sales.locked.empty());
    EXPECT_TRUE(history.locked.empty());
    // Last held, first let go.
    EXPECT_EQ(sales.log.back(), "unlock 2");
    EXPECT_EQ(history.log.back(), "unlock 5");
  }
  // Dropped without being applied: nothing was written to either file.
  EXPECT_TRUE(sales.records.empty());
  EXPECT_TRUE(history.records.empty());
}

TEST(WritePlan, DroppedUnappliedLetsTheLocksGo) {
  MemoryRecords aging(4);
  {
    WritePlan plan;
    sell(plan.over(aging, "I-AGING.DAT", 5), 3, 1);
    EXPECT_EQ(aging.locked, (std::set<int64_t>{3}));
  }
  EXPECT_TRUE(aging.locked.empty());
  EXPECT_TRUE(aging.records.empty());
}

TEST(WritePlan, ImagesComeByFileThenRecordNumber) {
  MemoryRecords history(4), report(4);
  WritePlan plan;
  RecordFile& h = plan.over(history, "HISTORY.DAT", 7);
  RecordFile& r = plan.over(report, "INVOIRPT.DAT", 10);
  // In the order an append writes: the new record, then record 1; a second file between.
  h.write(2, record_of(4, 'a'));
  h.write(1, record_of(4, 'b'));
  r.write(9, record_of(4, 'c'));
  h.write(3, record_of(4, 'd'));
  h.write(1, record_of(4, 'e'));  // replaces the first image of record 1
  std::vector<std::pair<std::string, int64_t>> order;
  for (const WritePlan::Image* i : plan.images_in_order())
    order.push_back({plan.files()[i->file].name, i->record});
  const std::vector<std::pair<std::string, int64_t>> expected = {
      {"HISTORY.DAT", 1}, {"HISTORY.DAT", 2}, {"HISTORY.DAT", 3}, {"INVOIRPT.DAT", 9}};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(plan.images_in_order()[0]->bytes[0], 'e');
}

TEST(WritePlan, AppendsAddUpAndAFullCounterStopsBeforeRecordNIsTouched) {
  MemoryRecords serial(128);
  put_int16(serial.at(1), 0, 32765);
  serial.at(32764);  // the records the counter says are there
  serial.log.clear();
  WritePlan plan;
  RecordFile& f = plan.over(serial, "SERIAL.DAT", 9);
  StepLog steps;
  const AppendPlan append{SerialHeader::F::next_record, 9, "{W}", "{W}"};
  auto fill = [](Bytes rec, int64_t) { rec[0] = 'S'; };
  EXPECT_EQ(append_record(f, steps, append, fill), 32765);
  EXPECT_EQ(append_record(f, steps, append, fill), 32766);
  // The counter now holds 32767: one more record would need 32768.
  try {
    append_record(f, steps, append, fill);
    ADD_FAILURE() << "a full counter was not refused";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.code(), kFileFull);
  }
  EXPECT_EQ(std::find(serial.log.begin(), serial.log.end(), "lock 32767"), serial.log.end());
  // Record 1 is locked once for both appends (the plan holds it), and the new records,
  // past the end of the file, are not read from it.
  EXPECT_EQ(std::count(serial.log.begin(), serial.log.end(), "lock 1"), 1);
  EXPECT_EQ(std::count(serial.log.begin(), serial.log.end(), "read 32765"), 0);
  EXPECT_EQ(std::count(serial.log.begin(), serial.log.end(), "read 32766"), 0);
  EXPECT_EQ(get_int16(serial.at(1), 0), 32765);  // the file as it was
  EXPECT_EQ(plan.image_count(), 3u);             // record 1 and the two new ones
}

}  // namespace
}  // namespace till
