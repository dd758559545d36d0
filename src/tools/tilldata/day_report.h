// The X and Z reports of a business day: every invoice and credit memo of the day
// gathered from the files the stations write (the invoice report, the history's
// summaries, the day's record, the tender file, the journal, the day book), summed by
// tender, station and operator with the cash the drawer should hold; the day's void
// numbers (VOIDS.LOG); the files held against one another to the cent; and the report as
// text lines, CSV, JSON or PCL.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/day_files.h"
#include "records/void_log.h"
#include "tools/tilldata/tool.h"

namespace till::tilldata {

// A count and an amount in cents.
struct Tally {
  int count = 0;
  int64_t cents = 0;
  void add(int64_t c) {
    ++count;
    cents += c;
  }
};

// One invoice or credit memo of the day, as the files hold it.
struct DayInvoice {
  int invoice_number = 0;
  bool credit_memo = false;
  // Its records (0: not in that file).
  int64_t report_record = 0;
  int64_t summary_record = 0;
  int64_t tender_record = 0;
  // Its amounts: the invoice report's (the tender record's or the summary's where the
  // report has none).
  int64_t total = 0, tax = 0, discount = 0;
  // How it was paid, where and by whom: from its tender record, or worked out from the
  // terms the invoice report and the history keep (then the station is not known).
  bool tender_on_file = false;
  Tender tender = Tender::account;
  std::string card_type;
  std::string station_id;  // empty: not known
  std::string operator_initials;
  std::string terms;
  bool paid_at_sale = false;
  bool credit_invoice = false;
  bool after_close = false;

  // Money given back or credited to an account: a credit memo, or a sale of returned
  // goods (a sold order whose total is below 0). The report lists it with the refunds of
  // its tender, a cash one with the drawer's cash refunds.
  bool refund() const { return credit_memo || total < 0; }
};

// The figures of a set of invoices: the day up to its close, or what came after it.
struct DayFigures {
  // The sales: "Cash", "Check", each card type, "On account"; the refunds (DayInvoice::
  // refund) by how they paid back: "Cash refunds", "Check refunds", "VISA-CARD credits",
  // "Credit memos on account", "Returns on account" (a sold order of returned goods).
  std::vector<std::pair<std::string, Tally>> sales, refunds;
  std::map<std::string, Tally> by_station;  // "" is a station not known
  std::map<std::string, int64_t> cash_by_station;
  std::map<std::string, Tally> by_operator;
  Tally sales_total, refunds_total, all;
  int64_t tax = 0, discounts = 0;
  int64_t cash_sales = 0, cash_refunds = 0;  // cents
  Tally checks;                              // checks received: the check sales
};

// A void number of the day (VOIDS.LOG): a number taken for a sale whose printout was given
// up, under which nothing was posted.
struct DayVoid {
  VoidEntry entry;
  bool after_close = false;
};

// One figure as each file has it: where they differ, the report says so.
struct FileFigure {
  std::string figure;                                  // "invoices", "total", "tax", ...
  std::vector<std::pair<std::string, int64_t>> files;  // file name, value (cents or count)
  bool money = true;
  bool agrees() const;
};

struct DayReport {
  BusinessDate date;
  std::string business_date;  // MM-DD-YY
  std::string company;
  bool z = false;                // asked for with --close
  bool closed_now = false;       // this run closed the day
  std::optional<DayRecord> day;  // the day book's record (opened, float, closed)
  std::vector<DayInvoice> invoices;
  std::vector<DayVoid> voids;  // in the order logged
  DayFigures figures;      // the day, up to its close when it is closed
  DayFigures after_close;  // posted after the close
  // The tender file's cover of the day: every invoice has its record, some, or none
  // (a day before the stations kept the file).
  int with_tender_record = 0;
  std::vector<FileFigure> checks;
  std::vector<std::string> invoice_problems;  // an invoice one file has and another not
  bool refunds_outside_credits = false;  // refunds the day's credits column does not count
  std::optional<int64_t> counted;      // cents, this run's or the close's
  std::string printed_at;              // MM-DD-YYYY HH:MM:SS

  bool files_agree() const;
  std::optional<int64_t> opening_float() const;
  int64_t expected_cash() const;
};

// Gathers the report of `date` from the data folder. `counted` is this run's --counted;
// the Z of a day closed before shows the count recorded at its close instead.
DayReport gather_day_report(Tool& tool, const BusinessDate& date, bool z, bool closed_now,
                            std::optional<int64_t> counted);

// The report as lines of at most 80 characters, for a terminal and for the printed page.
std::vector<std::string> day_report_lines(const DayReport& r);
std::string day_report_csv(const DayReport& r);
std::string day_report_json(const DayReport& r);
// The lines on letter paper in PCL, as many pages as they need, each page with its
// heading and "Page N of M".
std::string day_report_pcl(const DayReport& r);

// Money as text: "1234.50", "-3.45".
std::string cents_text(int64_t cents);

}  // namespace till::tilldata
