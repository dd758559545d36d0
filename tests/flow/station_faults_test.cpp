// The station's ways out of a failing sale, run in-process through its own context (as
// main runs it) on the file system that fails the Nth record operation and on a fake
// printer: each failure leads to its line or its error screen with the location of its
// step, the key pressed leads to the next program, no lock is left behind and no file
// is touched once closed (the sanitizer build sees to that), and the files hold the sale
// whole or not at all as the key decided.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "flow/posting_fixture.h"
#include "platform/console.h"
#include "platform/faulty_file_system.h"
#include "platform/script_console.h"
#include "records/station_register.h"
#include "station/locations.h"
#include "station/startup.h"
#include "support/fake_console.h"
#include "support/fake_printers.h"

namespace till::posting_flow {
namespace {

using Op = FaultyFileSystem::Op;
using station::StationContext;
using testing::FakePrinters;
using testing::row_text;

// Keys from a script; the screen at every key wait is kept, and a hook may run at the
// first timed wait (the retry line of a record in use).
class WatchedConsole : public ScriptConsole {
 public:
  using ScriptConsole::ScriptConsole;
  Key wait_key() override {
    waits.push_back(last_image());
    return ScriptConsole::wait_key();
  }
  std::optional<Key> wait_key_for(int ms) override {
    waits.push_back(last_image());
    if (at_timed_wait) std::exchange(at_timed_wait, nullptr)();
    return ScriptConsole::wait_key_for(ms);
  }
  std::vector<ScreenImage> waits;
  std::function<void()> at_timed_wait;
};

// Where the run would go next, and whether another station could then lock every byte
// of every data file: the files are closed by that time, so a record still locked would
// be one whose file was kept open for a lock that never let go.
class ProbingStarter : public FakeProgramStarter {
 public:
  explicit ProbingStarter(std::function<bool()> probe) : probe_(std::move(probe)) {}
  void start(const std::string& name) override {
    FakeProgramStarter::start(name);
    all_free = probe_();
  }
  bool all_free = false;

 private:
  std::function<bool()> probe_;
};

struct Outcome {
  std::vector<std::string> started;
  bool keys_ran_out = false;
  bool all_free = false;
  int64_t operations = 0;  // record operations of the run
  int invoices_printed = 0;
  int credit_lines_printed = 0;  // of those, the ones that print a credit's invoice line
  std::vector<ScreenImage> waits;

  // The error screen's location; 0 when none was shown.
  int error_location() const {
    for (const ScreenImage& s : waits) {
      const std::string row = row_text(s, 2, 30, 60);
      const size_t at = row.find("< ERROR >");
      if (at != std::string::npos) return std::atoi(row.c_str() + at + 9);
    }
    return 0;
  }
  bool showed(int row, int col, const std::string& text) const {
    for (const ScreenImage& s : waits)
      if (row_text(s, row, col, col + int(text.size()) - 1) == text) return true;
    return false;
  }
};

// The sale that touches every file: an account customer paying by card (aging and
// deposit), a stock line with a serial number (inventory, history, serial), labour, the
// journal on, a hold file to delete, and the counters.
struct Sale {
  explicit Sale(bool by_card = true) : card(by_card) {
    data.part("BOLT", 10);
    data.journal_on();
    data.card_sales_on();
    data.order({{"BOLT", 2, 5, 3, true, false, false, "SN-1"}, {"LABOR", 1, 40, 0, false, true}},
               0.6f);
    till::testing::spit(data.dir / "H1.HLD", "held order");
  }

  SharedState state() const {
    SharedState s = PostingData::sold(kInState, card ? "VISA" : "NET-30", card);
    if (card) s.card_type = "VISA";
    s.hold_file_name = "H1";
    return s;
  }

  Outcome run(const std::string& keys, const std::function<void(FaultyFileSystem&)>& arm = {},
              std::deque<FakePrinters::Outcome> printer = {},
              const std::function<void(WatchedConsole&)>& watch = {}) {
    WatchedConsole console(keys);
    if (watch) watch(console);
    FaultyFileSystem faulty(*data.file_system);
    if (arm) arm(faulty);
    FixedClock clock(DateTime{2024, 1, 15, 10, 30, 0});
    ProbingStarter starter([this] { return every_byte_free(); });
    FakePrinters printers;
    printers.outcomes = std::move(printer);
    printers.at_delivery = at_printer;
    Outcome out;
    {
      StationContext ctx(console, faulty, clock, starter, printers, data.dir.string(), state(),
                         (data.dir / "STATE.TXT").string());
      try {
        station::run_station_program(ctx);
      } catch (const ScriptExhausted&) {
        out.keys_ran_out = true;
      }
      EXPECT_EQ(ctx.files.close_all(), 0) << "a file kept open for a lock still out";
    }
    out.started = starter.started;
    out.all_free = starter.all_free;
    out.operations = faulty.count(Op::kAny);
    out.waits = std::move(console.waits);
    for (const std::string& job : printers.jobs["LPT1:"])
      if (job.find("(ORIGINAL)") != std::string::npos) {
        ++out.invoices_printed;
        if (job.find("Credit-Invoice") != std::string::npos) ++out.credit_lines_printed;
      }
    return out;
  }

  bool every_byte_free() {
    bool free = true;
    for (const auto& entry : std::filesystem::directory_iterator(data.dir)) {
      // The register holds the station's running lock for as long as the station runs.
      if (entry.path().extension() != ".DAT" || entry.path().filename() == "STATIONS.DAT")
        continue;
      auto f = data.file_system->open_records(entry.path().string(), 1);
      try {
        RecordLock probe(*f, 1, std::max<int64_t>(f->record_count(), 1));
      } catch (const BasicError&) {
        ADD_FAILURE() << entry.path().filename() << " still has a record locked";
        free = false;
      }
    }
    return free;
  }

  // No trace of the sale: the invoice number untaken, no history, the stock as it was.
  bool untouched() {
    return data.rec<SalesHeader>("SALES.DAT", 1).next_invoice_number() <= 1 &&
           data.count("HISTORY.DAT", 128) <= 1 && data.part_record("BOLT").stock_count_a() == 10;
  }
  // Posted to the end: the counter advanced, the summary after the two lines, the hold
  // file gone.
  bool posted() {
    return data.rec<SalesHeader>("SALES.DAT", 1).next_invoice_number() == 2 &&
           data.rec<HistoryRecord>("HISTORY.DAT", 4).invoice_total() != 0 &&
           !std::filesystem::exists(data.dir / "H1.HLD");
  }

  // The printout given up: its number used for good and logged void, and nothing posted.
  bool voided() {
    return data.rec<SalesHeader>("SALES.DAT", 1).next_invoice_number() == 2 &&
           data.count("HISTORY.DAT", 128) <= 1 && data.part_record("BOLT").stock_count_a() == 10 &&
           slurp(data.dir / "VOIDS.LOG").find("invoice 1 of 01-15-24  printout given up") != std::string::npos;
  }
  // The register says station 1 has a sale pending.
  bool pending() {
    for (const StationPresence& p : station_presence(*data.file_system, data.dir.string()))
      if (p.pending) return true;
    return false;
  }

  bool card;
  PostingData data;
  std::function<void()> at_printer;  // as the printer is given each job
};

TEST(StationFaults, TheSaleRunsThroughWithoutAFault) {
  Sale sale;
  const Outcome r = sale.run("{Esc}");
  EXPECT_EQ(r.started, std::vector<std::string>{"TILLMAIN"});
  EXPECT_TRUE(r.all_free);
  EXPECT_EQ(r.error_location(), 0);
  EXPECT_EQ(r.invoices_printed, 1);
  EXPECT_TRUE(sale.posted());
  EXPECT_EQ(sale.data.part_record("BOLT").stock_count_a(), 8);
  EXPECT_EQ(sale.data.count("SERIAL.DAT", 128), 2);
  EXPECT_EQ(sale.data.count("DEPOSIT.DAT", 64), 2);
}

// Every record operation of the sale in turn fails with an I/O error. Each one shows
// the error screen with a location of the station's list that names a step (never the
// last resort's, never a tag without a number), and a key leaves for the main menu with
// every record free. Then, step by step, what the first failure met in that step left
// in the files: a sale is worked out first (its parts read and locked), its intent put
// on disk and its number taken, its printout sent, and only then written, so a failure
// before its number is taken leaves no trace of it, and one after leaves it pending for
// the next station to write.
TEST(StationFaults, EveryOperationFailingNamesItsStepAndLeavesTheFilesWhole) {
  enum class Files { untouched, pending, posted, either };
  struct Seen {
    int64_t operation = 0;
    bool untouched = false, pending = false, posted = false;
  };
  std::map<int, Seen> first;  // by location: the first operation that showed it
  const int64_t operations = Sale().run("{Esc}").operations;
  ASSERT_GT(operations, 50);
  for (int64_t n = 1; n <= operations; ++n) {
    SCOPED_TRACE("record operation " + std::to_string(n));
    Sale sale;
    const Outcome r =
        sale.run("x", [n](FaultyFileSystem& fs) { fs.fail_nth(Op::kAny, int(n), err::kDeviceIO); });
    // The copy kept for reprints is paper, not the books: a failure there is logged and
    // the sale goes on to its end.
    const fs::path log = sale.data.dir / "PRINTER.LOG";
    if (r.keys_ran_out && fs::exists(log) &&
        slurp(log).find("no copy kept for reprints") != std::string::npos) {
      EXPECT_TRUE(sale.posted());
      continue;
    }
    EXPECT_FALSE(r.keys_ran_out);
    EXPECT_EQ(r.started, std::vector<std::string>{"MAINHUB"});
    EXPECT_TRUE(r.all_free);
    const int location = r.error_location();
    EXPECT_NE(location, station::loc::outside_any_step);
    EXPECT_NE(location, station::loc::untagged_file_step);
    bool listed = false;
    for (const LocationEntry& e : station::kStationLocations)
      listed = listed || (location >= e.first && location <= e.last);
    EXPECT_TRUE(listed) << "location " << location;
    if (!first.count(location))
      first[location] = Seen{n, sale.untouched(),
                             sale.pending() && sale.data.count("HISTORY.DAT", 128) <= 1,
                             sale.posted()};
  }

  namespace loc = station::loc;
  const struct {
    const char* step;
    int location;
    Files files;
  } steps[] = {
      {"start-up: a program data record", loc::program_data_record(1), Files::untouched},
      {"start-up: SALES.DAT record 1", loc::header_sales, Files::untouched},
      {"{H} the sale's customer", loc::order_customer, Files::untouched},
      {"{KK} the inventory probe", loc::inventory_read, Files::untouched},
      {"{LLL} the part found", loc::inventory_lock, Files::untouched},
      {"{T1} the journal's accounts", loc::journal_entry, Files::untouched},
      // The counters of the files appended to, read first when their room is checked.
      {"{X} a history line", loc::history_line, Files::untouched},
      {"{R} the aging file's record 1", loc::aging_header, Files::untouched},
      {"{T} the invoice report record", loc::report_record, Files::untouched},
      {"{Y1} the sale's intent into the side file", loc::redo_write, Files::untouched},
      {"{M} the invoice number", loc::invoice_number, Files::untouched},
      // Printed: the sale waits for the next station to write it.
      {"{W} the serial record", loc::serial_record, Files::pending},
      {"{S} the aging record", loc::aging_record, Files::pending},
      {"{Z} the day's totals", loc::daily_record, Files::pending},
      // ({AA}, the day's record number stored in record 1, asks the files nothing: record
      // 1 was read under the shop-wide lock, and the plan writes it.)
      {"{J} the deposit file", loc::deposit_append, Files::pending},
      // Half written: the images wait in the side file for the next station to complete.
      {"{Y} writing the sale", loc::sale_apply, Files::either},
      {"{Y2} the hand-over used up", loc::redo_mark, Files::posted},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    ASSERT_TRUE(first.count(step.location)) << "no failure met this step";
    const Seen& seen = first[step.location];
    if (step.files == Files::untouched) {
      EXPECT_TRUE(seen.untouched) << "operation " << seen.operation;
    }
    if (step.files == Files::pending) {
      EXPECT_TRUE(seen.pending) << "operation " << seen.operation;
    }
    if (step.files == Files::posted) {
      EXPECT_TRUE(seen.posted) << "operation " << seen.operation;
    }
  }
}

// The printer not ready: a key sends the whole job again, and the sale is printed once
// and posted. Every sale's intent is on disk before the printer is tried. Ctrl+Z leaves
// for the main menu with nothing of the sale posted and its number void (the printer may
// have had part of it), which the line says before a key, unless a card paid for it: that
// money has moved, so Ctrl+Z posts
// it all the same and the line says it must be reprinted, the hand-over is used up so
// that a restart does not post it again, and the reprint prompt follows, where the
// invoice is printed once the printer is back.
// A sale paid by card or not, the keys pressed, and where it ends.
struct KeysCase {
  bool card;
  const char* keys;
  bool posted;
  std::string next;
  std::string trace() const { return std::string(card ? "by card, " : "on account, ") + keys; }
};

TEST(StationFaults, APrinterNotReady) {
  const FakePrinters::Outcome off_line{err::kDeviceFault, "off line"};
  const KeysCase cases[] = {
      {false, "{Ctrl+Z}x", false, "MAINHUB"},
      {true, "{Ctrl+Z}xR{Esc}", true, "TILLMAIN"},
      {false, "x{Esc}", true, "TILLMAIN"},
      {true, "x{Esc}", true, "TILLMAIN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trace());
    Sale sale(c.card);
    std::optional<bool> pending_at_printer;
    sale.at_printer = [&] {
      if (!pending_at_printer) pending_at_printer = sale.pending();
    };
    const Outcome r = sale.run(c.keys, {}, {off_line});
    EXPECT_FALSE(r.keys_ran_out);
    EXPECT_TRUE(r.showed(25, 11, "Device Error 25  Printer is Not Ready"));
    EXPECT_EQ(pending_at_printer, std::optional<bool>(true));
    EXPECT_EQ(r.started, std::vector<std::string>{c.next});
    EXPECT_EQ(r.invoices_printed, c.next == "TILLMAIN" ? 1 : 0);
    EXPECT_TRUE(r.all_free);
    EXPECT_TRUE(c.posted ? sale.posted() : sale.voided());
    EXPECT_FALSE(sale.pending());
    const bool told = r.showed(25, 11, "Invoice 1 Is Posted But Not Printed  Reprint It, Press any key ");
    const bool told_void = r.showed(25, 11, "Invoice 1 Is Void, Nothing Was Posted  Press any key ");
    const bool given_up = std::string_view(c.keys).starts_with("{Ctrl+Z}");
    EXPECT_EQ(told, c.card && given_up);
    EXPECT_EQ(told_void, !c.card && given_up);
    // The printed copy is the sale's invoice, not a credit of it.
    EXPECT_EQ(r.credit_lines_printed, 0);
    if (c.posted) {
      EXPECT_EQ(decode_shared_state(slurp(sale.data.dir / "STATE.TXT")).caller_id, "NONE");
    }
  }
}

// Another station holds a record the sale needs (the sale's part, or daily sales record 1
// as the station starts) and lets go while the retry line shows: a key then tries again
// and the sale goes on; Ctrl+Z leaves for the main menu with nothing of the sale written.
// Not for a sale a card has paid: its money has moved, so Ctrl+Z tries again like any
// key, and the sale goes on once the record is free.
TEST(StationFaults, ARecordInUseAtTheRetryLine) {
  const KeysCase cases[] = {
      {false, "x{Esc}", true, "TILLMAIN"},
      {false, "{Ctrl+Z}", false, "MAINHUB"},
      {true, "{Ctrl+Z}{Esc}", true, "TILLMAIN"},
  };
  for (const bool part_held : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(part_held ? "the part, " : "daily sales record 1, ") + c.trace());
      Sale sale(c.card);
      auto other = sale.data.records(part_held ? "#INV.DAT" : "SALES.DAT", part_held ? 384 : 128);
      int64_t record = 1;
      if (part_held) {
        const InventoryRecord part = sale.data.part_record("BOLT");
        record = 0;
        for (int64_t s = 1; s < 101 && !record; ++s)
          if (read_record<InventoryRecord>(*other, s).part_number() == part.part_number()) record = s;
        ASSERT_NE(record, 0);
      }
      RecordLock held(*other, record);
      const Outcome r = sale.run(c.keys, {}, {}, [&](WatchedConsole& console) {
        console.at_timed_wait = [&] { held.release(); };
      });
      EXPECT_FALSE(r.keys_ran_out);
      EXPECT_TRUE(r.showed(25, 12, part_held ? "{LLL} (INVENTORY)  File is in Use"
                                             : "{DD} (SALES)  File is in Use"));
      EXPECT_EQ(r.started, std::vector<std::string>{c.next});
      EXPECT_TRUE(r.all_free);
      EXPECT_TRUE(c.posted ? sale.posted() : sale.untouched());
    }
  }
}

// A full 16-bit counter and a counter past the end of its file are found in the step
// that reads record 1 of the file, before that file gets a record: the error screen
// names the step, and the file with what is wrong with it.
TEST(StationFaults, AFullOrDamagedCounterIsNamedByItsStep) {
  {
    Sale sale;
    auto report = sale.data.records("INVOIRPT.DAT", 128);
    InvoiceReportHeader h;
    set_field_int16(h.raw, InvoiceReportHeader::F::next_record, 32767);
    report->write(1, h.bytes());
    report->write(32766, InvoiceReportRecord().bytes());
    const Outcome r = sale.run("x");
    EXPECT_EQ(r.started, std::vector<std::string>{"MAINHUB"});
    EXPECT_TRUE(r.showed(2, 30, " 61 < ERROR > 414 "));
    // 61 is also a full disk: the line says that it is this file's counter instead.
    EXPECT_TRUE(r.showed(6, 11, "(INVOIRPT) File Is Full: Its Record Counter Is at Its Limit"));
    EXPECT_EQ(sale.data.count("INVOIRPT.DAT", 128), 32766);
  }
  {
    Sale sale;
    HistoryHeader h;
    h.raw.fill(' ');
    store_next_record(h.bytes(), HistoryHeader::F::next_record, 1'700'000'000);
    sale.data.records("HISTORY.DAT", 128)->write(1, h.bytes());
    const Outcome r = sale.run("x");
    EXPECT_EQ(r.started, std::vector<std::string>{"MAINHUB"});
    EXPECT_TRUE(r.showed(2, 30, " 72 < ERROR > 407 "));
    EXPECT_TRUE(r.showed(6, 11, "(HISTORY) File Is Damaged: Its Record Counter Is Past Its End"));
    EXPECT_EQ(sale.data.count("HISTORY.DAT", 128), 1) << "nothing appended";
  }
}

// Another station's sale writes record 1 of a file before the records it appends, and
// holds record 1 locked until both are written: a counter read at that moment without the
// lock names records not there yet. That is no damage; once that sale lets go of the
// record, the counter and the file agree, and this sale goes on after them.
TEST(StationFaults, ACounterAheadOfAnotherStationsAppendIsNoDamage) {
  Sale sale;
  auto other = sale.data.records("HISTORY.DAT", 128);
  std::vector<uint8_t> header(128);
  other->read(1, header);
  const int64_t next = read_next_record(header, HistoryHeader::F::next_record);
  store_next_record(header, HistoryHeader::F::next_record, next + 3);
  other->write(1, header);
  auto held = std::make_unique<RecordLock>(*other, 1);
  // A key for the retry line the wait shows, Esc at the reprint prompt.
  const Outcome r = sale.run(" {Esc}", {}, {}, [&](WatchedConsole& console) {
    console.at_timed_wait = [&] {
      const std::vector<uint8_t> line(128, ' ');
      for (int64_t n = next; n < next + 3; ++n) other->write(n, line);
      held.reset();
    };
  });
  EXPECT_EQ(r.error_location(), 0);
  EXPECT_EQ(r.started, std::vector<std::string>{"TILLMAIN"});
  EXPECT_TRUE(sale.posted());
  other->read(1, header);
  // The sale's own history lines (the stock line, the labour, the summary) come after the
  // other sale's three.
  EXPECT_EQ(read_next_record(header, HistoryHeader::F::next_record), next + 3 + 3);
}

// SERIAL.DAT's records are written under the order file's number and the deposit file's
// under the employee file's, as the retry line has always shown them; a counter of
// theirs that is full or damaged is still named by the file itself.
TEST(StationFaults, AFullOrDamagedCounterOfAFileOnAnotherFilesNumber) {
  const struct {
    const char* file;
    int length;
    int64_t next, records;
    const char* line;
    int location;
  } cases[] = {
      {"SERIAL.DAT", 128, 32767, 32766, "(SERIAL) File Is Full: Its Record Counter Is at Its Limit",
       station::loc::serial_record},
      {"SERIAL.DAT", 128, 40, 1, "(SERIAL) File Is Damaged: Its Record Counter Is Past Its End",
       station::loc::serial_record},
      {"DEPOSIT.DAT", 64, 32767, 32766,
       "(DEPOSIT) File Is Full: Its Record Counter Is at Its Limit", station::loc::deposit_append},
      {"DEPOSIT.DAT", 64, 40, 1, "(DEPOSIT) File Is Damaged: Its Record Counter Is Past Its End",
       station::loc::deposit_append},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Sale sale;
    auto file = sale.data.records(c.file, c.length);
    // Both files keep their counter in a 2-byte integer: at offset 0 in SERIAL.DAT, at
    // offset 8 in the deposit file.
    std::vector<uint8_t> header(size_t(c.length), 0);
    const size_t at = std::string_view(c.file) == "SERIAL.DAT" ? 0 : 8;
    header[at] = uint8_t(c.next & 0xFF);
    header[at + 1] = uint8_t(c.next >> 8);
    file->write(1, header);
    if (c.records > 1) file->write(c.records, std::vector<uint8_t>(size_t(c.length), 0));
    const Outcome r = sale.run("x");
    EXPECT_EQ(r.started, std::vector<std::string>{"MAINHUB"});
    EXPECT_EQ(r.error_location(), c.location);
    EXPECT_TRUE(r.showed(6, 11, c.line));
    EXPECT_TRUE(sale.untouched());
    EXPECT_EQ(sale.data.count(c.file, c.length), c.records) << "nothing appended";
  }
}

}  // namespace
}  // namespace till::posting_flow

namespace till::posting_flow {
namespace {

// A file the sale opens only when it first writes to it (the tender file, the serial
// file, a deposit file), that cannot be opened (here a folder stands at its name, as a
// file that is not the station's user's to write would fail): its retry line names it,
// not the step before it.
TEST(StationFaults, AFileOpenedForTheSaleThatCannotBeOpenedIsNamed) {
  const struct {
    const char* file;
    const char* line;
  } cases[] = {
      {"TENDERS.DAT", "{T2} (TENDERS)"},
      {"SERIAL.DAT", "{W} (SALES-ORDER)"},
      {"DEPOSIT.DAT", "{J} (EMPLOYEE)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Sale sale;
    std::filesystem::remove(sale.data.dir / c.file);
    std::filesystem::create_directory(sale.data.dir / c.file);
    const Outcome r = sale.run("");
    ASSERT_FALSE(r.waits.empty());
    const std::string line = row_text(r.waits.back(), 25, 1, 80);
    std::string all;
    for (int row = 1; row <= 25; ++row) all += row_text(r.waits.back(), row, 1, 80) + "\n";
    EXPECT_NE(line.find(c.line), std::string::npos) << all;
  }
}

}  // namespace
}  // namespace till::posting_flow
