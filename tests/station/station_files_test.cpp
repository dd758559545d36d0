// The station's file table: a file opened once stays for the run, the two files that
// share a reported number with another have slots of their own, and a file with a lock
// still out on it is never closed under that lock, whichever way the run is left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "foundation/chain.h"
#include "platform/script_console.h"
#include "station/leaving.h"
#include "station/station_context.h"
#include "support/fake_console.h"

namespace till::station {
namespace {

class StationFilesTest : public ::testing::Test {
 protected:
  StationFilesTest()
      : dir(std::filesystem::temp_directory_path() /
            ("station-files-" + std::to_string(::getpid()) + "-" + std::to_string(serial++))),
        fs(make_posix_file_system()),
        clock(DateTime{2025, 3, 14, 10, 30, 0}) {
    std::filesystem::create_directories(dir);
  }
  ~StationFilesTest() override { std::filesystem::remove_all(dir); }
  std::string path(const char* name) const { return (dir / name).string(); }
  // Whether another station could lock record n of a file now.
  bool lockable(const char* name, int length, int64_t n) {
    auto other = fs->open_records(path(name), length);
    try {
      RecordLock probe(*other, n);
      return true;
    } catch (const BasicError&) {
      return false;
    }
  }

  static inline int serial = 0;
  std::filesystem::path dir;
  std::unique_ptr<FileSystem> fs;
  FixedClock clock;
  FakeProgramStarter starter;
  std::unique_ptr<Printers> printers = make_environment_printers(std::chrono::seconds(5));
  till::testing::FakeConsole console;
};

TEST_F(StationFilesTest, SlotsOpenOnceAndApart) {
  StationContext ctx(console, *fs, clock, starter, *printers, dir.string(), SharedState{}, "");
  ctx.files.open(file_no::sales_order, *fs, path("1.DAT"), 340);
  RecordFile* order = &ctx.files[file_no::sales_order];
  ctx.files.open(file_no::sales_order, *fs, path("1.DAT"), 340);
  EXPECT_EQ(&ctx.files[file_no::sales_order], order) << "the same file again keeps it";
  EXPECT_THROW(ctx.files.open(file_no::sales_order, *fs, path("SERIAL.DAT"), 128),
               std::logic_error);

  // SERIAL.DAT and the deposit file beside the files whose numbers they are reported by.
  ctx.files.open(file_slot::serial, *fs, path("SERIAL.DAT"), 128);
  ctx.files.open(file_no::employee, *fs, path("EMP.DAT"), 128);
  ctx.files.open(file_slot::deposit, *fs, path("DEPOSIT.DAT"), 64);
  EXPECT_EQ(&ctx.files[file_no::sales_order], order);
  EXPECT_EQ(ctx.files[file_no::employee].record_length(), 128);
  EXPECT_EQ(ctx.files[file_slot::deposit].record_length(), 64);
  EXPECT_EQ(ctx.files.close_all(), 0);
  EXPECT_FALSE(ctx.files.is_open(file_no::sales_order));
}

// A way out must not close the files under the locks that still point at them: the
// leave routine only throws, the locks let go of live files on the way, and main's
// closing finds nothing held.
TEST_F(StationFilesTest, LeavingWithLocksOnTheStackReleasesThemBeforeTheFilesClose) {
  StationContext ctx(console, *fs, clock, starter, *printers, dir.string(), SharedState{}, "");
  ctx.files.open(file_no::customer, *fs, path("I-CUST.DAT"), 512);
  ctx.files.open(file_no::sales, *fs, path("SALES.DAT"), 128);
  ctx.files.open(file_no::history, *fs, path("HISTORY.DAT"), 128);
  ctx.state.operator_initials = "JMD";
  try {
    RecordLock sales(ctx.files[file_no::sales], 1);
    CustomerFile::Locked customer = ctx.files.customers->lock_and_read(5);
    RecordLock history(ctx.files[file_no::history], 2);
    EXPECT_FALSE(lockable("SALES.DAT", 128, 1));
    leave_to_main_menu(ctx);
  } catch (const ChainTo& next) {
    EXPECT_EQ(next.program, "MAINHUB");
    EXPECT_TRUE(ctx.files.is_open(file_no::sales)) << "the leave routine closes nothing";
  }
  EXPECT_TRUE(ctx.state.operator_initials.empty());
  EXPECT_TRUE(lockable("SALES.DAT", 128, 1));
  EXPECT_TRUE(lockable("I-CUST.DAT", 512, 5));
  EXPECT_TRUE(lockable("HISTORY.DAT", 128, 2));
  EXPECT_EQ(ctx.files.close_all(), 0);
}

// Closing while a lock is still out keeps that file open for the lock to release; the
// other files close.
TEST_F(StationFilesTest, AFileWithALockOutIsNotClosed) {
  StationContext ctx(console, *fs, clock, starter, *printers, dir.string(), SharedState{}, "");
  ctx.files.open(file_no::customer, *fs, path("I-CUST.DAT"), 512);
  ctx.files.open(file_no::sales, *fs, path("SALES.DAT"), 128);
  ctx.files.open(file_no::history, *fs, path("HISTORY.DAT"), 128);
  CustomerFile::Locked customer = ctx.files.customers->lock_and_read(5);
  RecordLock sales(ctx.files[file_no::sales], 1);
  EXPECT_EQ(ctx.files.close_all(), 2);
  EXPECT_TRUE(ctx.files.is_open(file_no::sales));
  EXPECT_TRUE(ctx.files.is_open(file_no::customer));
  EXPECT_FALSE(ctx.files.is_open(file_no::history));
  sales.release();
  customer.lock.release();
  EXPECT_TRUE(lockable("SALES.DAT", 128, 1));
  EXPECT_EQ(ctx.files.close_all(), 0);
  EXPECT_FALSE(ctx.files.is_open(file_no::sales));
}

}  // namespace
}  // namespace till::station
