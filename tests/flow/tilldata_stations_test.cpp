// The data tool beside the stations as they run, each a program of its own: a customer
// or inventory import while a station stands in the middle of a sale, and while a
// stopped station's sale waits to be completed; the numbers init --missing goes on with
// after the daily sales file or the register of stations is lost; and the programs that
// refuse to start while files are being replaced, or after a replacement stopped
// half-way, and what a station that waited at its start through one opens.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "flow/posting_fixture.h"
#include "flow/station_processes.h"
#include "flow/tilldata_harness.h"
#include "records/file_replacement.h"
#include "records/station_register.h"

namespace till::posting_flow {
namespace {

using namespace std::chrono_literals;
using tilldata_flow::ToolRun;

ToolRun tilldata(PostingData& d, const std::vector<std::string>& args) {
  return tilldata_flow::run_tilldata(d.dir, d.dir, args);
}

SharedState station(const std::string& id) {
  SharedState s;
  s.station_id = id;
  return s;
}

SharedState sale_on_account_at(const std::string& id) {
  SharedState s = PostingData::sold(kInState, "NET-30", false);
  s.station_id = id;
  return s;
}

// Waits (at most 5 s) until the register says station `id` runs with a sale on its way.
bool at_its_printer(PostingData& d, const std::string& id) {
  for (int i = 0; i < 100; ++i) {
    for (const StationPresence& p : station_presence(*d.file_system, d.dir.string()))
      if (p.station_id == id && p.running && p.pending) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

int next_invoice_number(PostingData& d) {
  return d.rec<SalesHeader>("SALES.DAT", 1).next_invoice_number();
}

const std::string kCustomersBakerFirst =
    "company_name,phone\nBAKER & SONS,2175550100\nHOOSIER FARMS,3175550177\n";
const std::string kCustomersHoosierFirst =
    "company_name,phone\nHOOSIER FARMS,3175550177\nBAKER & SONS,2175550100\n";
const std::string kPartsBoltFirst = "part_number,price\nBOLT,7.25\nNUT,2.00\n";
const std::string kPartsBoltLast = "part_number,price\nNUT,2.00\nBOLT,7.25\n";

struct Import {
  std::string what, csv, file;
};

std::vector<std::string> import_args(PostingData& d, const Import& i) {
  station_flow::spit(d.dir / "import.csv", i.csv);
  return {"--wait", "0", i.what, "import", (d.dir / "import.csv").string(), "--replace"};
}

// The files each import writes.
std::string files_of(PostingData& d) {
  return slurp(d.dir / "I-CUST.DAT") + "|" + slurp(d.dir / "#INV.DAT");
}

// Station 1 stands at its slow printer with a sale of two bolts to customer 1004 (its
// customer and the bolt's slot held). A customer import, in either order of the rows, is
// refused because a station runs, naming it and the customer of its sale; an inventory
// import, with the bolt first or last, is refused on the bolt's slot; nothing is written.
// Once the station is done, both go through, the import over the station's counts.
TEST(TilldataBesideStations, ImportsWhileAStationIsInTheMiddleOfASale) {
  PostingData d;
  d.part("BOLT", 100, 3);
  d.part("NUT", 100, 1);
  d.order({{"BOLT", 2, 5, 3}}, 0, 0, "", "1");
  const pid_t a = launch(d, sale_on_account_at("1"), "{Esc}",
                         slow_printer(d, "1"));
  ASSERT_TRUE(at_its_printer(d, "1")) << slurp(d.dir / "out1.txt");
  const std::string found = tilldata(d, {"inventory", "find", "BOLT"}).out;
  const std::string slot = std::to_string(std::atoi(found.c_str() + found.find(": slot ") + 7));
  const std::string before = files_of(d);
  const Import imports[] = {
      {"customers", kCustomersBakerFirst, "I-CUST.DAT"},
      {"customers", kCustomersHoosierFirst, "I-CUST.DAT"},
      {"inventory", kPartsBoltFirst, "#INV.DAT"},
      {"inventory", kPartsBoltLast, "#INV.DAT"},
  };
  for (const Import& i : imports) {
    SCOPED_TRACE(i.what + " " + i.csv);
    const ToolRun r = tilldata(d, import_args(d, i));
    EXPECT_EQ(r.status, 1);
    if (i.what == "customers")
      EXPECT_EQ(r.err,
                "tilldata: station 1 is running (in a sale to customer 1004): replacing "
                "I-CUST.DAT, A-CUST.DAT and Z-CUST.DAT now would leave it with the old files; "
                "nothing was written. Leave each station for the main menu (Esc at its menu) and "
                "close the other programs, then run the command again\n");
    else
      EXPECT_EQ(r.err, "tilldata: part BOLT (slot " + slot +
                           " of #INV.DAT) is in use at a station; nothing was written. Try "
                           "again when its sale is done.\n");
    EXPECT_EQ(files_of(d), before);
  }
  EXPECT_TRUE(still_running(a)) << "the imports were not tried while the station sold";
  EXPECT_EQ(wait_for(a), 0) << slurp(d.dir / "out1.txt");

  EXPECT_EQ(tilldata(d, import_args(d, imports[0])).status, 0);
  EXPECT_EQ(tilldata(d, import_args(d, imports[3])).status, 0);
  EXPECT_EQ(report_numbers(d), std::multiset<int>{1});
  EXPECT_EQ(d.part_record("BOLT").stock_count_a(), 98);
  EXPECT_FLOAT_EQ(float(d.part_record("BOLT").price("A")), 7.25f);
  EXPECT_EQ(rtrim(d.customer_at(2).company_name), "BAKER & SONS");
}

// Station 1 is killed at its printer: its sale of invoice 1 waits in its side file for a
// station to complete it. Both imports are refused, saying so; a station started then
// completes the sale, and the imports after it stay: no later start writes the sale's
// images back over them.
TEST(TilldataBesideStations, ImportsWhileAStoppedStationsSaleIsPending) {
  PostingData d;
  d.part("BOLT", 100, 3);
  d.part("NUT", 100, 1);
  d.order({{"BOLT", 2, 5, 3}}, 0, 0, "", "1");
  EXPECT_NE(wait_for(launch(d, sale_on_account_at("1"), "{Esc}", {{"TILL_LPT1", "|kill -9 $PPID"}})),
            0);
  const std::string before = files_of(d);
  for (const Import& i : {Import{"customers", kCustomersBakerFirst, "I-CUST.DAT"},
                          Import{"inventory", "part_number,stock\nBOLT,5000\n", "#INV.DAT"}}) {
    SCOPED_TRACE(i.what);
    const ToolRun r = tilldata(d, import_args(d, i));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "tilldata: station 1 stopped with invoice 1 on its way to the files; nothing was "
              "written. Start any station (it completes that sale first), then run the command "
              "again\n");
    EXPECT_EQ(files_of(d), before);
  }

  EXPECT_EQ(wait_for(launch(d, station("2"), "")), 3);
  EXPECT_EQ(report_numbers(d), std::multiset<int>{1});
  EXPECT_EQ(d.part_record("BOLT").stock_count_a(), 98);
  EXPECT_FLOAT_EQ(d.customer_at(kInState).account_balance, -200 - 10);

  ASSERT_EQ(tilldata(d, import_args(d, {"inventory", "part_number,stock\nBOLT,5000\n", ""})).status, 0);
  ASSERT_EQ(tilldata(d, import_args(d, {"customers", kCustomersHoosierFirst, ""})).status, 0);
  EXPECT_EQ(wait_for(launch(d, station("2"), "")), 3);
  EXPECT_EQ(wait_for(launch(d, station("1"), "")), 3);
  EXPECT_EQ(d.part_record("BOLT").stock_count_a(), 5000);
  EXPECT_EQ(rtrim(d.customer_at(2).company_name), "HOOSIER FARMS");
  EXPECT_EQ(report_numbers(d), std::multiset<int>{1});
}

// The daily sales file is lost while station 1's sale of invoice 3 is pending (killed at
// its printer after invoices 1 and 2): init --missing makes a new one whose numbers go on
// after the pending sale, which the next start completes under its own number. With the
// register of stations lost too, the side file's sale is said and never completed, and
// one number is left out for it, since only the register knew which it had taken.
TEST(TilldataBesideStations, InitMissingKeepsTheNumbersOfSalesOnTheirWay) {
  for (const bool register_lost : {false, true}) {
    SCOPED_TRACE(register_lost ? "SALES.DAT and STATIONS.DAT lost" : "SALES.DAT lost");
    PostingData d;
    d.part("BOLT", 100, 3);
    for (int i = 0; i < 2; ++i) {
      d.order({{"BOLT", 1, 5, 3}}, 0, 0, "", "1");
      ASSERT_EQ(wait_for(launch(d, sale_on_account_at("1"), "{Esc}")), 0);
    }
    d.order({{"BOLT", 1, 5, 3}}, 0, 0, "", "1");
    EXPECT_NE(wait_for(launch(d, sale_on_account_at("1"), "{Esc}", {{"TILL_LPT1", "|kill -9 $PPID"}})),
              0);
    fs::remove(d.dir / "SALES.DAT");
    if (register_lost) fs::remove(d.dir / "STATIONS.DAT");

    const ToolRun r = tilldata(d, {"init", d.dir.string(), "--missing"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The notes after the line of the files made (this data set has no index files).
    const std::string notes = r.out.substr(r.out.find('\n') + 1);
    if (!register_lost) {
      EXPECT_EQ(notes,
                "SALES.DAT: invoices go on from 4, after invoice 3 of STATIONS.DAT "
                           "(station 1's sale pending)\n"
                           "station 1 stopped with invoice 3 on its way to the files: the next "
                           "station to start completes it\n");
    } else {
      EXPECT_EQ(notes,
                "SALES.DAT: invoices go on from 4, after invoice 2 of INVOIRPT.DAT and "
                           "one number left out for the sale whose number the lost STATIONS.DAT "
                           "held\n"
                           "1.RDO holds a sale its station may have left on its way to the files, "
                           "but STATIONS.DAT, which said whether and under which invoice number, "
                           "is missing: the sale is not completed. Check the station's last "
                           "printout against the invoice report\n");
    }
    EXPECT_EQ(next_invoice_number(d), 4);

    d.order({{"BOLT", 1, 5, 3}}, 0, 0, "", "2");
    EXPECT_EQ(wait_for(launch(d, sale_on_account_at("2"), "{Esc}")), 0) << slurp(d.dir / "out2.txt");
    EXPECT_EQ(report_numbers(d),
              register_lost ? (std::multiset<int>{1, 2, 4}) : (std::multiset<int>{1, 2, 3, 4}));
    EXPECT_EQ(d.part_record("BOLT").stock_count_a(), register_lost ? 97 : 96);
  }
}

// The daily sales file is lost after invoices 1 and 2: a station refuses to start, saying
// which file and the command that makes it again, and makes nothing (a new file of its
// own would number the next sale 1 again). Made by init --missing, it starts, and its
// sale is invoice 3.
TEST(TilldataBesideStations, AStationRefusesToStartWithoutTheDailySalesFile) {
  PostingData d;
  d.part("BOLT", 100, 3);
  for (int i = 0; i < 2; ++i) {
    d.order({{"BOLT", 1, 5, 3}}, 0, 0, "", "1");
    ASSERT_EQ(wait_for(launch(d, sale_on_account_at("1"), "{Esc}")), 0);
  }
  fs::remove(d.dir / "SALES.DAT");
  const std::string dir = d.dir.string();
  EXPECT_EQ(wait_for(launch(d, station("2"), "")), 2);
  EXPECT_EQ(slurp(d.dir / "out2.txt"),
            "tillmain: the daily sales file SALES.DAT is missing from " + dir +
                " (TILL_DATA); a new one would number the invoices from 1 again. Make it "
                "again, its numbers going on after the latest on file, with every station "
                "stopped: tilldata init " + dir + " --missing\n");
  EXPECT_FALSE(fs::exists(d.dir / "SALES.DAT"));

  ASSERT_EQ(tilldata(d, {"init", dir, "--missing"}).status, 0);
  d.order({{"BOLT", 1, 5, 3}}, 0, 0, "", "2");
  EXPECT_EQ(wait_for(launch(d, sale_on_account_at("2"), "{Esc}")), 0) << slurp(d.dir / "out2.txt");
  EXPECT_EQ(report_numbers(d), (std::multiset<int>{1, 2, 3}));
}

// A station, the customer reports and order entry each refuse to start while tilldata
// replaces files (its record locked) and after a replacement stopped half-way (its record
// left), naming the record and what to do; once a tilldata command has completed the
// stopped one, the station starts and finds the new files.
TEST(TilldataBesideStations, NoProgramStartsBesideAReplacementOfFiles) {
  PostingData d;
  const std::string record = (d.dir / "TILLDATA.NEW").string();
  const std::string under_way = "tilldata is replacing data files in " + d.dir.string() +
                                " right now (" + record + "); start again in a moment, once it is done";
  const std::string stopped =
      "a run of tilldata stopped while it replaced data files in " + d.dir.string() + " (" +
      record + " is left), so some of them may be old and some new. Run any tilldata command "
      "there to complete it, for example: tilldata --data " + d.dir.string() +
      " config list; then start again";
  // A stopped replacement of the customer file: every new file on the disk, one rename
  // left to do.
  const std::string new_customers = slurp(d.dir / "I-CUST.DAT") + std::string(512, 'N');
  station_flow::spit(d.dir / "I-CUST.DAT.new", new_customers);
  station_flow::spit(d.dir / "TILLDATA.NEW", "R\nI-CUST.DAT\n");
  for (const std::string program : {"tillmain", "roster", "counter"}) {
    for (const bool locked : {true, false}) {
      SCOPED_TRACE(program + (locked ? " under way" : " stopped"));
      auto file = d.records("TILLDATA.NEW", 1);
      RecordLock held;
      if (locked) held = RecordLock(*file, 1, kReplacementLockBytes);
      EXPECT_EQ(wait_for(launch(d, station("1"), "{Esc}", {}, program)), 1);
      const std::string out = slurp(d.dir / "out1.txt");
      EXPECT_NE(out.find(program + ": " + (locked ? under_way : stopped) + "\n"), std::string::npos)
          << out;
    }
  }
  EXPECT_EQ(tilldata(d, {"config", "list"}).status, 0);
  EXPECT_FALSE(fs::exists(d.dir / "TILLDATA.NEW"));
  EXPECT_EQ(slurp(d.dir / "I-CUST.DAT"), new_customers);
  EXPECT_EQ(wait_for(launch(d, station("1"), "")), 3) << slurp(d.dir / "out1.txt");
}

// A station starting while init --force holds the daily sales file waits at its start;
// the file is replaced meanwhile. Once it has the lock it must work in the new file, not
// in the old one it opened to wait on: its first write there (the invoice counter of a
// new file set to 1) is found in the file now at SALES.DAT.
TEST(TilldataBesideStations, AStationThatWaitedThroughAReplacementOpensTheNewFiles) {
  PostingData d;
  auto old_sales = d.records("SALES.DAT", 128);
  SalesHeader h;
  h.raw.fill(' ');
  h.set_next_invoice_number(40);
  old_sales->write(1, h.bytes());
  auto held = std::make_unique<RecordLock>(*old_sales, 1);
  const pid_t a = launch(d, station("1"), "");
  std::this_thread::sleep_for(400ms);  // at its start, waiting for daily sales record 1
  station_flow::spit(d.dir / "SALES.DAT.new", std::string(128, '\0'));
  fs::rename(d.dir / "SALES.DAT.new", d.dir / "SALES.DAT");
  held.reset();
  EXPECT_EQ(wait_for(a), 3) << slurp(d.dir / "out1.txt");
  EXPECT_EQ(next_invoice_number(d), 1);
}

}  // namespace
}  // namespace till::posting_flow
