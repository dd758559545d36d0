// The data tool beside working stations: a record a station holds (the open-file-
// description lock a station takes for it, held here by the test) keeps every command
// that would write it waiting, then refused with nothing written, whatever the order of
// the rows; a record it waited for is written as the station left it, with only the
// imported columns over it. Files replaced whole are all replaced or none: made
// unwritable one by one, failing at every change in turn, or cut off by a power cut at
// every change, the customer file and its two indexes are the old set or the new one,
// and keep their mode and group.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <sstream>
#include <thread>

#include "flow/tilldata_harness.h"
#include "foundation/customer.h"
#include "platform/faulty_file_system.h"
#include "records/inventory.h"
#include "records/station_register.h"
#include "tools/tilldata/beside_stations.h"
#include "tools/tilldata/file_set.h"
#include "tools/tilldata/tool.h"

namespace till {
namespace {

using namespace tilldata_flow;

const char* const kCustomerFiles[] = {"I-CUST.DAT", "A-CUST.DAT", "Z-CUST.DAT"};

class BesideStations : public TilldataTest {
 protected:
  void SetUp() override {
    TilldataTest::SetUp();
    ASSERT_EQ(tilldata({"init", data.string(), "--demo"}).status, 0);
    files = make_posix_file_system();
  }

  // The customer file and its indexes as they stand.
  std::map<std::string, std::string> customer_set() {
    std::map<std::string, std::string> set;
    for (const char* name : kCustomerFiles) set[name] = stored(name);
    return set;
  }
  std::unique_ptr<RecordFile> records(const std::string& name, int length) {
    return files->open_records((data / name).string(), length);
  }
  CustomerRecord customer(int record) {
    std::array<uint8_t, kCustomerRecordLength> rec{};
    records("I-CUST.DAT", kCustomerRecordLength)->read(record, rec);
    return decode_customer(rec);
  }
  int slot_of(const std::string& part) {
    const ToolRun r = tilldata({"inventory", "find", part});
    const size_t at = r.out.find(": slot ");
    EXPECT_NE(at, std::string::npos) << r.out;
    return std::atoi(r.out.c_str() + at + 7);
  }

  // Station `id`'s record in the register of stations, as a station writes it: a sale
  // of `invoice` on its way to the files, and the customer record it holds for it.
  std::unique_ptr<RecordFile> register_station(const std::string& id, int invoice,
                                               int held_customer,
                                               StationState state = StationState::intended) {
    auto reg = records("STATIONS.DAT", kRegisterRecordLength);
    StationEntry e;
    e.record = 2;
    e.station_id = id;
    e.state = state;
    e.invoice_number = invoice;
    e.held_customer = held_customer;
    reg->write(2, encode_station_entry(e));
    return reg;
  }
  // Every file of the data folder and its bytes.
  std::map<std::string, std::string> everything() {
    std::map<std::string, std::string> all;
    for (const std::string& name : listing()) all[name] = stored(name);
    return all;
  }
  // The names of the files that differ between two of those (or are in one only).
  static std::vector<std::string> changed(const std::map<std::string, std::string>& a,
                                          const std::map<std::string, std::string>& b) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : a)
      if (!b.count(name) || b.at(name) != bytes) names.push_back(name);
    for (const auto& [name, bytes] : b)
      if (!a.count(name)) names.push_back(name);
    return names;
  }

  std::unique_ptr<FileSystem> files;
};

// A station that stopped with invoice 17 on its way to the files (the register says so;
// no process holds its record): every command that writes refuses with the same line,
// and nothing of the data folder changes.
TEST_F(BesideStations, EveryCommandThatWritesRefusesWhileAStoppedStationsSaleIsPending) {
  register_station("3", 17, 0);
  spit(root / "order.csv", "part_number,quantity\nFLT-100,1\n");
  spit(root / "parts.csv", "part_number,price\nFLT-100,7.25\n");
  spit(root / "old.csv", "old_part_number,new_part_number\nFLT-99,FLT-100\n");
  spit(root / "one.csv", "company_name\nONLY ONE\n");
  const std::vector<std::vector<std::string>> commands = {
      {"config", "set", "business_date", "03-05-27"},
      {"employees", "add", "ZZZ", "ZED", "9"},
      {"gl", "set", "16", "1100", "--replace"},
      {"gl", "account", "1100", "CASH IN DRAWER"},
      {"order", "put", "2", (root / "order.csv").string()},
      {"inventory", "import", (root / "parts.csv").string(), "--replace"},
      {"supersede", "import", (root / "old.csv").string()},
      {"customers", "import", (root / "one.csv").string(), "--replace"},
      {"init", data.string(), "--force"},
      {"day", "open", "03-05-27"},
      {"day", "report", "--close"},
  };
  const auto before = everything();
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const ToolRun r = tilldata(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "tilldata: station 3 stopped with invoice 17 on its way to the files; nothing was "
              "written. Start any station (it completes that sale first), then run the command "
              "again\n");
    EXPECT_EQ(changed(everything(), before), std::vector<std::string>{});
  }
}

// While a station runs (its record held) in a sale to customer 1001, and the customer
// reports are open (their shared hold), the files replaced whole are not: each is named;
// a change of single records goes on beside them. A customer record held names the
// station the register says holds it.
TEST_F(BesideStations, FilesAreReplacedOnlyWhileNoProgramKeepsThemOpen) {
  auto reg = register_station("3", 17, 2);
  auto running = std::make_unique<RecordLock>(*reg, 2);
  auto reports = std::make_unique<RecordLock>(*reg, kMaxStations + 2, 1, RecordLock::Kind::shared);
  spit(root / "one.csv", "company_name\nONLY ONE\n");
  const auto customers_before = customer_set();
  const std::string both =
      "tilldata: station 3 is running (in a sale to customer 1001) and roster (the customer "
      "reports) is open: replacing ";
  const std::string rest =
      " now would leave them with the old files; nothing was written. Leave each station for "
      "the main menu (Esc at its menu) and close the other programs, then run the command "
      "again\n";
  EXPECT_EQ(tilldata({"customers", "import", (root / "one.csv").string(), "--replace"}).err,
            both + "I-CUST.DAT, A-CUST.DAT and Z-CUST.DAT" + rest);
  EXPECT_EQ(tilldata({"init", data.string(), "--force"}).err, both + "the files of the data set" + rest);
  fs::remove(data / "SERIAL.DAT");
  EXPECT_EQ(tilldata({"init", data.string(), "--missing"}).err, both + "SERIAL.DAT" + rest);
  EXPECT_FALSE(fs::exists(data / "SERIAL.DAT"));
  EXPECT_EQ(customer_set(), customers_before);
  EXPECT_FALSE(fs::exists(data / "TILLDATA.NEW"));
  EXPECT_EQ(tilldata({"config", "set", "business_date", "03-05-27"}).status, 0);

  {
    FixedClock clock(DateTime{2027, 3, 4, 10, 0, 0});
    std::ostringstream out, err;
    tilldata::Tool tool{*files, clock, data.string(), out, err, false, 0};
    auto customers = records("I-CUST.DAT", kCustomerRecordLength);
    RecordLock sale(*customers, 2);
    auto mine = records("I-CUST.DAT", kCustomerRecordLength);
    tilldata::WantedLock wanted{mine.get(), 1, 8,
                                [](int64_t n) { return "customer " + std::to_string(n + 999); }, {},
                                "I-CUST.DAT"};
    try {
      tilldata::take_locks(tool, {wanted});
      ADD_FAILURE() << "took a customer a station holds";
    } catch (const tilldata::ToolError& e) {
      EXPECT_EQ(std::string(e.what()),
                "customer 1001 is in use at station 3; nothing was written. Try again when its "
                "sale is done.");
    }
  }

  running.reset();  // the station ends, its sale written
  register_station("3", 0, 0, StationState::idle);
  EXPECT_EQ(tilldata({"customers", "import", (root / "one.csv").string(), "--replace"}).err,
            "tilldata: roster (the customer reports) is open: replacing I-CUST.DAT, A-CUST.DAT "
            "and Z-CUST.DAT now would leave it with the old files; nothing was written. Leave "
            "each station for the main menu (Esc at its menu) and close the other programs, "
            "then run the command again\n");
  reports.reset();
  EXPECT_EQ(tilldata({"customers", "import", (root / "one.csv").string(), "--replace"}).status, 0);
  EXPECT_EQ(tilldata({"init", data.string(), "--missing"}).status, 0);
}

// The case: a station holds customer 1001 for a sale. In either order of the
// rows the import refuses without writing; the station then writes its copy of the
// customer back and lets go; the import after that gives exactly the CSV's customers.
TEST_F(BesideStations, ACustomerImportWaitsForTheSaleInEitherRowOrder) {
  const std::string baker = "company_name,phone\nBAKER & SONS,2175550100\n";
  const std::string hoosier = "HOOSIER FARMS,3175550177\n";
  for (const bool baker_first : {true, false}) {
    SCOPED_TRACE(baker_first ? "BAKER first" : "HOOSIER first");
    ASSERT_EQ(tilldata({"init", data.string(), "--demo", "--force"}).status, 0);
    spit(root / "two.csv", baker_first ? baker + hoosier
                                       : "company_name,phone\n" + hoosier +
                                             "BAKER & SONS,2175550100\n");
    const auto before = customer_set();
    const auto listed = listing();

    auto station_file = records("I-CUST.DAT", kCustomerRecordLength);
    CustomerFile station(std::move(station_file));
    CustomerFile::Locked sale = station.lock_and_read(2);
    const ToolRun refused =
        tilldata({"--wait", "0", "customers", "import", (root / "two.csv").string(), "--replace"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "tilldata: customer 1001 (record 2 of " + (data / "I-CUST.DAT").string() +
                               ") is in use at a station; nothing was written. Try again when "
                               "its sale is done.\n");
    EXPECT_EQ(customer_set(), before);
    EXPECT_EQ(listing(), listed);  // no copy kept, no new file left

    // The station posts: its copy of the customer goes back, then the lock.
    sale.customer.account_balance -= 50;
    station.write(2, sale.customer);
    sale.lock.release();

    const ToolRun imported =
        tilldata({"customers", "import", (root / "two.csv").string(), "--replace"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(rtrim(customer(2).company_name), baker_first ? "BAKER & SONS" : "HOOSIER FARMS");
    EXPECT_EQ(rtrim(customer(3).company_name), baker_first ? "HOOSIER FARMS" : "BAKER & SONS");
    EXPECT_EQ(rtrim(customer(baker_first ? 2 : 3).phone), "2175550100");
    EXPECT_EQ(stored("I-CUST.DAT").size(), 3u * 512);
  }
}

// A station holds FLT-100's slot from its look-up to the write-back of the sale. With
// FLT-100 first or last in the CSV nothing of the import is written while it is held;
// an import that waits writes the station's count with the new price over it.
TEST_F(BesideStations, AnInventoryImportTakesEveryPartsSlotBeforeWritingAny) {
  const int slot = slot_of("FLT-100");
  ASSERT_GT(slot, 0);
  auto inv = records("#INV.DAT", InventoryRecord::kLength);
  for (const bool held_first : {true, false}) {
    SCOPED_TRACE(held_first ? "FLT-100 first" : "FLT-100 last");
    spit(root / "parts.csv", held_first ? "part_number,price\nFLT-100,7.25\nBELT-A30,12.00\n"
                                        : "part_number,price\nBELT-A30,12.00\nFLT-100,7.25\n");
    const std::string before = stored("#INV.DAT");
    RecordLock held(*inv, slot);
    const ToolRun r = tilldata(
        {"--wait", "0", "inventory", "import", (root / "parts.csv").string(), "--replace"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tilldata: part FLT-100 (slot " + std::to_string(slot) +
                         " of #INV.DAT) is in use at a station; nothing was written. Try again "
                         "when its sale is done.\n");
    EXPECT_EQ(stored("#INV.DAT"), before);
  }

  // Held again; the station sells two while the import waits, then lets go.
  InventoryRecord part = read_record<InventoryRecord>(*inv, slot);
  const double stock = part.stock_count_a();
  RecordLock held(*inv, slot);
  std::thread station([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    part.set_stock_count_a(stock - 2);
    part.set_stock_count_b(stock - 2);
    inv->write(slot, part.bytes());
    held.release();
  });
  const ToolRun waited =
      tilldata({"--wait", "5", "inventory", "import", (root / "parts.csv").string(), "--replace"});
  station.join();
  ASSERT_EQ(waited.status, 0) << waited.err;
  const InventoryRecord after = read_record<InventoryRecord>(*inv, slot);
  EXPECT_EQ(after.stock_count_a(), stock - 2);
  EXPECT_EQ(after.stock_count_b(), stock - 2);
  EXPECT_FLOAT_EQ(float(after.price("A")), 7.25f);
}

// The other commands that change single records: each refuses while the record it
// writes is held, naming it, and leaves its file as it was.
TEST_F(BesideStations, EveryCommandThatChangesARecordWaitsForItsHolder) {
  spit(root / "order.csv", "part_number,quantity\nFLT-100,1\n");
  struct Case {
    std::vector<std::string> args;
    const char* file;
    int length;
    int record;
    std::string named;
  };
  const Case cases[] = {
      {{"config", "set", "business_date", "03-05-27"}, "#PGM.DAT", 128, 1, "record 1 of #PGM.DAT"},
      {{"employees", "add", "ZZZ", "ZED", "9"}, "EMP.DAT", 128, 1, "the header of EMP.DAT"},
      {{"gl", "set", "16", "1100"}, "GLTABLE.DAT", 32, 16, "category 16 (record 16 of GLTABLE.DAT)"},
      {{"order", "put", "2", (root / "order.csv").string()}, "2.DAT", 340, 1,
       "the header of " + (data / "2.DAT").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    auto file = records(c.file, c.length);
    const std::string before = stored(c.file);
    RecordLock held(*file, c.record);
    std::vector<std::string> args = {"--wait", "0"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun r = tilldata(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tilldata: " + c.named +
                         " is in use at a station; nothing was written. Try again when its sale "
                         "is done.\n");
    EXPECT_EQ(stored(c.file), before);
    held.release();
    EXPECT_EQ(tilldata(c.args).status, 0);
  }
}

// Each of the three files made unwritable in turn, for a user the modes stop: refused
// before anything is written, the three old files as they were and nothing left beside.
TEST_F(BesideStations, AnImportWithOneFileUnwritableWritesNone) {
  spit(root / "one.csv", "company_name\nONLY ONE\n");
  for (const char* name : kCustomerFiles) {
    SCOPED_TRACE(name);
    const auto before = customer_set();
    const auto listed = listing();
    fs::permissions(data / name, fs::perms::owner_read | fs::perms::group_read |
                                     fs::perms::others_read);
    const ToolRun r =
        tilldata({"customers", "import", (root / "one.csv").string(), "--replace"}, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find((data / name).string() + ": Permission denied"), std::string::npos)
        << r.err;
    EXPECT_EQ(customer_set(), before);
    EXPECT_EQ(listing(), listed);
    fs::permissions(data / name, fs::perms::owner_read | fs::perms::owner_write |
                                     fs::perms::group_read | fs::perms::others_read);
  }
}

// A file rewritten whole keeps the access the shop gave it: a group that may write.
TEST_F(BesideStations, ReplacedFilesAndTheirCopiesKeepTheirModeAndGroup) {
  const gid_t group = ::geteuid() == 0 ? kOtherGroup : ::getegid();
  for (const char* name : kCustomerFiles) {
    ASSERT_EQ(::chown((data / name).c_str(), uid_t(-1), group), 0);
    ASSERT_EQ(::chmod((data / name).c_str(), 0660), 0);
  }
  spit(root / "one.csv", "company_name\nONLY ONE\n");
  ASSERT_EQ(tilldata({"customers", "import", (root / "one.csv").string(), "--replace"}).status, 0);
  for (const std::string name : {"I-CUST.DAT", "A-CUST.DAT", "Z-CUST.DAT",
                                 "I-CUST.DAT.2027-03-04-100000.bak"}) {
    struct stat st;
    ASSERT_EQ(::stat((data / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 07777, 0660u) << name;
    EXPECT_EQ(st.st_gid, group) << name;
  }
  EXPECT_EQ(stored("I-CUST.DAT").substr(512, 8), "ONLY ONE");
}

// The import run in-process on the fault-injecting file system.
class ReplacedAsOne : public BesideStations {
 protected:
  void SetUp() override {
    BesideStations::SetUp();
    spit(root / "new.csv", "company_name,state_zip\nNEW ONE,MI48906\nNEW TWO,OH44101\n");
    old_set = customer_set();
    old_listing = listing();
  }
  // Runs the import on `fs`; whether it went through.
  bool import(FileSystem& fs) {
    FixedClock clock(DateTime{2027, 3, 4, 10, 0, 0});
    std::ostringstream out, err;
    tilldata::Tool tool{fs, clock, data.string(), out, err};
    try {
      return tilldata::kCustomersCommand.run(
                 tool, {"import", (root / "new.csv").string(), "--replace"}) == 0;
    } catch (const std::exception& e) {
      last_error = e.what();
      return false;
    }
  }
  // What the next run of the tool finds and finishes first.
  void next_run() {
    FixedClock clock(DateTime{2027, 3, 4, 10, 0, 1});
    std::ostringstream out, err;
    tilldata::Tool tool{*files, clock, data.string(), out, err};
    tilldata::finish_stopped_replacement(tool, data.string());
  }
  void restore() {
    for (const auto& [name, bytes] : old_set) spit(data / name, bytes);
    for (const std::string& name : listing())
      if (std::find(old_listing.begin(), old_listing.end(), name) == old_listing.end())
        fs::remove(data / name);
  }
  // The new set, or the old one: never a mix, and nothing left beside it but copies.
  enum class Found { old_set, new_set };
  Found whole_set() {
    std::vector<std::string> extra;
    for (const std::string& name : listing())
      if (std::find(old_listing.begin(), old_listing.end(), name) == old_listing.end() &&
          !name.ends_with(".bak"))
        extra.push_back(name);
    EXPECT_TRUE(extra.empty()) << extra.front();
    const auto now = customer_set();
    if (now == old_set) return Found::old_set;
    EXPECT_EQ(rtrim(customer(2).company_name), "NEW ONE");
    EXPECT_EQ(rtrim(customer(3).company_name), "NEW TWO");
    EXPECT_EQ(now.at("I-CUST.DAT").size(), 3u * 512);
    EXPECT_EQ(now.at("A-CUST.DAT").size(), 3u * 32);
    EXPECT_EQ(now.at("Z-CUST.DAT").size(), 3u * 13);
    return Found::new_set;
  }

  std::map<std::string, std::string> old_set;
  std::vector<std::string> old_listing;
  std::string last_error;
};

// Writing stops for good at every change in turn (a disk gone bad or full): until
// every new file is on the disk the import fails with the old set standing, and what
// it left is cleared by the next run; a stop among the renames is said, and the next
// run puts the rest of the new set in place.
TEST_F(ReplacedAsOne, AFailureAtAnyChangeLeavesTheOldFilesOrIsCompleted) {
  int failed_old = 0, completed = 0;
  for (int k = 0;; ++k) {
    SCOPED_TRACE("writing stops after " + std::to_string(k) + " changes");
    restore();
    FaultyFileSystem faulty(*files);
    faulty.stop_writing_after(k);
    const bool done = import(faulty);
    next_run();
    if (done) {
      EXPECT_EQ(whole_set(), Found::new_set);
      break;
    }
    if (whole_set() == Found::old_set) {
      EXPECT_EQ(completed, 0) << "the old set after a stop that was completed";
      ++failed_old;
    } else {
      EXPECT_NE(last_error.find("the next tilldata command"), std::string::npos) << last_error;
      ++completed;
    }
    ASSERT_LT(k, 100);
  }
  EXPECT_GE(failed_old, 10);
  EXPECT_GE(completed, 1);
}

// The power cut at every change point in turn, what was not flushed lost: after the
// next run the set is the old one or the new one, and once the renames have begun it
// is the new one.
TEST_F(ReplacedAsOne, APowerCutAtAnyPointLeavesTheOldSetOrTheNew) {
  int old_seen = 0, new_seen = 0;
  for (int point = 1;; ++point) {
    SCOPED_TRACE("power cut at change point " + std::to_string(point));
    restore();
    const pid_t pid = fork();
    if (pid == 0) {
      FaultyFileSystem faulty(*files);
      faulty.stop_after(point, FaultyFileSystem::Stop::power_cut);
      _exit(import(faulty) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const bool finished = WIFEXITED(status);
    if (finished) {
      ASSERT_EQ(WEXITSTATUS(status), 0);
    }
    next_run();
    (whole_set() == Found::old_set ? old_seen : new_seen)++;
    if (finished) break;
    ASSERT_LT(point, 200);
  }
  EXPECT_GE(old_seen, 5);
  EXPECT_GE(new_seen, 3);
}

}  // namespace
}  // namespace till
