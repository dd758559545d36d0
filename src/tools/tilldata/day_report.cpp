// The day's figures, read from the files the stations write. Every amount is taken in
// cents as the exports write it (a stored single or double rounded to the cent), so
// that the report's sums are the sums of `tilldata export invoices` and its day is the
// row of `tilldata export daily`.
#include "tools/tilldata/day_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>

#include "foundation/config.h"
#include "foundation/shared_state.h"
#include "records/accounting.h"
#include "records/sales.h"
#include "tools/tilldata/program_data.h"

namespace till::tilldata {

namespace {

int64_t cents(double v) {
  const int64_t c = std::llround(v * 100.0);
  return c == 0 ? 0 : c;
}

// Every data record of a file (records 2 up to its counter, or to its end); nothing
// when the file is not there.
void each_record_of(Tool& tool, std::string_view name, int length, const FieldSpec* counter,
                    const std::function<void(int64_t, ConstBytes)>& take) {
  const std::string path = tool.path(name);
  if (!tool.fs.exists(path)) return;
  std::unique_ptr<RecordFile> f = tool.fs.open_records_for_reading(path, length);
  const int64_t last = counter ? last_counted_record(*f, *counter) : f->record_count();
  each_record(*f, size_t(length), last, take, [](int64_t) {});
}

// The card a stored terms text names by its first letters (the invoice report keeps 8
// of them, the history 10): "VISA-CAR" is the VISA-CARD.
std::string card_of_terms(std::string_view terms) {
  if (terms.size() < 4) return {};
  for (const CardType& card : kCardTypes)
    if (card.name.starts_with(terms.substr(0, std::min(terms.size(), card.name.size()))))
      return std::string(card.name);
  return {};
}

struct ReportRow {
  int64_t record;
  InvoiceReportRecord r;
};
struct SummaryRow {
  int64_t record;
  HistoryRecord r;
};
struct TenderRow {
  int64_t record;
  TenderRecord r;
};

// What the day's record of SALES.DAT says, in cents.
struct DayTotals {
  int records = 0;
  int64_t invoices = 0, tax = 0, paid = 0, on_account = 0, credits = 0;
};

struct JournalTotals {
  int entries = 0;
  int64_t gross = 0;
};

// "MM-DD-YYYY HH:MM:SS" as "YYYY-MM-DD HH:MM:SS", which orders as the times do.
std::string sortable_time(const std::string& t) {
  if (t.size() < 19) return t;
  return t.substr(6, 4) + "-" + t.substr(0, 5) + t.substr(10);
}

std::string company_name(Tool& tool) {
  const std::string path = tool.path(std::string(kProgramDataFileName));
  const ProgramDataField* f = find_program_data_field("company_name");
  std::array<uint8_t, kProgramDataRecordLength> rec{};
  tool.fs.open_records_for_reading(path, kProgramDataRecordLength)->read(f->record, rec);
  const std::string name = program_data_value(*f, rec);
  return name.substr(0, name.find('.'));
}

// Where an invoice's tender puts it in the figures, and the rank that orders the rows.
std::pair<int, std::string> tender_row(const DayInvoice& inv) {
  const std::string card = inv.card_type.empty() ? std::string("CARD") : inv.card_type;
  if (!inv.refund()) {
    switch (inv.tender) {
      case Tender::cash:
        return {0, "Cash"};
      case Tender::check:
        return {1, "Check"};
      case Tender::card:
        return {2, card};
      case Tender::account:
        break;
    }
    return {3, "On account"};
  }
  switch (inv.tender) {
    case Tender::cash:
      return {0, "Cash refunds"};
    case Tender::check:
      return {1, "Check refunds"};
    case Tender::card:
      return {2, card + " credits"};
    case Tender::account:
      break;
  }
  return inv.credit_memo ? std::pair<int, std::string>{3, "Credit memos on account"}
                         : std::pair<int, std::string>{4, "Returns on account"};
}

void add_row(std::vector<std::pair<std::string, Tally>>& rows, std::vector<int>& ranks,
             const std::pair<int, std::string>& row, int64_t amount) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].first == row.second) {
      rows[i].second.add(amount);
      return;
    }
  }
  size_t at = 0;
  while (at < rows.size() &&
         (ranks[at] < row.first || (ranks[at] == row.first && rows[at].first < row.second)))
    ++at;
  Tally t;
  t.add(amount);
  rows.insert(rows.begin() + long(at), {row.second, t});
  ranks.insert(ranks.begin() + long(at), row.first);
}

void add_to(DayFigures& f, std::vector<int>& sale_ranks, std::vector<int>& refund_ranks,
            const DayInvoice& inv) {
  f.all.add(inv.total);
  (inv.refund() ? f.refunds_total : f.sales_total).add(inv.total);
  if (inv.refund())
    add_row(f.refunds, refund_ranks, tender_row(inv), inv.total);
  else
    add_row(f.sales, sale_ranks, tender_row(inv), inv.total);
  f.by_station[inv.station_id].add(inv.total);
  f.by_operator[inv.operator_initials].add(inv.total);
  f.tax += inv.tax;
  f.discounts += inv.discount;
  if (inv.tender == Tender::cash) {
    (inv.refund() ? f.cash_refunds : f.cash_sales) += inv.total;
    f.cash_by_station[inv.station_id] += inv.total;
  } else {
    f.cash_by_station[inv.station_id] += 0;
  }
  if (inv.tender == Tender::check && !inv.refund()) f.checks.add(inv.total);
}

// The invoices of the day, matched across the files by number (two of one number, as
// after the counter came round, are matched in the order each file holds them).
std::vector<DayInvoice> match_invoices(const std::vector<ReportRow>& reports,
                                       const std::vector<SummaryRow>& summaries,
                                       const std::vector<TenderRow>& tenders,
                                       const std::map<int, int64_t>& discounts,
                                       std::vector<std::string>& problems) {
  std::map<int, std::deque<size_t>> summary_of, tender_of_number;
  for (size_t i = 0; i < summaries.size(); ++i)
    summary_of[summaries[i].r.invoice_number()].push_back(i);
  for (size_t i = 0; i < tenders.size(); ++i)
    tender_of_number[tenders[i].r.invoice_number()].push_back(i);
  auto take = [](std::map<int, std::deque<size_t>>& m, int n) -> std::optional<size_t> {
    auto it = m.find(n);
    if (it == m.end() || it->second.empty()) return std::nullopt;
    const size_t i = it->second.front();
    it->second.pop_front();
    return i;
  };

  std::vector<DayInvoice> out;
  auto fill = [&](DayInvoice& inv, const ReportRow* rep, const SummaryRow* sum,
                  const TenderRow* ten) {
    const std::string n = std::to_string(inv.invoice_number);
    if (rep) {
      inv.report_record = rep->record;
      inv.total = cents(rep->r.invoice_total());
      inv.tax = cents(rep->r.tax());
      inv.operator_initials = rtrim(rep->r.salesperson());
      inv.terms = rtrim(rep->r.terms());
    }
    if (sum) {
      inv.summary_record = sum->record;
      if (!rep) {
        inv.total = cents(sum->r.invoice_total());
        inv.tax = cents(sum->r.unit_price());
        inv.operator_initials = rtrim(sum->r.salesperson());
      }
      inv.terms = rtrim(sum->r.terms());  // two characters more of them
      inv.credit_memo = sum->r.quantity() < 0;
    } else {
      inv.credit_memo = inv.total < 0;
    }
    if (ten) {
      const TenderRecord& t = ten->r;
      inv.tender_record = ten->record;
      inv.tender_on_file = true;
      if (!rep && !sum) {
        inv.total = cents(t.total());
        inv.tax = cents(t.tax());
      }
      inv.credit_memo = t.credit_memo();
      inv.tender = t.tender();
      inv.card_type = t.card_type();
      inv.station_id = t.station_id();
      inv.operator_initials = t.operator_initials();
      inv.terms = t.terms();
      inv.paid_at_sale = t.paid_at_sale();
      inv.credit_invoice = t.credit_invoice();
      inv.discount = cents(t.discount());
    } else {
      const std::string card = card_of_terms(inv.terms);
      inv.tender = tender_of(inv.terms, card);
      inv.card_type = card;
      inv.paid_at_sale = inv.tender != Tender::account;
      auto d = discounts.find(inv.invoice_number);
      if (d != discounts.end()) inv.discount = d->second;
    }
    // One invoice, one total: a file that says otherwise is named.
    std::vector<std::pair<std::string, int64_t>> totals;
    if (rep)
      totals.emplace_back(std::string(kInvoiceReportFileName), cents(rep->r.invoice_total()));
    if (sum) totals.emplace_back(std::string(kHistoryFileName), cents(sum->r.invoice_total()));
    if (ten) totals.emplace_back(std::string(kTenderFileName), cents(ten->r.total()));
    for (const auto& [file, total] : totals) {
      if (total == totals.front().second) continue;
      std::string what = "invoice " + n + ": total";
      for (const auto& [f, t] : totals) what += " " + cents_text(t) + " in " + f + ",";
      what.pop_back();
      problems.push_back(what);
      break;
    }
  };

  for (const ReportRow& rep : reports) {
    DayInvoice inv;
    inv.invoice_number = rep.r.invoice_number();
    const std::optional<size_t> s = take(summary_of, inv.invoice_number);
    const std::optional<size_t> t = take(tender_of_number, inv.invoice_number);
    fill(inv, &rep, s ? &summaries[*s] : nullptr, t ? &tenders[*t] : nullptr);
    const std::string n = std::to_string(inv.invoice_number);
    if (!s)
      problems.push_back("invoice " + n + ": in " + std::string(kInvoiceReportFileName) +
                         ", no summary in " + std::string(kHistoryFileName));
    out.push_back(inv);
  }
  // What the invoice report does not have: the entries of a number left in its queue.
  auto unmatched = [](std::map<int, std::deque<size_t>>& m, int n, size_t i) {
    auto it = m.find(n);
    if (it == m.end() || it->second.empty() || it->second.front() != i) return false;
    it->second.pop_front();
    return true;
  };
  auto add_unreported = [&](int n, const SummaryRow* sum, const TenderRow* ten,
                            const std::string& where) {
    DayInvoice inv;
    inv.invoice_number = n;
    fill(inv, nullptr, sum, ten);
    problems.push_back("invoice " + std::to_string(n) + ": in " + where + ", not in " +
                       std::string(kInvoiceReportFileName));
    out.push_back(inv);
  };
  for (size_t i = 0; i < summaries.size(); ++i) {
    const int n = summaries[i].r.invoice_number();
    if (!unmatched(summary_of, n, i)) continue;
    const std::optional<size_t> t = take(tender_of_number, n);
    add_unreported(n, &summaries[i], t ? &tenders[*t] : nullptr, std::string(kHistoryFileName));
  }
  for (size_t i = 0; i < tenders.size(); ++i) {
    const int n = tenders[i].r.invoice_number();
    if (unmatched(tender_of_number, n, i))
      add_unreported(n, nullptr, &tenders[i], std::string(kTenderFileName) + " only");
  }
  return out;
}

}  // namespace

bool FileFigure::agrees() const {
  for (const auto& [file, value] : files)
    if (value != files.front().second) return false;
  return true;
}

bool DayReport::files_agree() const {
  if (!invoice_problems.empty()) return false;
  for (const FileFigure& f : checks)
    if (!f.agrees()) return false;
  return true;
}

std::optional<int64_t> DayReport::opening_float() const {
  if (!day || !day->opening_float()) return std::nullopt;
  return cents(*day->opening_float());
}

int64_t DayReport::expected_cash() const {
  return opening_float().value_or(0) + figures.cash_sales + figures.cash_refunds;
}

std::string cents_text(int64_t c) {
  char buf[48];
  const int64_t a = c < 0 ? -c : c;
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", c < 0 ? "-" : "", static_cast<long long>(a / 100),
                static_cast<long long>(a % 100));
  return buf;
}

DayReport gather_day_report(Tool& tool, const BusinessDate& date, bool z, bool closed_now,
                            std::optional<int64_t> counted) {
  DayReport out;
  out.date = date;
  out.business_date = mm_dd_yy(date);
  out.z = z;
  out.closed_now = closed_now;
  out.company = company_name(tool);
  out.printed_at = day_file_time(tool.clock.now());
  const std::string& d = out.business_date;

  std::vector<ReportRow> reports;
  each_record_of(tool, kInvoiceReportFileName, 128, &InvoiceReportHeader::F::next_record,
                 [&](int64_t n, ConstBytes b) {
                   InvoiceReportRecord r(b);
                   if (rtrim(r.invoice_date()) == d) reports.push_back({n, r});
                 });
  std::vector<SummaryRow> summaries;
  std::map<int, int64_t> discounts;
  each_record_of(tool, kHistoryFileName, 128, &HistoryHeader::F::next_record,
                 [&](int64_t n, ConstBytes b) {
                   HistoryRecord r(b);
                   if (rtrim(r.sale_date()) != d) return;
                   if (r.is_summary())
                     summaries.push_back({n, r});
                   else if (r.part_number().starts_with("DISCOUNT"))
                     // The price of a discount line is stored turned round.
                     discounts[r.invoice_number()] -= cents(r.unit_price());
                 });
  std::vector<TenderRow> tenders;
  each_record_of(tool, kTenderFileName, kDayFileRecordLength, &DayFileHeader::F::next_record,
                 [&](int64_t n, ConstBytes b) {
                   TenderRecord r(b);
                   if (r.business_date() == d) tenders.push_back({n, r});
                 });
  DayTotals day;
  each_record_of(tool, kSalesFileName, kSalesRecordLength, nullptr, [&](int64_t, ConstBytes b) {
    DailySalesRecord r(b);
    if (rtrim(r.day_date()) != d) return;
    ++day.records;
    day.invoices += r.invoice_count();
    day.tax += cents(r.tax_collected());
    day.paid += cents(r.cash_sales());
    day.on_account += cents(r.charge_sales());
    day.credits += cents(r.credit_total());
  });
  JournalTotals journal;
  each_record_of(tool, kJournalFileName, 128, &JournalHeader::F::next_record,
                 [&](int64_t, ConstBytes b) {
                   JournalRecord r(b);
                   if (rtrim(r.entry_date()) != d || rtrim(r.source()) != "POS" ||
                       rtrim(r.description()) != "GROSS SALE")
                     return;
                   ++journal.entries;
                   journal.gross += cents(std::atof(ltrim(r.debit_text()).c_str()));
                 });
  {
    const std::string path = tool.path(kDayBookFileName);
    if (tool.fs.exists(path)) {
      std::unique_ptr<RecordFile> book =
          tool.fs.open_records_for_reading(path, kDayFileRecordLength);
      if (std::optional<FoundDay> found = find_day(*book, d)) out.day = found->day;
    }
  }

  out.invoices = match_invoices(reports, summaries, tenders, discounts, out.invoice_problems);
  const bool closed = out.day && out.day->closed();
  for (VoidEntry& v : read_void_log(tool.fs, tool.data_dir)) {
    if (void_business_date(v) != d) continue;
    const bool after = closed && sortable_time(v.when) >= sortable_time(out.day->closed_at());
    out.voids.push_back({std::move(v), after});
  }
  const DayRecord::Cuts cut = closed ? out.day->cuts() : DayRecord::Cuts{};
  std::vector<int> ranks[4];
  for (DayInvoice& inv : out.invoices) {
    if (closed) {
      inv.after_close = inv.tender_record   ? inv.tender_record >= cut.tender
                        : inv.report_record ? inv.report_record >= cut.report
                                            : inv.summary_record >= cut.history;
    }
    if (inv.tender_on_file) ++out.with_tender_record;
    if (inv.after_close)
      add_to(out.after_close, ranks[2], ranks[3], inv);
    else
      add_to(out.figures, ranks[0], ranks[1], inv);
  }
  // The Z as it was closed keeps the count it was closed with.
  const bool recorded_count = closed && out.day->counted();
  out.counted = counted;
  if (recorded_count && (!out.counted || (z && !closed_now)))
    out.counted = cents(*out.day->counted());

  // The files against one another, for the whole day.
  int64_t report_total = 0, summary_total = 0, tender_total = 0;
  int64_t report_tax = 0, summary_tax = 0, tender_tax = 0;
  for (const ReportRow& r : reports) report_total += cents(r.r.invoice_total());
  for (const SummaryRow& s : summaries) summary_total += cents(s.r.invoice_total());
  for (const TenderRow& t : tenders) tender_total += cents(t.r.total());
  // An invoice marked a credit is in both the paid and the on-account total of the day's
  // record, and its tax is not in the day's tax.
  int64_t paid = 0, on_account = 0;
  for (const DayInvoice& inv : out.invoices) {
    if (inv.credit_invoice) {
      paid += inv.total;
      on_account += inv.total;
      continue;
    }
    (inv.paid_at_sale ? paid : on_account) += inv.total;
  }
  for (const ReportRow& r : reports) report_tax += cents(r.r.tax());
  for (const SummaryRow& s : summaries) summary_tax += cents(s.r.unit_price());
  for (const TenderRow& t : tenders) tender_tax += cents(t.r.tax());
  const bool some_credit_invoice =
      std::any_of(out.invoices.begin(), out.invoices.end(),
                  [](const DayInvoice& i) { return i.credit_invoice; });

  const std::string rpt(kInvoiceReportFileName), his(kHistoryFileName), sal(kSalesFileName),
      ten(kTenderFileName), jou(kJournalFileName);
  const std::string tender_source =
      out.with_tender_record == int(out.invoices.size()) ? ten : std::string("terms");
  FileFigure count{
      "invoices", {{rpt, int64_t(reports.size())}, {his, int64_t(summaries.size())}}, false};
  FileFigure total{"total", {{rpt, report_total}, {his, summary_total}}};
  FileFigure tax{"sales tax", {{rpt, report_tax}, {his, summary_tax}}};
  count.files.emplace_back(sal, day.invoices);
  total.files.emplace_back(sal, day.paid + day.on_account - day.credits);
  if (!some_credit_invoice) tax.files.emplace_back(sal, day.tax);
  if (!tenders.empty()) {
    count.files.emplace_back(ten, int64_t(tenders.size()));
    total.files.emplace_back(ten, tender_total);
    tax.files.emplace_back(ten, tender_tax);
  }
  if (journal.entries > 0) {
    count.files.emplace_back(jou, journal.entries);
    total.files.emplace_back(jou, journal.gross);
  }
  out.checks = {count, total, tax,
                FileFigure{"paid at the sale", {{sal, day.paid}, {tender_source, paid}}},
                FileFigure{"on account", {{sal, day.on_account}, {tender_source, on_account}}}};
  if (day.records > 1)
    out.invoice_problems.push_back(std::string(kSalesFileName) + " has " +
                                   std::to_string(day.records) + " records of " + d +
                                   " (added together here)");
  out.refunds_outside_credits =
      out.figures.refunds_total.count + out.after_close.refunds_total.count > 0 &&
      day.credits == 0;
  return out;
}

}  // namespace till::tilldata
