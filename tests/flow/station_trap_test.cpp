// The station's error trap run headless: the retry line while another station holds
// record 1 of the daily sales file, the error screen, and a program that cannot be
// started.
#include <gtest/gtest.h>

#include <iostream>
#include <thread>

#include "flow/station_harness.h"

namespace till::station_flow {
namespace {

using namespace std::chrono_literals;

const std::string kSalesInUse = "{DD} (SALES)  File is in Use  Press any key to Retry ";

bool shows_retry_line(const Dump& d) {
  return d.cells(25, 12, 11 + int(kSalesInUse.size())) == kSalesInUse;
}

class StationTrap : public ::testing::Test {
 protected:
  void SetUp() override {
    data.program_data(ProgramData{});
    data.customer_file_end(3);
    SharedState s;
    s.station_id = "1";
    data.state(s);
    sales = data.file_system->open_records((data.dir / "SALES.DAT").string(), 128);
  }

  // Runs the station while this process (another open file, as another station would
  // be) holds the lock on record 1 for `hold`.
  RunResult run_with_lock_held(const std::string& keys, std::chrono::milliseconds hold) {
    sales->lock(1);
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = data.start("tillmain", keys);
    std::this_thread::sleep_until(started + hold);
    sales->unlock(1);
    return data.finish(pid);
  }

  DataSet data;
  std::unique_ptr<RecordFile> sales;
};

TEST_F(StationTrap, RecordInUseShowsTheLineAndGoesOnByItselfOnceReleased) {
  // Two keys while the lock is held: each tries again and brings the line back.
  RunResult r = run_with_lock_held("xy", 2500ms);
  EXPECT_EQ(r.status, 3) << r.err;
  int with_line = 0;
  for (const Dump& d : r.log) with_line += shows_retry_line(d) ? 1 : 0;
  EXPECT_GE(with_line, 3);
  // Released: the main screen, without the line, and the prompt waits.
  EXPECT_EQ(r.screen.cells(1, 32, 46), " POINT-OF-SALE ");
  EXPECT_FALSE(shows_retry_line(r.screen));
  EXPECT_EQ(r.screen.cells(11, 3, 13), "Cust-Number");
  // Record 1 was put right under the lock once it was free.
  std::array<uint8_t, 128> rec{};
  sales->read(1, rec);
  EXPECT_EQ(get_int16(rec, 8), 1);
}

TEST_F(StationTrap, ALockReleasedWithinAQuarterSecondNeverShowsTheLine) {
  // Released well inside the quiet half second, with room for a loaded machine.
  RunResult r = run_with_lock_held("", 150ms);
  EXPECT_EQ(r.status, 3) << r.err;
  for (const Dump& d : r.log) EXPECT_FALSE(shows_retry_line(d));
  EXPECT_EQ(r.screen.cells(11, 3, 13), "Cust-Number");
}

// The station counts its lock attempts (the fault-injecting file system in front of its
// files): the attempts of a start that waited two seconds for the order counter's record
// (every start takes its order number under that record's lock; a start that finds
// nothing pending in the register takes no daily sales record 1), less those of the same
// start that did not wait, are the tries of the wait.
TEST_F(StationTrap, AWaitingStationTriesTheRecordAFewTimesASecond) {
  const fs::path counted = data.dir / "locks.txt";
  auto program_data = data.file_system->open_records((data.dir / "#PGM.DAT").string(), 128);
  auto lock_attempts = [&](std::chrono::milliseconds hold) {
    program_data->lock(16);
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid =
        data.start("faulty_tillmain", "", {{"TILL_FAULT", "count:" + counted.string()}});
    std::this_thread::sleep_until(started + hold);
    program_data->unlock(16);
    EXPECT_EQ(data.finish(pid).status, 3);
    return read_fault_counts(counted).locks;
  };
  const long long alone = lock_attempts(0ms);
  const long long waited = lock_attempts(2000ms) - alone;
  std::cout << "[ figures  ] lock attempts while waiting 2 s: " << waited << "\n";
  // Quick tries for the first half second (about 50), at most 20 a second after it.
  EXPECT_GE(waited, 10);
  EXPECT_LE(waited, 90);
}

// A station that has run before and finds nothing pending in the register starts
// without daily sales record 1: another station holding it keeps it waiting for
// nothing, and the start writes only its order number (record 16 of the program data).
// Its first start took the record, to make its own record in the register.
TEST_F(StationTrap, AStartWithNothingPendingNeitherWaitsForNorWritesTheDailySales) {
  RunResult first = data.run("tillmain", "");
  ASSERT_EQ(first.status, 3) << first.err;
  const fs::path counted = data.dir / "count.txt";
  sales->lock(1);
  const pid_t pid = data.start("faulty_tillmain", "", {{"TILL_FAULT", "count:" + counted.string()}});
  RunResult r = data.finish(pid);
  sales->unlock(1);
  EXPECT_EQ(r.status, 3) << r.err;
  for (const Dump& d : r.log) EXPECT_FALSE(shows_retry_line(d));
  EXPECT_EQ(r.screen.cells(11, 3, 13), "Cust-Number");
  const long long writes = read_fault_counts(counted).writes;
  EXPECT_EQ(writes, 1);
}

TEST_F(StationTrap, CtrlZAtTheLineLeavesToTheMainMenu) {
  SharedState s;
  s.station_id = "1";
  s.operator_initials = "ABC";
  data.state(s);
  sales->lock(1);
  RunResult r = data.run("tillmain", "{Ctrl+Z}");
  sales->unlock(1);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.next_program, "MAINHUB");
  EXPECT_EQ(r.state.operator_initials, "");
  ASSERT_FALSE(r.log.empty());
  EXPECT_TRUE(shows_retry_line(r.log.front()));
}

TEST_F(StationTrap, UnexpectedErrorShowsTheErrorScreenThenTheMainMenu) {
  // A company name without its full stop cannot be cut: error 5 while record 2 is read.
  ProgramData p;
  p.company = "TEST PARTS CO";
  data.program_data(p);
  RunResult r = data.run("tillmain", "x");
  EXPECT_EQ(r.next_program, "MAINHUB");
  const Dump& d = r.screen;
  EXPECT_EQ(d.cells(2, 30, 46), " 5 < ERROR > 102 ");
  EXPECT_EQ(d.cells(4, 11, 71), " Please Write Down These Numbers and Contact Your Supervisor ");
  EXPECT_EQ(d.cells(8, 30, 49), "(PROGRAM - TILLMAIN)");
  EXPECT_EQ(d.cells(10, 33, 44), "Version 6.0 ");
  EXPECT_EQ(d.row(1), rep(' ', 80));
}

TEST_F(StationTrap, ProgramThatCannotBeStarted) {
  // No programs in the suite folder: the error screen, then the main menu, which cannot
  // be started either; the station ends with a message and a failing status.
  const auto empty = data.dir / "no-programs";
  std::filesystem::create_directories(empty);
  RunResult r = data.run("tillmain", "1001{Enter}x",
                         {{"TILL_CHAIN", ""}, {"TILL_SUITE_DIR", empty.string()}});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(
      any_dump(r, [](const Dump& d) { return d.cells(2, 30, 48) == " 53 < ERROR > 9000 "; }));
  EXPECT_NE(r.err.find("MAINHUB"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("COUNTER"), std::string::npos) << r.err;
}

TEST_F(StationTrap, ASeamThatFailsEndsWithAMessageNotAnAbort) {
  // The screen dump cannot be written: no screen can be shown, so the station says why.
  const std::string dump = (data.dir / "no-such-folder" / "screen.txt").string();
  RunResult r = data.run("tillmain", "", {{"TILL_SCREEN", dump}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("tillmain: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(dump), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace
}  // namespace till::station_flow
