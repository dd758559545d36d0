// The fault-injecting file system: the Nth operation fails with the chosen error and
// does nothing; after K changes writing stops.
#include "platform/faulty_file_system.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/error.h"
#include "platform_test_support.h"

namespace till {
namespace {

using test::error_code_of;
using Op = FaultyFileSystem::Op;

class FaultyFileSystemTest : public ::testing::Test {
 protected:
  std::vector<uint8_t> read(RecordFile& f, int64_t n) {
    std::vector<uint8_t> rec(2);
    f.read(n, rec);
    return rec;
  }

  test::TempDir dir;
  std::unique_ptr<FileSystem> real = make_posix_file_system();
  FaultyFileSystem faulty{*real};
  std::unique_ptr<RecordFile> a = faulty.open_records(dir / "A.DAT", 2);
  std::unique_ptr<RecordFile> b = faulty.open_records(dir / "B.DAT", 2);
  const std::vector<uint8_t> xy{'x', 'y'};
};

TEST_F(FaultyFileSystemTest, NthOperationCountedAcrossFiles) {
  faulty.fail_nth(Op::kAny, 3, err::kAccessDenied);
  read(*a, 1);                                                             // 1
  b->lock(1);                                                              // 2
  EXPECT_EQ(error_code_of([&] { a->write(1, xy); }), err::kAccessDenied);  // 3
  EXPECT_EQ(test::read_whole_file(dir / "A.DAT"), "") << "the failed write did nothing";
  a->write(1, xy);  // 4: the fault fired once
  EXPECT_EQ(read(*a, 1), xy);
  EXPECT_EQ(faulty.count(Op::kAny), 5);
  EXPECT_EQ(faulty.count(Op::kWrite), 2);
}

TEST_F(FaultyFileSystemTest, NthOperationOfOneKindRepeated) {
  // The second lock fails twice (a record in use during two retries), then works.
  faulty.fail_nth(Op::kLock, 2, err::kAccessDenied, 2);
  a->write(1, xy);
  a->lock(1);
  read(*a, 1);
  EXPECT_EQ(error_code_of([&] { b->lock_shared(1); }), err::kAccessDenied);
  read(*a, 1);
  EXPECT_EQ(error_code_of([&] { b->lock(1); }), err::kAccessDenied);
  EXPECT_EQ(error_code_of([&] { b->lock(2); }), 0);
  // The injected failures took no lock: another open file of the real system may
  // lock record 1 of B.
  EXPECT_EQ(error_code_of([&] { real->open_records(dir / "B.DAT", 2)->lock(1); }), 0);
}

TEST_F(FaultyFileSystemTest, NthOperationOnOneFile) {
  faulty.fail_nth_on("B.DAT", Op::kWrite, 2, err::kDiskFull);
  a->write(1, xy);
  b->write(1, xy);  // B's 1st
  a->write(2, xy);
  EXPECT_EQ(error_code_of([&] { b->write(2, xy); }), err::kDiskFull);  // B's 2nd
  EXPECT_EQ(error_code_of([&] { b->write(2, xy); }), 0);
}

TEST_F(FaultyFileSystemTest, WritingStopsAfterKChanges) {
  faulty.stop_writing_after(2);
  a->write(1, xy);
  EXPECT_EQ(error_code_of([&] { a->write(0, xy); }), err::kBadRecordNumber)
      << "a rejected write does not use up the allowance";
  b->write(2, xy);
  EXPECT_EQ(error_code_of([&] { a->write(2, xy); }), err::kDeviceIO);
  EXPECT_EQ(error_code_of([&] { faulty.write_file(dir / "T.TXT", "t"); }), err::kDeviceIO);
  test::write_text_file(dir / "H.DAT", "hold");
  EXPECT_EQ(error_code_of([&] { faulty.remove_file(dir / "H.DAT"); }), err::kDeviceIO);

  EXPECT_EQ(test::read_whole_file(dir / "A.DAT"), "xy");
  EXPECT_EQ(test::read_whole_file(dir / "B.DAT"), std::string("\0\0xy", 4));
  EXPECT_FALSE(faulty.exists(dir / "T.TXT"));
  EXPECT_TRUE(faulty.exists(dir / "H.DAT"));
  // Reading and locking go on.
  EXPECT_EQ(read(*b, 2), xy);
  EXPECT_EQ(error_code_of([&] { a->lock(1); }), 0);
}

struct Stopped {};

TEST_F(FaultyFileSystemTest, KilledAfterTheChosenChangeKeepsEverythingMadeUpToIt) {
  faulty.stop_after(3, FaultyFileSystem::Stop::kill, 0, [] { throw Stopped{}; });
  a->write(1, xy);     // 1
  a->sync();           // 2
  read(*a, 1);         // reads and locks are no change points
  b->lock(1);
  EXPECT_THROW(b->write_range(1, 2, std::vector<uint8_t>{'p', 'q', 'r', 's'}), Stopped);  // 3
  EXPECT_EQ(faulty.changes(), 3);
  EXPECT_EQ(test::read_whole_file(dir / "B.DAT"), "pqrs");
}

TEST_F(FaultyFileSystemTest, APowerCutLosesWhatWasNotFlushed) {
  a->write(1, xy);
  a->sync();
  test::write_text_file(dir / "OLD.HLD", "held");
  auto c = faulty.open_records(dir / "C.DAT", 2);
  c->write(1, xy);
  c->sync();
  faulty.sync_directory(dir.path());  // A, B and C are there to stay, and OLD.HLD
  // Since the last flushes: record 1 of A changed and a record added, B written, a file
  // removed and one made.
  a->write(1, std::vector<uint8_t>{'o', 'n'});
  a->write(3, std::vector<uint8_t>{'e', 'w'});
  b->write(1, xy);
  faulty.remove_file(dir / "OLD.HLD");
  faulty.open_records(dir / "NEW.DAT", 2)->write(1, xy);
  faulty.stop_after(1, FaultyFileSystem::Stop::power_cut, 0, [] { throw Stopped{}; });
  EXPECT_THROW(c->write(2, xy), Stopped);

  EXPECT_EQ(test::read_whole_file(dir / "A.DAT"), "xy");  // as flushed, and no longer
  EXPECT_EQ(test::read_whole_file(dir / "B.DAT"), "");
  EXPECT_EQ(test::read_whole_file(dir / "C.DAT"), "xy");
  EXPECT_EQ(test::read_whole_file(dir / "OLD.HLD"), "held");  // the removal is undone
  EXPECT_FALSE(faulty.exists(dir / "NEW.DAT"));
}

TEST_F(FaultyFileSystemTest, APowerCutByChanceKeepsEachUnflushedRecordWholeOrNotAtAll) {
  std::set<std::string> seen;
  for (unsigned seed = 1; seed <= 16; ++seed) {
    test::TempDir d;
    FaultyFileSystem f(*real);
    auto file = f.open_records(d / "R.DAT", 2);
    file->write(1, std::vector<uint8_t>{'a', 'a'});
    file->write(2, std::vector<uint8_t>{'b', 'b'});
    file->sync();
    f.sync_directory(d.path());
    f.stop_after(3, FaultyFileSystem::Stop::power_cut, seed, [] { throw Stopped{}; });
    file->write(1, std::vector<uint8_t>{'A', 'A'});
    file->write(2, std::vector<uint8_t>{'B', 'B'});
    EXPECT_THROW(file->write(3, std::vector<uint8_t>{'C', 'C'}), Stopped);
    const std::string after = test::read_whole_file(d / "R.DAT");
    // Each record old or new; the file as long as the last record kept.
    EXPECT_TRUE(after.size() == 4 || after.size() == 6) << after;
    EXPECT_TRUE(after.substr(0, 2) == "aa" || after.substr(0, 2) == "AA") << after;
    EXPECT_TRUE(after.substr(2, 2) == "bb" || after.substr(2, 2) == "BB") << after;
    if (after.size() == 6) {
      EXPECT_EQ(after.substr(4), "CC");
    }
    seen.insert(after);
  }
  EXPECT_GE(seen.size(), 4u) << "the seeds should give several outcomes";
}

}  // namespace
}  // namespace till
