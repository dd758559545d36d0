// The invoice credit look-up on a history file built here: the lines loaded for a credit
// memo, the scans (the newest use of a number, the window before it, the last records of
// the file), the refusals, the confirmation keys, the customer lock, and the second look
// at the credited flag under the daily sales lock.
#include "station/credit_lookup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/error.h"
#include "platform/faulty_file_system.h"
#include "platform/script_console.h"
#include "support/fake_console.h"

namespace till::station {
namespace {

using till::testing::row_text;

// The script console, keeping every screen presented (before each wait and poll). A
// timed wait (the retry line of a record in use) runs `at_timed_wait` once instead, and
// no key comes.
class RecordingConsole : public ScriptConsole {
 public:
  using ScriptConsole::ScriptConsole;
  void present(const ScreenImage& image) override {
    screens.push_back(image);
    ScriptConsole::present(image);
  }
  std::optional<Key> wait_key_for(int ms) override {
    if (!at_timed_wait) return ScriptConsole::wait_key_for(ms);
    auto hook = std::move(at_timed_wait);
    at_timed_wait = nullptr;
    hook();
    return std::nullopt;
  }
  std::function<void()> at_timed_wait;
  const ScreenImage* shown(int row, int col, const std::string& text) const {
    for (auto it = screens.rbegin(); it != screens.rend(); ++it)
      if (row_text(*it, row, col, col + int(text.size()) - 1) == text) return &*it;
    return nullptr;
  }
  std::vector<ScreenImage> screens;
};

HistoryRecord line(int invoice, int customer_number, const std::string& part, float qty,
                   float price, const std::string& terms = "CASH-SALE") {
  HistoryRecord r;
  r.set_part_number(part);
  r.set_quantity(qty);
  r.set_customer_name("JOHN DOE");
  r.set_unit_price(price);
  r.set_sale_date("03-14-25");
  r.set_invoice_number(int16_t(invoice));
  r.set_customer_number(int16_t(customer_number));
  r.set_description(part + " DESCRIPTION");
  r.set_terms(terms);
  r.set_salesperson("ABC");
  r.set_unit_cost(price / 2);
  r.set_credited_flag(" ");
  return r;
}

HistoryRecord summary(int invoice, int customer_number, float total, float tax, float freight,
                      const std::string& terms = "CASH-SALE") {
  HistoryRecord r = line(invoice, customer_number, "SALES-TAX", 1, tax, terms);
  r.set_description("SALES-TAX");
  r.set_tax_mark(tax);
  r.set_freight_amount(freight);
  r.set_invoice_total(total);
  r.set_unit_cost(0);
  return r;
}

class CreditLookupTest : public ::testing::Test {
 protected:
  CreditLookupTest()
      : dir(std::filesystem::temp_directory_path() /
            ("credit-" + std::to_string(::getpid()) + "-" + std::to_string(counter++))),
        fs(make_posix_file_system()),
        clock(DateTime{2025, 3, 14, 10, 30, 0}) {
    std::filesystem::create_directories(dir);
  }
  ~CreditLookupTest() override { std::filesystem::remove_all(dir); }

  // A station over the data set, typing `script`.
  StationContext& station(const std::string& script) {
    ctx.reset();
    console.emplace(script);
    ctx.emplace(*console, *fs, clock, starter, *printers, dir.string(), SharedState{}, "");
    ctx->files.open(file_no::customer, *fs, ctx->data_path("I-CUST.DAT"), 512);
    ctx->files.open(file_no::sales, *fs, ctx->data_path("SALES.DAT"), 128);
    ctx->files.open(file_no::history, *fs, ctx->data_path("HISTORY.DAT"), 128);
    set_station_print_strings(ctx->config);
    // The history's header says where its records end, as the look-up reads it.
    HistoryHeader header;
    header.raw.fill(' ');
    store_next_record(header.bytes(), HistoryHeader::F::next_record, next_free);
    fs->open_records((dir / "HISTORY.DAT").string(), 128)->write(1, header.bytes());
    return *ctx;
  }

  // Appends history records after those already there.
  void append(const HistoryRecord& rec) {
    auto f = fs->open_records((dir / "HISTORY.DAT").string(), 128);
    f->write(next_free++, rec.bytes());
  }
  void filler(int count, int first_invoice) {
    for (int i = 0; i < count; ++i) append(summary(first_invoice + i, 999, 10, 0, 0));
  }
  HistoryRecord stored(int64_t r) {
    auto f = fs->open_records((dir / "HISTORY.DAT").string(), 128);
    return read_record<HistoryRecord>(*f, r);
  }
  void add_customer(int record, const std::string& name) {
    CustomerRecord c;
    c.company_name = name;
    std::array<uint8_t, 512> rec{};
    encode_customer(c, rec);
    fs->open_records((dir / "I-CUST.DAT").string(), 512)->write(record, rec);
  }
  // Whether another station could lock the record now.
  bool lockable(const std::string& file, int record_length, int64_t r) {
    auto other = fs->open_records((dir / file).string(), record_length);
    try {
      other->lock(r);
      other->unlock(r);
      return true;
    } catch (const BasicError& e) {
      EXPECT_EQ(e.code(), 70);
      return false;
    }
  }

  // Invoice 7 of a cash customer in records 3-6, between invoices 6 and 8.
  void cash_invoice_7() {
    append(summary(6, 999, 50, 0, 0));
    HistoryRecord a = line(7, 999, "AX-100", 3, 19.995f);
    a.set_tax_mark(-1);
    append(a);
    HistoryRecord freight = line(7, 999, "FREIGHT", 1, 10);
    freight.set_freight_amount(10);
    append(freight);
    HistoryRecord l = line(7, 999, "LABOR", 1, 12.5f);
    l.set_labor_total(12.5f);
    append(l);
    HistoryRecord s = summary(7, 999, 125.4f, 6.4f, 10);
    s.set_labor_total(12.5f);
    append(s);
    append(summary(8, 999, 20, 0, 0));
  }

  static inline int counter = 0;
  std::filesystem::path dir;
  std::unique_ptr<FileSystem> fs;
  FixedClock clock;
  FakeProgramStarter starter;
  std::unique_ptr<Printers> printers = make_environment_printers(std::chrono::seconds(5));
  std::optional<RecordingConsole> console;
  std::optional<StationContext> ctx;
  int64_t next_free = 2;
};

TEST(CreditLine, LoadingRules) {
  CreditedInvoice inv;
  CreditLoadState load;
  SharedState st;

  HistoryRecord a = line(7, 999, "AX-100", 3, 19.995f);
  a.set_unit_cost(4.444f);
  a.set_tax_mark(-1);
  OrderLine l = credit_line_from_history(a, inv, load, st);
  EXPECT_EQ(l.quantity, -3);
  EXPECT_EQ(l.unit_price, 20);
  EXPECT_FLOAT_EQ(l.unit_cost, 4.44f);
  EXPECT_EQ(l.taxable_mark, 1);
  EXPECT_EQ(l.freight_mark, 0);
  EXPECT_EQ(rtrim(l.part_number), "AX-100");
  EXPECT_EQ(l.salesperson, "ABC");
  EXPECT_EQ(inv.customer_name, pad("JOHN DOE", 20));

  // An "ON-ACC" invoice keeps its quantities.
  l = credit_line_from_history(line(7, 999, "AX-100", 3, 1, "ON-ACCOUNT"), inv, load, st);
  EXPECT_EQ(l.quantity, 3);

  HistoryRecord labor = line(7, 999, "LABOR", 2, 40);
  labor.set_labor_total(80);
  HistoryRecord sublet = line(7, 999, "SUBLET", 1, 30);
  sublet.set_sublet_total(30);
  EXPECT_EQ(credit_line_from_history(labor, inv, load, st).labor_mark, 1);
  EXPECT_EQ(credit_line_from_history(sublet, inv, load, st).sublet_mark, 1);
  EXPECT_FALSE(load.freight_seen);
  EXPECT_FALSE(st.tax_recompute);

  // The summary: its values, its terms as the payment type, and, with no freight line
  // before it, its own freight mark.
  HistoryRecord s = summary(7, 999, 125.4f, 6.4f, 10, "NET-30");
  s.set_labor_total(80);
  s.set_sublet_total(30);
  l = credit_line_from_history(s, inv, load, st);
  EXPECT_EQ(l.freight_mark, 1);
  EXPECT_EQ(l.labor_mark, 0);
  EXPECT_EQ(l.quantity, -1);
  EXPECT_FLOAT_EQ(inv.total, 125.4f);
  EXPECT_FLOAT_EQ(inv.tax, 6.4f);
  EXPECT_FLOAT_EQ(inv.shipping, 10);
  EXPECT_FLOAT_EQ(inv.labor_total, 80);
  EXPECT_FLOAT_EQ(inv.sublet_total, 30);
  // The tax-line mark, which printing reads from the shared state.
  EXPECT_TRUE(st.tax_recompute);
  EXPECT_EQ(st.payment_type, pad("NET-30", 10));

  // After a freight line the summary is not marked.
  CreditLoadState load2;
  HistoryRecord f = line(7, 999, "FREIGHT", 1, 10);
  f.set_freight_amount(10);
  EXPECT_EQ(credit_line_from_history(f, inv, load2, st).freight_mark, 1);
  EXPECT_EQ(credit_line_from_history(s, inv, load2, st).freight_mark, 0);
}

TEST_F(CreditLookupTest, CashInvoiceFoundShownAndLoaded) {
  cash_invoice_7();
  StationContext& c = station("7{Enter}Y");
  CreditLookupCarry carry;
  std::optional<LoadedCredit> got = look_up_invoice(c, carry);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->invoice.invoice_number, 7);
  EXPECT_EQ(got->invoice.stop_record, 7);
  EXPECT_EQ(got->invoice.summary_record(), 6);
  ASSERT_EQ(got->order.lines.size(), 4u);
  EXPECT_EQ(got->invoice.line_count, 4);
  EXPECT_EQ(got->order.lines[0].quantity, -3);
  EXPECT_EQ(got->order.lines[0].unit_price, 20);
  EXPECT_EQ(got->order.lines[1].freight_mark, 1);
  EXPECT_EQ(got->order.lines[2].labor_mark, 1);
  EXPECT_FLOAT_EQ(got->order.header.tax, -6.4f);
  EXPECT_FLOAT_EQ(got->order.header.shipping, -10);
  EXPECT_EQ(c.state.customer_record, 0);
  EXPECT_EQ(c.state.payment_type, pad("CASH-SALE", 10));
  EXPECT_FALSE(got->customer_lock.held());

  const ScreenImage* s = console->shown(19, 24, "Is this the Correct Invoice (Y/N) ");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(row_text(*s, 9, 26, 50), std::string(25, ' '));  // no customer line for cash
  EXPECT_EQ(row_text(*s, 10, 26, 41), "Terms:CASH-SALE ");
  EXPECT_EQ(row_text(*s, 12, 26, 46), "Labor:         $12.50");
  // 125.40 - 10.00 shipping - 6.40 tax.
  EXPECT_EQ(row_text(*s, 13, 26, 46), "SUB-Total:    $109.00");
  EXPECT_EQ(row_text(*s, 14, 26, 46), "Sales-Tax:      $6.40");
  EXPECT_EQ(row_text(*s, 15, 26, 46), "Shipping:      $10.00");
  EXPECT_EQ(row_text(*s, 16, 26, 46), "Discount:       $0.00");
  EXPECT_EQ(row_text(*s, 17, 26, 46), "TOTAL:        $125.40");
  EXPECT_EQ(row_text(*s, 7, 1, 20), std::string(20, ' '));
  EXPECT_NE(console->shown(7, 1, "Please Stand By... "), nullptr);
  EXPECT_NE(console->shown(7, 26, "Enter Invoice Number to Credit "), nullptr);
  EXPECT_EQ(s->at(5, 1).ch, 200);
  EXPECT_EQ(s->at(5, 80).ch, 190);
}

TEST_F(CreditLookupTest, AccountInvoiceLocksTheCustomerUntilRejected) {
  add_customer(5, "ACME SUPPLY");
  append(line(9, 1004, "AX-100", 1, 100, "NET-30"));
  append(summary(9, 1004, 107, 7, 0, "NET-30"));

  StationContext& c = station("9{Enter}Y");
  CreditLookupCarry carry;
  std::optional<LoadedCredit> got = look_up_invoice(c, carry);
  ASSERT_TRUE(got);
  EXPECT_EQ(c.state.customer_record, 5);
  EXPECT_TRUE(got->customer_lock.held());
  EXPECT_EQ(rtrim(got->customer.company_name), "ACME SUPPLY");
  EXPECT_FALSE(lockable("I-CUST.DAT", 512, 5));
  EXPECT_NE(console->shown(9, 26, " 1004 JOHN DOE"), nullptr);

  // "N" rejects and lets the customer go; Esc at the prompt leaves. (The first look-up's
  // lock goes first: it is on the files of the station that the next one replaces.)
  got.reset();
  StationContext& c2 = station("9{Enter}N{Esc}");
  EXPECT_FALSE(look_up_invoice(c2, carry));
  EXPECT_TRUE(lockable("I-CUST.DAT", 512, 5));
}

TEST_F(CreditLookupTest, ConfirmationKeys) {
  cash_invoice_7();
  // Enter, a digit and a letter up to "J" ask again; "Y" confirms.
  StationContext& c = station("7{Enter}{Enter}5J{Up}Y");
  CreditLookupCarry carry;
  EXPECT_TRUE(look_up_invoice(c, carry));
  EXPECT_EQ(console->keys_left(), 0u);
  // Esc and "K" reject: back at the prompt each time.
  StationContext& c2 = station("7{Enter}{Esc}7{Enter}K{Esc}");
  EXPECT_FALSE(look_up_invoice(c2, carry));
  EXPECT_EQ(console->keys_left(), 0u);
}

TEST_F(CreditLookupTest, AlreadyCredited) {
  cash_invoice_7();
  HistoryRecord s = stored(6);
  s.set_credited_flag("Y");
  fs->open_records((dir / "HISTORY.DAT").string(), 128)->write(6, s.bytes());

  StationContext& c = station("7{Enter}{Enter}{Esc}");
  CreditLookupCarry carry;
  EXPECT_FALSE(look_up_invoice(c, carry));
  EXPECT_NE(console->shown(7, 12,
                           "Sorry, This Invoice has Already been Credited, Press Any Key "),
            nullptr);
  EXPECT_EQ(console->tones(), 1);
  EXPECT_EQ(console->shown(19, 24, "Is this"), nullptr);
}

TEST_F(CreditLookupTest, NotOnFileAndNoNumber) {
  cash_invoice_7();
  StationContext& c = station("77{Enter}{Enter}0{Enter}{Enter}{Esc}");
  CreditLookupCarry carry;
  EXPECT_FALSE(look_up_invoice(c, carry));
  EXPECT_NE(console->shown(10, 31, "Sorry, No  77  On File "), nullptr);
  EXPECT_EQ(console->keys_left(), 0u);

  // An empty history: every number is not on file.
  next_free = 2;
  std::filesystem::remove(dir / "HISTORY.DAT");
  StationContext& c2 = station("7{Enter}{Enter}{Esc}");
  EXPECT_FALSE(look_up_invoice(c2, carry));
  EXPECT_NE(console->shown(10, 31, "Sorry, No  7  On File "), nullptr);
}

// A history counter damaged to 1.7e9 (its single field) would have the scans read a
// billion records that are not there; they stop at the records the file holds. A trip
// wire fails the 5,000th read, so a scan that ran on would end on the error screen.
TEST_F(CreditLookupTest, ADamagedCounterScansOnlyTheRecordsHeld) {
  cash_invoice_7();
  FaultyFileSystem faulty(*fs);
  faulty.fail_nth(FaultyFileSystem::Op::kRead, 5000, err::kDeviceIO);
  console.emplace("77{Enter}{Enter}7{Enter}Y");
  StationContext c(*console, faulty, clock, starter, *printers, dir.string(), SharedState{}, "");
  c.files.open(file_no::customer, faulty, c.data_path("I-CUST.DAT"), 512);
  c.files.open(file_no::history, faulty, c.data_path("HISTORY.DAT"), 128);
  set_station_print_strings(c.config);
  HistoryHeader header;
  header.raw.fill(' ');
  store_next_record(header.bytes(), HistoryHeader::F::next_record, 1'700'000'000);
  fs->open_records((dir / "HISTORY.DAT").string(), 128)->write(1, header.bytes());
  CreditLookupCarry carry;
  std::optional<LoadedCredit> got = look_up_invoice(c, carry);
  EXPECT_NE(console->shown(10, 31, "Sorry, No  77  On File "), nullptr);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->invoice.summary_record(), 6);
  EXPECT_LT(faulty.count(FaultyFileSystem::Op::kRead), 100);
}

TEST_F(CreditLookupTest, EscDuringTheScan) {
  filler(500, 1000);
  cash_invoice_7();
  StationContext& c = station("7{Enter}{Esc!}{Esc}");
  CreditLookupCarry carry;
  EXPECT_FALSE(look_up_invoice(c, carry));
  EXPECT_EQ(console->keys_left(), 0u);
  EXPECT_EQ(console->shown(19, 24, "Is this"), nullptr);
}

// Another station's posting is marking invoice 7 credited while the scan passes: its
// exclusive lock on the summary record, deep inside one of the scan's batches, keeps the
// scan off the range until the record is written, so the scan finds it credited.
TEST_F(CreditLookupTest, ScanWaitsForARecordBeingWritten) {
  cash_invoice_7();  // summary at record 6
  filler(1500, 1000);
  auto writer = fs->open_records((dir / "HISTORY.DAT").string(), 128);
  writer->lock(6);
  StationContext& c = station("7{Enter}{Enter}{Esc}");
  bool in_use_shown = false;
  console->at_timed_wait = [&] {
    in_use_shown = row_text(console->last_image(), 25, 1, 80).find("File is in Use") !=
                   std::string::npos;
    HistoryRecord s = stored(6);
    s.set_credited_flag("Y");
    writer->write(6, s.bytes());
    writer->unlock(6);
  };
  CreditLookupCarry carry;
  EXPECT_FALSE(look_up_invoice(c, carry));
  EXPECT_TRUE(in_use_shown);
  EXPECT_NE(console->shown(7, 12,
                           "Sorry, This Invoice has Already been Credited, Press Any Key "),
            nullptr);
  EXPECT_EQ(console->keys_left(), 0u);
}

TEST_F(CreditLookupTest, LinesThatAreTheLastRecordsOfTheFile) {
  append(summary(6, 999, 50, 0, 0));
  append(line(7, 999, "AX-100", 2, 5));
  append(summary(7, 999, 10, 0, 0));
  StationContext& c = station("7{Enter}Y");
  CreditLookupCarry carry;
  std::optional<LoadedCredit> got = look_up_invoice(c, carry);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->order.lines.size(), 2u);
  // The empty record at the next free number ended the run.
  EXPECT_EQ(got->invoice.stop_record, next_free);
}

TEST_F(CreditLookupTest, NumberUsedAgainAfterTheCounterWrapped) {
  append(line(7, 999, "OLD-PART", 1, 1));
  append(summary(7, 999, 1, 0, 0));
  filler(300, 100);
  const int64_t newest_first = next_free;
  append(line(7, 999, "NEW-PART", 4, 2));
  append(summary(7, 999, 8, 0, 0));
  filler(3, 500);

  StationContext& c = station("7{Enter}Y");
  CreditLookupCarry carry;
  std::optional<LoadedCredit> got = look_up_invoice(c, carry);
  ASSERT_TRUE(got);
  ASSERT_EQ(got->order.lines.size(), 2u);
  EXPECT_EQ(rtrim(got->order.lines[0].part_number), "NEW-PART");
  EXPECT_EQ(got->invoice.stop_record, newest_first + 2);
  EXPECT_EQ(carry.forward_start, newest_first + 1 - kForwardWindow);
}

// The invoice found is held by a lock of its own, past every record of the history, from
// the look-up on: another station crediting it waits there, while look-ups, appends and
// the shop's daily sales record 1 go on. Its credited flag is read again under it.
TEST_F(CreditLookupTest, TheInvoiceIsHeldByItsOwnLockAndItsFlagReadAgain) {
  cash_invoice_7();
  StationContext& c = station("7{Enter}Y");
  CreditLookupCarry carry;
  std::optional<LoadedCredit> got = look_up_invoice(c, carry);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->invoice_lock.held());
  EXPECT_FALSE(lockable("HISTORY.DAT", 128, credit_lock_record(7)));
  EXPECT_TRUE(lockable("HISTORY.DAT", 128, credit_lock_record(8)));
  EXPECT_TRUE(lockable("HISTORY.DAT", 128, 6));
  EXPECT_TRUE(lockable("SALES.DAT", 128, 1));
  EXPECT_TRUE(still_creditable(c, got->invoice));

  // Another station's posting marked it meanwhile.
  HistoryRecord s = stored(6);
  s.set_credited_flag("Y");
  fs->open_records((dir / "HISTORY.DAT").string(), 128)->write(6, s.bytes());
  EXPECT_FALSE(still_creditable(c, got->invoice));
  got->invoice_lock.release();
  EXPECT_TRUE(lockable("HISTORY.DAT", 128, credit_lock_record(7)));
}

TEST_F(CreditLookupTest, CreditMemoJob) {
  cash_invoice_7();
  StationContext& c = station("7{Enter}Y");
  CreditLookupCarry carry;
  std::optional<LoadedCredit> got = look_up_invoice(c, carry);
  ASSERT_TRUE(got);
  const InvoiceJob job = credit_memo_job(*got, -125.4f);
  EXPECT_TRUE(job.credit.station_credit);
  EXPECT_EQ(job.credit.credited_invoice_number, 7);
  EXPECT_EQ(job.credit.credited_summary_record, 6);
  EXPECT_FLOAT_EQ(job.credit.credited_total, 125.4f);
  EXPECT_FLOAT_EQ(job.credit.carried_tax, 6.4f);
  EXPECT_FLOAT_EQ(job.credit.card_amount, -125.4f);
  EXPECT_FALSE(job.reprint);
  EXPECT_EQ(job.order.lines.size(), 4u);
}

}  // namespace
}  // namespace till::station
