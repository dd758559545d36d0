// `tilldata export WHAT`: the books as a bookkeeper reads them, for an accounting
// program or a spreadsheet: the day's totals, the invoice report, the sales history, the
// receivables and the journal, as CSV (or JSON), within a range of dates. Money is
// written as decimals with two places, dates as ISO dates, columns by what they hold.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "basic/fields.h"
#include "records/accounting.h"
#include "records/sales.h"
#include "records/void_log.h"
#include "tools/tilldata/checks.h"
#include "tools/tilldata/progress.h"
#include "tools/tilldata/text_encoding.h"
#include "tools/tilldata/tool.h"

namespace till::tilldata {

namespace {

// --- values ---------------------------------------------------------------------------

enum class Kind { text, whole, money, quantity, date };

struct Column {
  const char* name;
  Kind kind;
};

// One exported row: each value already in its written form; empty for none.
using Row = std::vector<std::string>;

// "MM-DD-YY" as "YYYY-MM-DD"; empty for a blank or malformed date. Two-digit years are
// read as POSIX reads them: 69 to 99 are 1969 to 1999, 00 to 68 are 2000 to 2068.
std::string iso_date(std::string_view mm_dd_yy) {
  const std::string d = rtrim(ltrim(std::string(mm_dd_yy)));
  if (d.size() != 8 || d[2] != '-' || d[5] != '-') return {};
  for (size_t i : {0, 1, 3, 4, 6, 7})
    if (d[i] < '0' || d[i] > '9') return {};
  const int yy = (d[6] - '0') * 10 + (d[7] - '0');
  const int year = yy >= 69 ? 1900 + yy : 2000 + yy;
  return std::to_string(year) + "-" + d.substr(0, 2) + "-" + d.substr(3, 2);
}

// Cents, rounded half away from zero, with no "-0.00".
std::string money(double v) {
  double cents = std::round(v * 100.0);
  if (cents == 0) cents = 0;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f", cents / 100.0);
  return buf;
}

// A quantity as the shortest text that reads back as the stored single.
std::string quantity(float v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v == 0 ? 0.0f : v);
  return std::string(buf, r.ptr);
}

std::string trimmed(const std::string& s) {
  return rtrim(ltrim(s));
}

// The journal keeps its amounts as number text (" 13.9", "-2.5", " 0").
double number_text(const std::string& text) {
  const std::string t = trimmed(text);
  double v = 0;
  std::from_chars(t.data(), t.data() + t.size(), v);
  return v;
}

}  // namespace

int64_t last_counted_record(RecordFile& file, const FieldSpec& counter) {
  std::vector<uint8_t> header(size_t(file.record_length()));
  file.read(1, header);
  return std::min<int64_t>(read_next_record(header, counter) - 1, file.record_count());
}

// Shared with the day's reports (tool.h).
std::string csv_cell(const std::string& v) {
  if (v.find_first_of(",\"\r\n") == std::string::npos &&
      (v.empty() || (v.front() != ' ' && v.back() != ' ')))
    return v;
  std::string out = "\"";
  for (char c : v) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// A JSON string of a value already in its written encoding: UTF-8 passes as it is; in
// code page 437 the bytes do too, only the control codes are escaped.
std::string json_text(const std::string& v) {
  std::string out = "\"";
  for (unsigned char c : v) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

namespace {

// --- what each export reads -------------------------------------------------------------

// One kind of export: its file, which records hold data, and how a record becomes a row
// (and its date, for the range). A record that is no row (an unused day) gives nullopt.
struct Export {
  const char* name;
  std::string_view file;
  int record_length;
  std::vector<Column> columns;
  std::function<int64_t(RecordFile&)> last_record;
  // Record `n` as a row.
  std::function<std::optional<Row>(ConstBytes, int64_t n, std::string& date)> row;
  // Run once before the rows, over the file and the files the rows take values from
  // (for rows that depend on records after them, or on other files).
  std::function<void(Tool&, RecordFile&, int64_t last)> prepare = {};
};

// Data records 2 to the counter of record 1, less one, and never past the end.
std::function<int64_t(RecordFile&)> up_to_counter(const FieldSpec& counter) {
  return [&counter](RecordFile& f) { return last_counted_record(f, counter); };
}

Export daily_export() {
  return {"daily",
          kSalesFileName,
          128,
          {{"date", Kind::date},
           {"invoices", Kind::whole},
           {"taxable_sales", Kind::money},
           {"sales_tax", Kind::money},
           {"nontaxable_in_state", Kind::money},
           {"out_of_state", Kind::money},
           {"labor", Kind::money},
           {"sublet_labor", Kind::money},
           {"freight", Kind::money},
           {"lines_total", Kind::money},
           {"cost_of_goods", Kind::money},
           {"paid_at_sale", Kind::money},
           {"on_account", Kind::money},
           {"credits", Kind::money},
           {"last_operator", Kind::text}},
          [](RecordFile& f) { return f.record_count(); },
          [](ConstBytes b, int64_t, std::string& date) -> std::optional<Row> {
            DailySalesRecord r;
            std::copy(b.begin(), b.end(), r.raw.begin());
            date = iso_date(r.day_date());
            if (date.empty()) return std::nullopt;  // a day not yet used
            return Row{date,
                       std::to_string(r.invoice_count()),
                       money(r.taxable_sales()),
                       money(r.tax_collected()),
                       money(r.instate_nontaxable()),
                       money(r.outstate_sales()),
                       money(r.labor_sales()),
                       money(r.sublet_labor_sales()),
                       money(r.freight_sales()),
                       money(r.gross_lines()),
                       money(r.cost_total()),
                       money(r.cash_sales()),
                       money(r.charge_sales()),
                       money(r.credit_total()),
                       trimmed(r.last_operator())};
          }};
}

Export invoices_export() {
  return {"invoices",
          kInvoiceReportFileName,
          128,
          {{"invoice_number", Kind::whole},
           {"date", Kind::date},
           {"customer_number", Kind::whole},
           {"salesperson", Kind::text},
           {"terms", Kind::text},
           {"total", Kind::money},
           {"taxable_amount", Kind::money},
           {"sales_tax", Kind::money},
           {"labor", Kind::money},
           {"sublet_labor", Kind::money},
           {"freight", Kind::money},
           {"merchandise", Kind::money},
           {"inventory_cost", Kind::money},
           {"cost_of_goods", Kind::money},
           {"labor_cost", Kind::money},
           {"sublet_cost", Kind::money},
           {"cod_amount", Kind::money},
           {"customer_code", Kind::text},
           {"entry_code", Kind::text}},
          up_to_counter(InvoiceReportHeader::F::next_record),
          [](ConstBytes b, int64_t, std::string& date) -> std::optional<Row> {
            InvoiceReportRecord r;
            std::copy(b.begin(), b.end(), r.raw.begin());
            date = iso_date(r.invoice_date());
            return Row{std::to_string(r.invoice_number()),
                       date,
                       std::to_string(r.customer_number()),
                       trimmed(r.salesperson()),
                       trimmed(r.terms()),
                       money(r.invoice_total()),
                       money(r.taxable_amount()),
                       money(r.tax()),
                       money(r.labor_total()),
                       money(r.sublet_total()),
                       money(r.freight_total()),
                       money(r.merchandise_amount()),
                       money(r.inventory_cost()),
                       money(r.cost_total()),
                       money(r.labor_cost()),
                       money(r.sublet_cost()),
                       money(r.cod_amount()),
                       trimmed(r.customer_code()),
                       trimmed(r.entry_code())};
          }};
}

// What a history line charged, as its invoice printed it. The stored price is turned for
// a return or a discount, so that quantity times price is the amount; a credit memo's
// lines (quantities the credited invoice's turned round) store it with the other sign,
// so there the amount is the price times the quantity's size, turned for a discount. A
// line of quantity 0 (labour of a fixed amount) charged its price.
double line_amount(const HistoryRecord& r, bool memo) {
  const double q = r.quantity(), p = r.unit_price();
  if (q == 0) return p;
  if (!memo) return q * p;
  const double a = std::fabs(q) * p;
  return r.part_number().starts_with("DISCOUNT") ? -a : a;
}

// The history records that are lines of a credit memo: an invoice's lines come before
// its summary, whose quantity is -1 for a credit memo.
std::vector<bool> credit_memo_lines(RecordFile& f, int64_t last) {
  std::vector<bool> memo(size_t(std::max<int64_t>(last + 1, 0)), false);
  std::vector<int8_t> kind(memo.size(), 0);  // 0 line, 1 summary, 2 credit memo summary
  each_record(
      f, 128, last,
      [&](int64_t n, ConstBytes b) {
        HistoryRecord r;
        std::copy(b.begin(), b.end(), r.raw.begin());
        if (r.is_summary()) kind[size_t(n)] = r.quantity() < 0 ? 2 : 1;
      },
      [](int64_t) {});
  bool in_memo = false;
  for (int64_t n = last; n >= 2; --n) {
    if (kind[size_t(n)] != 0)
      in_memo = kind[size_t(n)] == 2;
    else
      memo[size_t(n)] = in_memo;
  }
  return memo;
}

Export history_export() {
  auto memo_lines = std::make_shared<std::vector<bool>>();
  Export e{"history",
           kHistoryFileName,
           128,
           {{"invoice_number", Kind::whole},  {"date", Kind::date},
            {"customer_number", Kind::whole}, {"customer_name", Kind::text},
            {"record", Kind::text},           {"part_number", Kind::text},
            {"description", Kind::text},      {"quantity", Kind::quantity},
            {"unit_price", Kind::money},      {"amount", Kind::money},
            {"unit_cost", Kind::money},       {"taxable_line", Kind::text},
            {"salesperson", Kind::text},      {"terms", Kind::text},
            {"invoice_total", Kind::money},   {"sales_tax", Kind::money},
            {"shipping", Kind::money},        {"labor_total", Kind::money},
            {"sublet_total", Kind::money},    {"credited", Kind::text}},
           up_to_counter(HistoryHeader::F::next_record),
           [memo_lines](ConstBytes b, int64_t n, std::string& date) -> std::optional<Row> {
             HistoryRecord r;
             std::copy(b.begin(), b.end(), r.raw.begin());
             date = iso_date(r.sale_date());
             auto nonzero = [](float v) { return v != 0 ? money(v) : std::string(); };
             const bool summary = r.is_summary();
             // A summary record carries the invoice's totals, its tax where a line has its
             // price; a line its quantity, price and cost.
             return Row{std::to_string(r.invoice_number()),
                        date,
                        std::to_string(r.customer_number()),
                        trimmed(r.customer_name()),
                        summary ? "summary" : "line",
                        summary ? "" : trimmed(r.part_number()),
                        summary ? "" : trimmed(r.description()),
                        quantity(r.quantity()),
                        summary ? "" : money(r.unit_price()),
                        summary ? ""
                                : money(line_amount(r, size_t(n) < memo_lines->size() &&
                                                           (*memo_lines)[size_t(n)])),
                        summary ? "" : money(r.unit_cost()),
                        summary ? "" : (r.tax_mark() == -1 ? "Y" : "N"),
                        trimmed(r.salesperson()),
                        trimmed(r.terms()),
                        summary ? money(r.invoice_total()) : "",
                        summary ? money(r.unit_price()) : "",
                        summary ? money(r.freight_amount()) : nonzero(r.freight_amount()),
                        summary ? money(r.labor_total()) : nonzero(r.labor_total()),
                        summary ? money(r.sublet_total()) : nonzero(r.sublet_total()),
                        summary ? (trimmed(r.credited_flag()) == "Y" ? "Y" : "N") : ""};
           }};
  e.prepare = [memo_lines](Tool&, RecordFile& f, int64_t last) {
    *memo_lines = credit_memo_lines(f, last);
  };
  return e;
}

Export aging_export() {
  return {"aging",
          kAgingFileName,
          128,
          {{"invoice_number", Kind::whole},
           {"date", Kind::date},
           {"customer_number", Kind::whole},
           {"amount", Kind::money},
           {"terms", Kind::text},
           {"paid_date", Kind::date},
           {"amount_paid", Kind::money},
           {"order_number", Kind::text},
           {"po_number", Kind::text}},
          up_to_counter(AgingHeader::F::next_record),
          [](ConstBytes b, int64_t, std::string& date) -> std::optional<Row> {
            AgingRecord r;
            std::copy(b.begin(), b.end(), r.raw.begin());
            date = iso_date(r.invoice_date());
            return Row{std::to_string(r.invoice_number()),
                       date,
                       std::to_string(r.customer_number()),
                       money(r.amount()),
                       trimmed(r.terms()),
                       iso_date(r.paid_date()),
                       money(r.amount_paid()),
                       trimmed(r.order_number()),
                       trimmed(r.po_number())};
          }};
}

// What a journal entry does not say itself: the names of the accounts (GL.DAT) and the
// customer of each invoice (the invoice report, by invoice number and date, since the
// numbers start again after 30000).
struct JournalContext {
  std::map<std::string, std::string> account_names;  // trimmed number -> trimmed name
  std::map<std::pair<int, std::string>, int> customers;

  void load(Tool& tool) {
    const std::string gl = tool.path(kGlAccountFileName);
    if (tool.fs.exists(gl)) {
      auto f = tool.fs.open_records_for_reading(gl, int(GlAccountRecord::kLength));
      const int count = read_record<GlAccountHeader>(*f, 1).account_count();
      for (int64_t n = 2; n < count && n <= f->record_count(); ++n) {
        const GlAccountRecord a = read_record<GlAccountRecord>(*f, n);
        account_names.emplace(trimmed(a.account_number()), trimmed(a.account_name()));
      }
    }
    const std::string rpt = tool.path(kInvoiceReportFileName);
    if (!tool.fs.exists(rpt)) return;
    auto f = tool.fs.open_records_for_reading(rpt, 128);
    const int64_t last = up_to_counter(InvoiceReportHeader::F::next_record)(*f);
    each_record(
        *f, 128, last,
        [&](int64_t, ConstBytes b) {
          const InvoiceReportRecord r(b);
          customers[{r.invoice_number(), iso_date(r.invoice_date())}] = r.customer_number();
        },
        [](int64_t) {});
  }
};

// The invoice number of a journal entry: its reference, the number as text.
int journal_invoice(const JournalRecord& r) {
  const std::string t = trimmed(r.reference());
  int n = 0;
  std::from_chars(t.data(), t.data() + t.size(), n);
  return n;
}

// One transaction per invoice and date: its id in every export.
std::string transaction_id(const std::string& date, int invoice) {
  return date + "/" + std::to_string(invoice);
}

Export journal_export() {
  auto context = std::make_shared<JournalContext>();
  Export e{"journal",
           kJournalFileName,
           128,
           {{"date", Kind::date},
            {"account", Kind::text},
            {"name", Kind::text},
            {"description", Kind::text},
            {"debit", Kind::money},
            {"credit", Kind::money},
            {"period", Kind::whole},
            {"source", Kind::text},
            {"invoice_number", Kind::whole},
            {"account_name", Kind::text},
            {"customer_number", Kind::whole},
            {"transaction", Kind::text}},
           up_to_counter(JournalHeader::F::next_record),
           [context](ConstBytes b, int64_t, std::string& date) -> std::optional<Row> {
             const JournalRecord r(b);
             date = iso_date(r.entry_date());
             const int invoice = journal_invoice(r);
             const auto name = context->account_names.find(trimmed(r.account_number()));
             const auto customer = context->customers.find({invoice, date});
             return Row{date,
                        trimmed(r.account_number()),
                        trimmed(r.name()),
                        trimmed(r.description()),
                        money(number_text(r.debit_text())),
                        money(number_text(r.credit_text())),
                        std::to_string(r.period()),
                        trimmed(r.source()),
                        std::to_string(invoice),
                        name == context->account_names.end() ? "" : name->second,
                        customer == context->customers.end() ? ""
                                                             : std::to_string(customer->second),
                        transaction_id(date, invoice)};
           }};
  e.prepare = [context](Tool& tool, RecordFile&, int64_t) { context->load(tool); };
  return e;
}

std::vector<Export> exports() {
  return {daily_export(), invoices_export(), history_export(), aging_export(), journal_export()};
}

// --- writing ---------------------------------------------------------------------------

class Writer {
 public:
  Writer(std::ostream& out, const Export& e, bool json, Encoding encoding)
      : out_(out), e_(e), json_(json), encoding_(encoding) {
    if (json_) {
      out_ << "[";
      return;
    }
    for (size_t i = 0; i < e.columns.size(); ++i) out_ << (i ? "," : "") << e.columns[i].name;
    out_ << "\n";
  }
  void row(const Row& r) {
    if (!json_) {
      for (size_t i = 0; i < r.size(); ++i)
        out_ << (i ? "," : "") << csv_cell(text_out(r[i], encoding_));
      out_ << "\n";
      return;
    }
    out_ << (rows_++ ? ",\n " : "\n ") << "{";
    for (size_t i = 0; i < r.size(); ++i) {
      const Column& c = e_.columns[i];
      out_ << (i ? "," : "") << json_text(c.name) << ":";
      // A field has one JSON type in every export: a number or null, a text, or a date
      // (a text) or null.
      if (r[i].empty() && c.kind != Kind::text)
        out_ << "null";
      else if (c.kind == Kind::text || c.kind == Kind::date)
        out_ << json_text(text_out(r[i], encoding_));
      else
        out_ << r[i];
    }
    out_ << "}";
  }
  void end() {
    if (json_) out_ << (rows_ ? "\n]\n" : "]\n");
  }

 private:
  std::ostream& out_;
  const Export& e_;
  bool json_;
  Encoding encoding_;
  int64_t rows_ = 0;
};

// An ISO date given for the range, checked as a date of the calendar; empty when not
// given.
std::string range_end(const Args& args, std::string_view option) {
  const std::string v = option_value(args, option);
  if (v.empty()) return v;
  if (auto why = iso_date_refusal(v)) throw UsageError(std::string(option) + ": " + *why);
  return v;
}

// The export a name asks for.
const Export& export_named(const std::vector<Export>& all, const std::string& name) {
  const auto e =
      std::find_if(all.begin(), all.end(), [&](const Export& x) { return name == x.name; });
  if (e == all.end())
    throw UsageError("nothing called '" + name +
                     "' to export; say daily, invoices, history, aging or journal");
  return *e;
}

// The dates a record must lie within; an end not given is open.
struct DateRange {
  std::string from, to;
  bool takes(const std::string& date) const {
    // A record without a date is outside every range given.
    if ((!from.empty() || !to.empty()) && date.empty()) return false;
    if (!from.empty() && date < from) return false;
    if (!to.empty() && date > to) return false;
    return true;
  }
};

// Every row of the file within the range, to the writer; the number of rows written.
int64_t write_rows(Tool& tool, const Export& e, RecordFile& file, int64_t last,
                   const DateRange& range, Writer& writer) {
  // Its line is ended when it goes, at the return, before anything else is said.
  Progress progress(tool, "exporting " + std::string(e.file), std::max<int64_t>(last - 1, 0));
  int64_t rows = 0;
  each_record(
      file, size_t(e.record_length), last,
      [&](int64_t n, ConstBytes b) {
        std::string date;
        const std::optional<Row> row = e.row(b, n, date);
        if (!row || !range.takes(date)) return;
        writer.row(*row);
        ++rows;
      },
      [&](int64_t done) { progress.at(done - 1); });
  return rows;
}

// --- the journal for a ledger program --------------------------------------------------

// The difference of a transaction that does not balance as stored goes to this account.
constexpr std::string_view kDifferenceAccount = "Difference as stored";

// A name a ledger program reads as one account name or one payee: no ':' (a parent
// account), no ';' (a comment) or '|' (payee and note), no run of blanks (the end of
// the name in a posting), nothing taken for a mark at either end.
std::string ledger_name(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ':') c = '-';
    if (c == ';' || c == '|') c = ',';
    if (c == '\t') c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  while (!out.empty() && (out.front() == '(' || out.front() == '[' || out.front() == '*' ||
                          out.front() == '!'))
    out.erase(0, 1);
  while (!out.empty() && (out.back() == ')' || out.back() == ']')) out.pop_back();
  return out;
}

std::string ledger_amount(int64_t cents) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "$%s%lld.%02lld", cents < 0 ? "-" : "",
                static_cast<long long>(std::llabs(cents) / 100),
                static_cast<long long>(std::llabs(cents) % 100));
  return buf;
}

struct LedgerPosting {
  std::string account;
  int64_t cents = 0;  // debit positive
};

struct LedgerTransaction {
  std::string date, payee;
  int invoice = 0;
  std::vector<LedgerPosting> postings;
};

// The journal entries within the range as transactions, one per invoice and date in
// the order of their first entry; every account they post to is named.
std::vector<LedgerTransaction> ledger_transactions(Tool& tool, RecordFile& file, int64_t last,
                                                   const DateRange& range,
                                                   const JournalContext& context,
                                                   Encoding encoding,
                                                   std::map<std::string, std::string>& accounts) {
  std::vector<LedgerTransaction> out;
  std::map<std::pair<std::string, int>, size_t> index;
  Progress progress(tool, "exporting " + std::string(kJournalFileName),
                    std::max<int64_t>(last - 1, 0));
  each_record(
      file, 128, last,
      [&](int64_t, ConstBytes b) {
        const JournalRecord r(b);
        const std::string date = iso_date(r.entry_date());
        if (date.empty() || !range.takes(date)) return;
        const int invoice = journal_invoice(r);
        auto [at, fresh] = index.emplace(std::pair{date, invoice}, out.size());
        if (fresh)
          out.push_back({date, ledger_name(text_out(trimmed(r.name()), encoding)), invoice, {}});
        const std::string number = trimmed(r.account_number());
        const auto named = context.account_names.find(number);
        const std::string account = ledger_name(text_out(
            number + (named == context.account_names.end() || named->second.empty()
                          ? std::string()
                          : " " + named->second),
            encoding));
        accounts.emplace(number, account.empty() ? "account " + number : account);
        const int64_t cents = std::llround(number_text(r.debit_text()) * 100) -
                              std::llround(number_text(r.credit_text()) * 100);
        out[at->second].postings.push_back({accounts[number], cents});
      },
      [&](int64_t done) { progress.at(done - 1); });
  return out;
}

// The journal in the plain-text form of double-entry ledger programs: the accounts and
// the currency declared, then one transaction per invoice and date, the invoice number
// as its code and the customer as its payee.
std::string ledger_text(Tool& tool, RecordFile& file, int64_t last, const DateRange& range,
                        Encoding encoding, int64_t& transactions) {
  JournalContext context;
  context.load(tool);
  std::map<std::string, std::string> accounts;
  std::vector<LedgerTransaction> all =
      ledger_transactions(tool, file, last, range, context, encoding, accounts);
  bool unbalanced = false;
  for (LedgerTransaction& t : all) {
    int64_t sum = 0;
    for (const LedgerPosting& p : t.postings) sum += p.cents;
    if (sum == 0) continue;
    // The journal keeps 7 significant digits of each amount, and leaves out an entry
    // whose account is not in GL.DAT: said, and balanced where it can be seen.
    tool.err << "tilldata: invoice " << t.invoice << " of " << t.date
             << " does not balance in JOURNAL.DAT (debits less credits " << ledger_amount(sum)
             << "); the difference goes to the account '" << kDifferenceAccount << "'\n";
    t.postings.push_back({std::string(kDifferenceAccount), -sum});
    unbalanced = true;
  }
  std::ostringstream out;
  out << "; The journal of " << kJournalFileName << " (tilldata export journal --ledger)\n\n";
  for (const auto& [number, name] : accounts) out << "account " << name << "\n";
  if (unbalanced) out << "account " << kDifferenceAccount << "\n";
  out << "\ncommodity $\n    format $1000.00\n";
  for (const LedgerTransaction& t : all) {
    out << "\n" << t.date << " (" << t.invoice << ") " << t.payee << "\n";
    for (const LedgerPosting& p : t.postings) {
      std::string line = "    " + p.account;
      const std::string amount = ledger_amount(p.cents);
      // Two blanks at least end the account name.
      line.append(line.size() + 2 + amount.size() < 60 ? 60 - line.size() - amount.size() : 2,
                  ' ');
      out << line << amount << "\n";
    }
  }
  transactions = int64_t(all.size());
  return out.str();
}

// `export invoices --voids`: the invoice numbers that are void (VOIDS.LOG), one row each:
// when, the station, the number, why, and the business date in force (a line that does
// not say it belongs to the day of its time, as on the day's reports), by which the range
// is taken, as the invoices' is. Nothing was posted under them.
std::string void_rows(Tool& tool, const DateRange& range, bool json) {
  std::ostringstream text;
  if (json)
    text << "[";
  else
    text << "time,station,invoice,reason,business_date\n";
  bool first = true;
  for (const VoidEntry& v : read_void_log(tool.fs, tool.data_dir)) {
    // "MM-DD-YYYY HH:MM:SS" as "YYYY-MM-DD HH:MM:SS".
    const std::string when = v.when.substr(6, 4) + "-" + v.when.substr(0, 2) + "-" +
                             v.when.substr(3, 2) + v.when.substr(10);
    const std::string day = iso_date(void_business_date(v));
    if ((!range.from.empty() && day < range.from) || (!range.to.empty() && day > range.to))
      continue;
    if (json) {
      text << (first ? "\n" : ",\n") << "{\"time\":" << json_text(when)
           << ",\"station\":" << json_text(v.station_id) << ",\"invoice\":" << v.invoice_number
           << ",\"reason\":" << json_text(v.reason)
           << ",\"business_date\":" << (day.empty() ? std::string("null") : json_text(day)) << "}";
    } else {
      text << csv_cell(when) << "," << csv_cell(v.station_id) << "," << v.invoice_number << ","
           << csv_cell(v.reason) << "," << day << "\n";
    }
    first = false;
  }
  if (json) text << (first ? "]\n" : "\n]\n");
  return text.str();
}

int run_export(Tool& tool, const Args& args) {
  check_flags(args, {"--json", "--ledger", "--voids"}, {"--from", "--to", "--encoding"});
  const Args pos = positional(args, {"--from", "--to", "--encoding"});
  if (pos.empty() || pos.size() > 2)
    throw UsageError("export needs what to export (daily, invoices, history, aging, journal)");
  const std::vector<Export> all = exports();
  const Export& e = export_named(all, pos[0]);
  if (has_flag(args, "--voids")) {
    if (std::string_view(e.name) != "invoices")
      throw UsageError("--voids goes with export invoices");
    const std::string text =
        void_rows(tool, DateRange{range_end(args, "--from"), range_end(args, "--to")},
                  has_flag(args, "--json"));
    write_output(tool, pos.size() == 2 ? pos[1] : "", text, "the void numbers of VOIDS.LOG");
    return 0;
  }
  const bool ledger = has_flag(args, "--ledger");
  if (ledger && std::string_view(e.name) != "journal")
    throw UsageError("--ledger writes the journal: say 'export journal --ledger'");
  if (ledger && has_flag(args, "--json"))
    throw UsageError("--ledger and --json are two forms of the journal; give one");
  const Encoding encoding = encoding_option(args);
  const DateRange range{range_end(args, "--from"), range_end(args, "--to")};
  if (!range.from.empty() && !range.to.empty() && range.to < range.from)
    throw UsageError("--to " + range.to + " is before --from " + range.from);

  const std::string path = tool.path(e.file);
  require_file(tool, path);
  // The books are read, never written: a user who may only read them can export them.
  auto file = tool.fs.open_records_for_reading(path, e.record_length);
  const int64_t last = e.last_record(*file);
  const std::string target = pos.size() == 2 ? pos[1] : "";

  if (ledger) {
    int64_t transactions = 0;
    const std::string text = ledger_text(tool, *file, last, range, encoding, transactions);
    write_output(tool, target, text, "the ledger journal of " + std::string(e.file));
    if (!target.empty() && target != "-")
      tool.err << "exported " << count_of(transactions, "transaction") << " of " << e.file
               << " to " << target << "\n";
    return 0;
  }
  if (e.prepare) e.prepare(tool, *file, last);
  std::ostringstream text;
  Writer writer(text, e, has_flag(args, "--json"), encoding);
  const int64_t rows = write_rows(tool, e, *file, last, range, writer);
  writer.end();
  write_output(tool, target, text.str(),
               "the " + count_of(rows, "row") + " of " + std::string(e.file));
  if (!target.empty() && target != "-")
    tool.err << "exported " << count_of(rows, "row") << " of " << e.file << " to " << target
             << "\n";
  return 0;
}

}  // namespace

const Command kExportCommand{
    "export",
    "the books as CSV or JSON: daily totals, invoices, history, aging, journal",
    "usage: tilldata [--data DIR] export WHAT [--from DATE] [--to DATE] [--json]\n"
    "                                [--encoding utf8|cp437] [FILE]\n"
    "       tilldata [--data DIR] export journal --ledger [--from DATE] [--to DATE] [FILE]\n"
    "       tilldata [--data DIR] export invoices --voids [--from DATE] [--to DATE] [--json]\n"
    "                                [FILE]\n\n"
    "Writes the records of one file of the books as CSV (a header row naming the\n"
    "columns, then a row per record), or with --json as a JSON array of objects, to FILE\n"
    "or standard output:\n"
    "  daily     SALES.DAT: the day's totals, one row per business day\n"
    "  invoices  INVOIRPT.DAT: the invoice report, one row per invoice; with --voids\n"
    "            the void invoice numbers instead (VOIDS.LOG: time, station, invoice,\n"
    "            reason, business date), numbers under which nothing was posted\n"
    "  history   HISTORY.DAT: every invoice line, and each invoice's summary\n"
    "  aging     I-AGING.DAT: the receivables, one row per invoice\n"
    "  journal   JOURNAL.DAT: the general-ledger journal entries, with the account's\n"
    "            name from GL.DAT, the invoice's customer and a transaction id\n"
    "Dates are ISO dates (YYYY-MM-DD; two-digit years 69-99 are 1969-1999, 00-68\n"
    "2000-2068), money decimals with two places; a field has the same JSON type in\n"
    "every export. Text is UTF-8, or with --encoding cp437 the bytes as stored. --from\n"
    "and --to (real dates YYYY-MM-DD, both included) keep the records of those days; a\n"
    "record without a date is then left out. The files are opened for reading only;\n"
    "a failed write (a full disk, a closed output) is exit status 1.\n\n"
    "--ledger writes the journal as a ledger program's journal file: the accounts (number\n"
    "and name) and the currency declared, one transaction per invoice and date with the\n"
    "invoice number as its code and the customer as its payee. A transaction that does\n"
    "not balance as stored is said on standard error and balanced to the account\n"
    "'Difference as stored'. Examples:\n"
    "  tilldata export invoices --from 2026-12-01 --to 2026-12-31 december.csv\n"
    "  tilldata export journal --ledger books.journal && hledger -f books.journal bal\n",
    run_export,
};

}  // namespace till::tilldata
