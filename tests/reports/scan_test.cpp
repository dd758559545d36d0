// The lean path of a long report run: the fields and texts it makes for each customer,
// the customer number field, the printer queue, and the scan falling back to reading
// record by record when a block of records cannot be read.
#include <gtest/gtest.h>

#include "flow/roster_harness.h"
#include "foundation/chain.h"
#include "platform/error.h"
#include "platform/platform_test_support.h"
#include "platform/script_console.h"
#include "reports/customer_texts.h"
#include "reports/report_lines.h"
#include "reports/roster_context.h"
#include "reports/screen_rows.h"
#include "reports/selection.h"
#include "reports/startup.h"

namespace till::reports {
namespace {

const std::string kCp = "\x1b(s17.5H";

// Every field filled, so that a field the lean decoding leaves out shows in a line.
CustomerRecord everything() {
  CustomerRecord c;
  c.company_name = "ACME TOOL & DIE";
  c.contact_name = "JOHN SMITH";
  c.street_address = "2200 MILL ST";
  c.city = "LANSING";
  c.state_zip = "MI48906";
  c.ship_name = "ACME WAREHOUSE";
  c.ship_address = "9 DOCK RD";
  c.ship_city = "HOLT";
  c.ship_state_zip = "MI48842";
  c.phone = "5174561234";
  c.fax = "5174561299";
  c.message_line = "john@acme.example";
  c.ytd_sales = 1234.5f;
  c.last_year_sales = 987.25f;
  c.credit_limit = 1000;
  c.account_balance = -950;
  c.terms = "NET-30";
  c.card_number = "4111111111111111";
  c.card_expiry = "0127";
  c.start_date = "0391";
  c.resale = "Y";
  c.cancel_back_orders = "N";
  c.discount_code = "2";
  c.price_level = "B";
  c.salesperson = "JS";
  c.tax_code = "MI6";
  c.filter_code = "FARM1";
  c.last_sale_date = "021524";
  c.invoice_code = "X1";
  c.last_invoice_number = 77;
  return c;
}

// For each kind of run, the lines of a customer decoded with only the fields of the run
// are those of the whole record, and the selection goes the same way.
TEST(LeanScan, DecodesEveryFieldTheLinesAndTheSelectionOfTheRunRead) {
  std::array<uint8_t, kCustomerRecordLength> rec{};
  encode_customer(everything(), rec);
  const CustomerRecord full = decode_customer(rec);
  const DisplayTexts t = display_texts(full);

  using Set = std::function<void(ReportOptions&)>;
  const std::vector<std::pair<const char*, Set>> runs = {
      {"every customer", [](ReportOptions&) {}},
      {"phone and e-mail", [](ReportOptions& o) { o.phone_email = true; }},
      {"minimum this year",
       [](ReportOptions& o) {
         o.minimum_text = "1000", o.minimum_sales = 1000, o.activity_period = Period::this_year;
       }},
      {"minimum last year",
       [](ReportOptions& o) {
         o.minimum_text = "900", o.minimum_sales = 900, o.activity_period = Period::last_year;
       }},
      {"minimum, no period",
       [](ReportOptions& o) { o.minimum_text = "1000", o.minimum_sales = 1000; }},
      {"minimum and phone",
       [](ReportOptions& o) {
         o.minimum_text = "1000", o.minimum_sales = 1000, o.activity_period = Period::both;
         o.phone_email = true;
       }},
      {"name range",
       [](ReportOptions& o) { o.order = ScanOrder::alphabetic, o.alpha_from = "AC"; }},
      {"filter code", [](ReportOptions& o) { o.filter_code = "FARM"; }},
      {"last-sale year", [](ReportOptions& o) { o.last_sale_year = "2024"; }},
      {"state", [](ReportOptions& o) { o.state = "MI"; }},
      {"no activity this year",
       [](ReportOptions& o) { o.minimum_text = "0", o.activity_period = Period::this_year; }},
      {"sales code", [](ReportOptions& o) { o.sales_code = "JS "; }},
      {"e-mail only", [](ReportOptions& o) { o.email_only = true; }},
      {"credit limit", [](ReportOptions& o) { o.credit_check = true; }},
      {"price level", [](ReportOptions& o) { o.price_level = 'B'; }},
      {"zip prefix", [](ReportOptions& o) { o.order = ScanOrder::zip, o.zip_prefix = "489"; }},
  };
  for (const auto& [what, set] : runs) {
    SCOPED_TRACE(what);
    ReportOptions o;
    set(o);
    CustomerRecord lean;
    decode_customer_fields(rec, lean, abbreviated_report_fields(o));
    DisplayTexts lt;
    fill_abbreviated_texts(lean, lt, o.phone_email);

    const bool selected = passes_selection(o, full);
    EXPECT_EQ(passes_selection(o, lean), selected);
    // The lines report_line() prints for these options.
    if (o.phone_email) {
      EXPECT_EQ(screen_line_b(1001, lean, lt), screen_line_b(1001, full, t));
      EXPECT_EQ(phone_email_line(1001, lean, lt), phone_email_line(1001, full, t));
    } else {
      EXPECT_EQ(screen_line_a(1001, lean, lt), screen_line_a(1001, full, t));
    }
    if (o.minimum_sales > 0) {
      EXPECT_EQ(amount_line(1001, lean, lt, o.activity_period),
                amount_line(1001, full, t, o.activity_period));
    }
    if (o.minimum_sales == 0 && !o.phone_email) {
      EXPECT_EQ(plain_line(1001, lean, lt), plain_line(1001, full, t));
    }
    // A run of address lines decodes only what its tests look at and prints the stored
    // record as it is.
    if (stored_address_run(o)) {
      CustomerRecord tested;
      decode_customer_fields(rec, tested, selection_fields(o));
      EXPECT_EQ(passes_selection(o, tested), selected);
    }
  }
}

// The address lines made from the stored record are those of the decoded record and its
// display texts, also where a text counts as empty (a first code below 35) or fills its
// field.
TEST(LeanScan, StoredAddressLinesAreTheDecodedOnes) {
  const std::string full28(28, 'W');
  using Change = std::function<void(CustomerRecord&)>;
  const std::vector<std::pair<const char*, Change>> cases = {
      {"every field", [](CustomerRecord&) {}},
      {"no contact, no address",
       [](CustomerRecord& c) { c.contact_name = "", c.street_address = ""; }},
      {"first codes 34 (empty) and 35 (shown)",
       [](CustomerRecord& c) { c.contact_name = "\"QUOTED", c.street_address = "#9 MILL ST"; }},
      {"texts filling their fields",
       [&](CustomerRecord& c) { c.company_name = c.city = c.contact_name = full28; }},
      {"a short state and zip", [](CustomerRecord& c) { c.state_zip = "M"; }},
      {"a state and zip of 13", [](CustomerRecord& c) { c.state_zip = "MI48906-12345"; }},
  };
  for (const auto& [what, change] : cases) {
    SCOPED_TRACE(what);
    CustomerRecord c = everything();
    change(c);
    std::array<uint8_t, kCustomerRecordLength> rec{};
    encode_customer(c, rec);
    const CustomerRecord decoded = decode_customer(rec);
    const DisplayTexts t = display_texts(decoded);
    for (int number : {1001, 7, 100000}) {
      EXPECT_EQ(screen_line_a(number, ConstBytes(rec)), screen_line_a(number, decoded, t));
      EXPECT_EQ(plain_line(number, ConstBytes(rec)), plain_line(number, decoded, t));
    }
  }
}

// The rows of a report kept for the next showing: whenever the screen is shown, it is
// what drawing each row at once (a line, then code 7) gives, tones included, however the
// rows start, clear, scroll or carry codes the screen acts on.
TEST(PendingRowsTest, TheScreenIsWhatDrawingEveryRowAtOnceGives) {
  struct Step {
    char op;  // r: a row, c: clear from the row, m: cursor to row/col, k: colour code, s: show
    int a = 0, b = 0;
    std::string text;
  };
  auto row = [](std::string text) { return Step{'r', 0, 0, std::move(text)}; };
  auto rows = [&](int n, int from) {
    std::vector<Step> out;
    for (int i = 0; i < n; ++i)
      out.push_back(row(" " + std::to_string(from + i) + " CUSTOMER " + std::string(60, 'x')));
    return out;
  };
  auto join = [](std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
      {"a page cleared before it is shown, then a part page",
       join({{{'m', 5, 1}, {'k', 10}}, rows(19, 1), {{'c', 5}}, rows(3, 20), {{'s'}}})},
      {"shown in the middle of a page",
       join({{{'m', 5, 1}}, rows(7, 1), {{'s'}}, rows(12, 8), {{'c', 5}, {'s'}}})},
      {"a clear that leaves rows above it", join({{{'m', 4, 1}}, rows(3, 1), {{'c', 5}, {'s'}}})},
      {"the first row not at column 1", join({{{'m', 5, 14}}, rows(3, 1), {{'c', 5}, {'s'}}})},
      {"rows that scroll", join({{{'m', 20, 1}}, rows(8, 1), {{'s'}}})},
      {"a tone, a line end and a full row",
       join({{{'m', 5, 1}, row("TONE \x07 HERE"), row("TWO\nLINES"), row(std::string(80, 'F'))},
             rows(2, 1),
             {{'c', 5}, {'s'}}})},
      {"colours changed between rows",
       join({{{'m', 5, 1}}, rows(2, 1), {{'k', 6}}, rows(2, 3), {{'s'}}})},
  };
  for (const auto& [what, steps] : cases) {
    SCOPED_TRACE(what);
    ScriptConsole eager_console(""), kept_console("");
    Screen eager(eager_console, ProgramKind::Roster), kept(kept_console, ProgramKind::Roster);
    PendingRows pending;
    for (const Step& st : steps) {
      switch (st.op) {
        case 'r':
          print_screen_line(eager, st.text);
          eager.screen_function(7);
          pending.add(kept, st.text);
          break;
        case 'c':
          clear_from(eager, st.a);
          pending.clear_from(kept, st.a);
          break;
        case 'm':
          eager.move_cursor(st.a, st.b);
          kept.move_cursor(st.a, st.b);
          break;
        case 'k':
          eager.screen_function(st.a);
          kept.screen_function(st.a);
          break;
        case 's':
          pending.draw(kept);
          EXPECT_EQ(ScriptConsole::screen_text(kept.image(), kept_console.tones()),
                    ScriptConsole::screen_text(eager.image(), eager_console.tones()));
          EXPECT_EQ(ScriptConsole::attr_text(kept.image()),
                    ScriptConsole::attr_text(eager.image()));
          EXPECT_EQ(kept.fg(), eager.fg());
          EXPECT_EQ(kept.bg(), eager.bg());
          break;
      }
    }
  }
}

// "#####": the digits right-aligned in five places, the minus sign in one of them, and
// "%" before a number that does not fit.
TEST(LeanScan, CustomerNumberField) {
  const CustomerRecord c = everything();
  const DisplayTexts t = display_texts(c);
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "    0"},  {7, "    7"},     {1001, " 1001"},     {65532, "65532"},
      {-5, "   -5"}, {-1234, "-1234"}, {100000, "%100000"}, {-10000, "%-10000"},
  };
  for (const auto& [number, field] : cases) {
    EXPECT_EQ(screen_line_a(number, c, t).substr(0, field.size() + 5), field + " ACME") << number;
    EXPECT_EQ(plain_line(number, c, t).substr(0, kCp.size() + field.size() + 5),
              kCp + field + " ACME")
        << number;
    EXPECT_EQ(phone_email_line(number, c, t).substr(0, field.size() + 5), field + " ACME")
        << number;
  }
}

// A customer file whose range reads fail (a file system that cannot read several
// records in one call), and optionally one customer record that cannot be read at all.
class NoRangeReads : public FileSystem {
 public:
  explicit NoRangeReads(FileSystem& base) : base_(base) {}

  int range_reads = 0;     // range reads refused
  int64_t bad_record = 0;  // a customer record whose reads fail with 63

  std::unique_ptr<RecordFile> open_records(const std::string& path, int record_length) override {
    const bool customers = path.ends_with("I-CUST.DAT");
    return std::make_unique<File>(base_.open_records(path, record_length), *this, customers);
  }
  bool exists(const std::string& path) override { return base_.exists(path); }
  std::string read_file(const std::string& path) override { return base_.read_file(path); }
  void write_file(const std::string& path, const std::string& content, unsigned mode) override {
    base_.write_file(path, content, mode);
  }
  void create_file(const std::string& path, const std::string& content, unsigned mode) override {
    base_.create_file(path, content, mode);
  }
  void replace_file(const std::string& path, const std::string& content, unsigned mode) override {
    base_.replace_file(path, content, mode);
  }
  void remove_file(const std::string& path) override { base_.remove_file(path); }
  std::vector<std::string> list_directory(const std::string& dir) override {
    return base_.list_directory(dir);
  }
  void sync_directory(const std::string& dir) override { base_.sync_directory(dir); }

 private:
  class File : public RecordFile {
   public:
    File(std::unique_ptr<RecordFile> f, NoRangeReads& fs, bool customers)
        : f_(std::move(f)), fs_(fs), customers_(customers) {}
    int record_length() const override { return f_->record_length(); }
    void read(int64_t n, std::span<uint8_t> out) override {
      if (customers_ && n == fs_.bad_record) throw BasicError(err::kBadRecordNumber, "bad record");
      f_->read(n, out);
    }
    void read_range(int64_t n, int64_t count, std::span<uint8_t> out) override {
      if (!customers_) return f_->read_range(n, count, out);
      ++fs_.range_reads;
      throw BasicError(err::kDeviceIO, "no range reads");
    }
    void write(int64_t n, std::span<const uint8_t> data) override { f_->write(n, data); }
    void lock(int64_t n, int64_t count) override { f_->lock(n, count); }
    void lock_shared(int64_t n, int64_t count) override { f_->lock_shared(n, count); }
    void unlock(int64_t n, int64_t count) override { f_->unlock(n, count); }
    int64_t record_count() override { return f_->record_count(); }
    void sync() override { f_->sync(); }

   private:
    std::unique_ptr<RecordFile> f_;
    NoRangeReads& fs_;
    bool customers_;
  };

  FileSystem& base_;
};

class ScanFallback : public ::testing::Test {
 protected:
  void SetUp() override {
    data.settings({});
    // Three blocks of records and a part of a fourth, named against their numbers so
    // that the alphabetic order jumps about the file.
    std::vector<CustomerRecord> list;
    for (int i = 0; i < 400; ++i) {
      const int key = (i * 37) % 400;
      list.push_back(roster_flow::customer("CUSTOMER " + std::to_string(1000 + key)));
    }
    data.customers(list);
  }

  // A printed run in process, the printer going to a file; returns the printed bytes.
  std::string printed_run(FileSystem& fs, const roster_flow::ReportKeys& k) {
    test::ScopedEnv lpt1("TILL_LPT1", (data.dir / "lpt1.out").c_str());
    std::filesystem::remove(data.dir / "lpt1.out");
    ScriptConsole console(k.keys() + "{Esc}{Esc}");
    FixedClock clock(DateTime{2024, 3, 15, 14, 5, 0});
    SharedState state;
    state.station_id = "1";
    state.caller_id = "NONE";
    {
      auto printers = make_environment_printers(std::chrono::seconds(5));
      RosterContext ctx(console, fs, clock, *printers, data.dir.string(), state,
                        (data.dir / "STATE.TXT").string());
      try {
        run_roster(ctx);
        ADD_FAILURE() << "the report program did not leave";
      } catch (const ChainTo& next) {
        EXPECT_EQ(next.program, "PATRONS");
      }
    }
    return roster_flow::slurp(data.dir / "lpt1.out");
  }

  roster_flow::RosterData data;
};

// Printed runs of every customer: the number order, the alphabetic order (only some
// bytes of each record kept), and the complete layout in alphabetic order (whole records
// kept).
std::vector<roster_flow::ReportKeys> every_customer_runs() {
  roster_flow::ReportKeys numeric, alphabetic, complete;
  numeric.order = "N";
  numeric.output = alphabetic.output = "P{Enter}";
  complete.layout = "C";
  complete.output = "1";
  return {numeric, alphabetic, complete};
}

TEST_F(ScanFallback, RecordsThatCannotBeReadInBlocksAreReadOneByOne) {
  auto posix = make_posix_file_system();
  for (const roster_flow::ReportKeys& k : every_customer_runs()) {
    SCOPED_TRACE(k.keys());
    const std::string reference = printed_run(*posix, k);
    ASSERT_NE(reference.find("Number of Customers 400 "), std::string::npos);
    NoRangeReads no_ranges(*posix);
    EXPECT_EQ(printed_run(no_ranges, k), reference);
    EXPECT_GT(no_ranges.range_reads, 0);
  }
}

TEST_F(ScanFallback, ARecordThatFailsGoesToTheTrapAsBefore) {
  auto posix = make_posix_file_system();
  NoRangeReads no_ranges(*posix);
  no_ranges.bad_record = 5;  // customer 1004: a bad record number is skipped
  roster_flow::ReportKeys k;
  k.order = "N";
  k.output = "P{Enter}";
  const std::string out = printed_run(no_ranges, k);
  EXPECT_NE(out.find(" 1003 CUSTOMER"), std::string::npos);
  EXPECT_EQ(out.find(" 1004 CUSTOMER"), std::string::npos);
  EXPECT_NE(out.find(" 1005 CUSTOMER"), std::string::npos);
  EXPECT_NE(out.find("Number of Customers 399 "), std::string::npos);
}

}  // namespace
}  // namespace till::reports
