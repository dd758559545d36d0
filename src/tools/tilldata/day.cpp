// `tilldata day open|report`: a shop's business day. Opening sets the business date and
// its banner together and keeps the opening float in the day book; the report is the X
// report of the day so far, or with --close the Z report that closes it.
#include <algorithm>
#include <charconv>
#include <ostream>

#include "foundation/config.h"
#include "platform/device.h"
#include "platform/error.h"
#include "platform/user.h"
#include "records/day_files.h"
#include "records/redo_file.h"
#include "records/station_register.h"
#include "records/sales.h"
#include "tools/tilldata/beside_stations.h"
#include "tools/tilldata/day_report.h"
#include "tools/tilldata/tool.h"

namespace till::tilldata {

namespace {

// An amount of money as typed, in cents: digits with at most two after the point.
int64_t typed_amount(const std::string& text, std::string_view what) {
  const size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string part = point == std::string::npos ? std::string() : text.substr(point + 1);
  auto digits = [](const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (whole.empty() || whole.size() > 9 || !digits(whole) || !digits(part) || part.size() > 2)
    throw UsageError(std::string(what) + " takes an amount such as 150 or 150.00, not '" + text +
                     "'");
  int64_t cents = std::stoll(whole) * 100;
  if (!part.empty()) cents += std::stoll(part) * (part.size() == 1 ? 10 : 1);
  return cents;
}

std::unique_ptr<RecordFile> program_data_file(Tool& tool) {
  const std::string path = tool.path(std::string(kProgramDataFileName));
  require_file(tool, path);
  return tool.fs.open_records_for_reading(path, kProgramDataRecordLength);
}

std::unique_ptr<RecordFile> day_book(Tool& tool) {
  return tool.fs.open_records(tool.path(kDayBookFileName), kDayFileRecordLength);
}

int run_open(Tool& tool, const Args& args) {
  check_flags(args, {"--back"}, {"--float"});
  const Args pos = positional(args, {"--float"});
  if (pos.size() > 2) throw UsageError("day open takes at most one date");
  const BusinessDate date =
      pos.size() == 2 ? typed_business_date(pos[1], "the date") : calendar_date(tool.clock);
  const std::string float_text = option_value(args, "--float");
  std::optional<int64_t> opening;
  std::optional<double> float_amount;
  if (!float_text.empty()) {
    opening = typed_amount(float_text, "--float");
    float_amount = double(*opening) / 100.0;
  }
  const bool back = has_flag(args, "--back");

  require_file(tool, tool.path(std::string(kProgramDataFileName)));
  check_no_sale_is_pending(tool);
  const std::string d = mm_dd_yy(date);
  OpenedDay opened;
  try {
    opened = open_business_day(tool.fs, tool.data_dir, date, float_amount, back, tool.clock.now(),
                               system_user_name());
  } catch (const EarlierBusinessDate& e) {
    throw ToolError(std::string(e.what()) + ". To go back to it say --back");
  } catch (const BasicError& e) {
    if (e.code() != err::kAccessDenied) throw;
    throw ToolError(std::string(kProgramDataFileName) + " record 1 or " +
                    std::string(kDayBookFileName) +
                    " is in use by another program: try again in a moment");
  }
  const BusinessDateFields& before = opened.before;
  const DayRecord& day = opened.day;
  if (before.business_date == d)
    tool.out << "business_date " << d << " (as it was)\n";
  else
    tool.out << "business_date "
             << (before.business_date.empty() ? "(blank)" : before.business_date) << " -> " << d
             << "\n";
  const std::string banner = date_banner_text(date);
  if (before.date_banner != banner)
    tool.out << "date_banner \"" << before.date_banner << "\" -> \"" << banner << "\"\n";
  if (opening) tool.out << "opening float " << cents_text(*opening) << "\n";
  if (day.closed())
    tool.out << "note: " << d << " was closed at " << day.closed_at()
             << " (Z report); what is posted on it now shows in its reports as after the close\n";
  return 0;
}

// Where the files stand, for the close: the next record of each file a sale appends to.
DayRecord::Cuts cuts_now(Tool& tool) {
  auto next = [&](std::string_view name, const FieldSpec& counter) -> int64_t {
    const std::string path = tool.path(name);
    if (!tool.fs.exists(path)) return 2;
    std::vector<uint8_t> header(128);
    tool.fs.open_records_for_reading(path, 128)->read(1, header);
    return read_next_record(header, counter);
  };
  return {next(kInvoiceReportFileName, InvoiceReportHeader::F::next_record),
          next(kTenderFileName, DayFileHeader::F::next_record),
          next(kHistoryFileName, HistoryHeader::F::next_record)};
}

// A sale a station has on its way to the files (the register of stations says it is
// pending: its number taken, not yet written) is not in the files yet: a close now would
// leave it out of the Z and put it after the close.
void refuse_pending_sales(Tool& tool) {
  for (const StationPresence& p : station_presence(tool.fs, tool.data_dir)) {
    if (!p.pending) continue;
    throw ToolError("station " + p.station_id + " has invoice " + std::to_string(p.invoice_number) +
                    " on its way to the files" +
                    (p.running ? ": let it finish, then close the day"
                               : ": start any station to complete it, then close the day"));
  }
}

// Records the close of the day, under the lock every sale's posting takes (daily sales
// record 1), so that no sale is half posted at the moment the files' ends are taken.
// Returns true when this run closed it, false when it was closed already.
bool close_day(Tool& tool, const std::string& d, const std::string& operator_initials,
               std::optional<int64_t> counted) {
  const std::string sales_path = tool.path(kSalesFileName);
  std::unique_ptr<RecordFile> sales;
  HeldLocks hold;
  // Before the day book is opened: a refused close makes no file. Taking the lock looks
  // for a stopped station's pending sale once it holds it.
  if (tool.fs.exists(sales_path)) {
    sales = tool.fs.open_records(sales_path, kSalesRecordLength);
    hold = take_locks(
        tool, {WantedLock{sales.get(), 1, 1, {}, std::string(kSalesFileName) + " record 1"}});
  } else {
    check_no_sale_is_pending(tool);
  }
  std::unique_ptr<RecordFile> book = day_book(tool);
  if (std::optional<FoundDay> found = find_day(*book, d); found && found->day.closed())
    return false;
  refuse_pending_sales(tool);
  const DayRecord::Cuts cuts = cuts_now(tool);
  const std::string at = day_file_time(tool.clock.now());
  const std::string user = system_user_name();
  bool closed_now = false;
  change_day(*book, d, [&](DayRecord& rec) {
    if (rec.closed()) return;
    rec.set_closed(at, user, operator_initials);
    rec.set_cuts(cuts);
    if (counted) rec.set_counted(double(*counted) / 100.0);
    closed_now = true;
  });
  return closed_now;
}

int run_report(Tool& tool, const Args& args) {
  check_flags(args, {"--close", "--csv", "--json"}, {"--counted", "--operator", "--print"});
  const Args pos = positional(args, {"--counted", "--operator", "--print"});
  if (pos.size() > 2) throw UsageError("day report takes at most one date");
  const bool close = has_flag(args, "--close");
  const bool csv = has_flag(args, "--csv"), json = has_flag(args, "--json");
  const std::string port = option_value(args, "--print");
  if (csv && json) throw UsageError("say --csv or --json, not both");
  if (!port.empty() && (csv || json))
    throw UsageError(
        "--print prints the report as a page; "
        "--csv and --json write it as data");
  // Said before the day is closed, never found out after it.
  if (!port.empty() && !parse_port_name(port))
    throw UsageError("--print takes a printer port (" + std::string(port_names_text()) +
                     "), not '" + port + "'");
  const std::string op = option_value(args, "--operator");
  if (!op.empty() && !close) throw UsageError("--operator names who closed the day: with --close");
  if (op.size() > 3) throw UsageError("--operator takes the operator's initials (3 letters)");
  const std::string counted_text = option_value(args, "--counted");
  const std::optional<int64_t> counted =
      counted_text.empty() ? std::nullopt : std::optional(typed_amount(counted_text, "--counted"));

  BusinessDate date;
  if (pos.size() == 2) {
    date = typed_business_date(pos[1], "the date");
  } else {
    std::unique_ptr<RecordFile> pgm = program_data_file(tool);
    const std::string in_force = read_business_date_fields(*pgm).business_date;
    const std::optional<BusinessDate> d = parse_business_date(in_force);
    if (!d)
      throw ToolError("the business date in force ('" + in_force +
                      "') is no date: name the day, or open one with 'tilldata day open'");
    date = *d;
  }
  require_file(tool, tool.path(std::string(kProgramDataFileName)));
  const bool closed_now = close && close_day(tool, mm_dd_yy(date), op, counted);
  const DayReport report = gather_day_report(tool, date, close, closed_now, counted);

  if (csv) {
    tool.out << day_report_csv(report);
  } else if (json) {
    tool.out << day_report_json(report);
  } else if (!port.empty()) {
    const std::string what = std::string(close ? "Z" : "X") + " report of " + report.business_date;
    const std::string went = print_to(tool, port, day_report_pcl(report), what);
    tool.out << what << " printed on " << went << "\n";
  } else {
    for (const std::string& l : day_report_lines(report)) tool.out << l << "\n";
  }
  return 0;
}

int run_day(Tool& tool, const Args& args) {
  const Args pos = positional(args, {"--float", "--counted", "--operator", "--print"});
  if (pos.empty()) throw UsageError("say open or report");
  if (pos[0] == "open") return run_open(tool, args);
  if (pos[0] == "report") return run_report(tool, args);
  throw UsageError("unknown day command '" + pos[0] + "'");
}

}  // namespace

BusinessDate typed_business_date(const std::string& text, std::string_view what) {
  if (std::optional<BusinessDate> d = parse_business_date(text)) return *d;
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    int y = 0;
    std::from_chars(text.data(), text.data() + 4, y);
    const std::string mm_dd_yy =
        text.substr(5, 2) + "-" + text.substr(8, 2) + "-" + text.substr(2, 2);
    if (std::optional<BusinessDate> d = parse_business_date(mm_dd_yy); d && d->year == y) return *d;
  }
  throw UsageError(std::string(what) + " is a date MM-DD-YY (12-22-26) or YYYY-MM-DD, not '" +
                   text + "'");
}

const Command kDayCommand{
    "day",
    "open a business day, and its X and Z reports",
    "usage: tilldata [--data DIR] day open [DATE] [--float AMOUNT] [--back]\n"
    "       tilldata [--data DIR] day report [DATE] [--close] [--counted AMOUNT]\n"
    "                [--operator INITIALS] [--print PORT] [--csv | --json]\n\n"
    "open sets the business date (DATE, or today by the clock) and the date written\n"
    "out in words (date_banner) together, under the program data record's lock, and\n"
    "says what it changed. A date before the business date in force is refused unless\n"
    "--back is given. --float keeps the day's opening float (the cash in the drawers at\n"
    "the start) in the day book DAYBOOK.DAT.\n\n"
    "report is the X report of the day (DATE, or the business date in force): its\n"
    "invoices and credit memos by tender (cash, check, each card type, on account,\n"
    "refunds), by station and by operator, with counts, totals, tax, discounts and the\n"
    "cash that should be in the drawer (the opening float, the cash sales and the cash\n"
    "refunds; the refunds are the credit memos and the sales of returned goods, a total\n"
    "below 0, each under its tender); --counted AMOUNT the cash counted, and the over or\n"
    "short; the day's void invoice numbers (VOIDS.LOG), under which nothing was posted.\n"
    "The files are held against one another (invoice report, history, the day's record,\n"
    "the tender file, the journal) and the report says whether they agree to the cent.\n"
    "--close makes it the Z report: the day is closed (when, by whom, --operator the\n"
    "operator's initials, the count), and what is posted on it afterwards shows in its\n"
    "reports as after the close. A second --close of the day shows the Z as it was closed.\n"
    "The report is shown as text, or --print PORT prints it as a page on a printer port\n"
    "(LPT1: ...), --csv and --json write it as data. DATE is MM-DD-YY or YYYY-MM-DD.\n"
    "Examples:\n"
    "  tilldata day open --float 150\n"
    "  tilldata day report\n"
    "  tilldata day report --close --counted 612.40 --operator JMD --print LPT1:\n",
    run_day,
};

}  // namespace till::tilldata
