// mainhub: the suite's main menu, as far as this installation has programs: the station,
// the customer reports, the charts, a form letter, printing an invoice again, and
// quitting. It shows the business date, and offers to open today's when the date in
// force is behind the calendar.
#include <optional>

#include "foundation/business_day.h"
#include "foundation/printer_channel.h"
#include "platform/user.h"
#include "records/day_files.h"
#include "records/invoice_copies.h"
#include "station/invoice_print.h"
#include "tools/standin.h"

using namespace till;

namespace {

struct Choice {
  char key;
  const char* text;
  const char* program;
  const char* caller;
};

constexpr Choice kChoices[] = {
    {'1', "Point-of-sale station", "TILLMAIN", "NONE"},
    {'2', "Customer reports and labels", "ROSTER", "NONE"},
    {'3', "State, province and country charts", "ROSTER", "STATE"},
    {'4', "Area codes", "ROSTER", "553"},
    {'5', "Form letters (letter file LETTER01)", "ROSTER", "LETTER01"},
};

// Where the menu's lines stand inside the frame.
constexpr int kDateRow = 4, kQuestionRow = 20, kMessageRow = 21, kStationRow = 22;

void clear_row(Screen& s, int row) {
  standin::say(s, row, standin::blanks(72));
}

// The program data file; none when the data folder has none (it is never made here).
std::unique_ptr<RecordFile> program_data(standin::Context& c) {
  const std::string path = path_in(c.data_dir, std::string(kProgramDataFileName));
  if (!c.fs.exists(path)) return nullptr;
  return c.fs.open_records(path, kProgramDataRecordLength);
}

// The business date line: the date in force, or the warning that it is behind the
// calendar. True when it is behind (or no date at all).
bool show_business_date(standin::Context& c) {
  Screen& s = c.screen;
  const std::unique_ptr<RecordFile> pgm = program_data(c);
  if (!pgm) return false;
  const std::string stored = read_business_date_fields(*pgm).business_date;
  const BusinessDate today = calendar_date(c.clock);
  const std::optional<BusinessDate> date = parse_business_date(stored);
  clear_row(s, kDateRow);
  if (!date || *date < today) {
    standin::say(
        s, kDateRow,
        "Warning! The Business Date Is " + stored + ", the Calendar Says " + mm_dd_yy(today) + ".",
        12);
    return true;
  }
  standin::say(s, kDateRow, "Business Date " + stored + ", " + date_banner_text(*date), 11);
  return false;
}

// "Open the day of today?": Y opens it as `tilldata day open` would; N (the default)
// leaves the date as it is.
void offer_to_open_today(standin::Context& c) {
  Screen& s = c.screen;
  const BusinessDate today = calendar_date(c.clock);
  for (;;) {
    clear_row(s, kQuestionRow);
    standin::say(s, kQuestionRow, "Open Today's Business Day, " + mm_dd_yy(today) + "? ", 14);
    const char answer = c.input.yes_no('N', 14);
    if (answer == 'N' || answer == 0) break;
    if (answer != 'Y') continue;
    try {
      open_business_day(c.fs, c.data_dir, today, std::nullopt, false, c.clock.now(),
                        system_user_name());
      standin::say(s, kMessageRow, "The Business Date Is Now " + mm_dd_yy(today) + ".", 10);
    } catch (const std::exception& e) {
      // Another program in the middle of record 1, or a date ahead of today's in force.
      standin::say(s, kMessageRow, std::string("Not Opened: ") + e.what(), 12);
    }
    break;
  }
  clear_row(s, kQuestionRow);
  show_business_date(c);
}

std::string cannot_reprint(const CopyLookup& found, int number) {
  const std::string n = std::to_string(number);
  switch (found.missing) {
    case CopyLookup::Missing::not_posted:
      return "Invoice " + n + " Was Never Posted: Its Printout Was Given Up.";
    case CopyLookup::Missing::no_copy:
      return "No Copy of Invoice " + n + " Is Kept: It Cannot Be Printed Again.";
    default:
      break;
  }
  return "There Is No Invoice " + n + " on File.";
}

// "Reprint an invoice": the number, then the station's copy of its job to the invoice
// printer, through the printer channel (its printer line when the printer fails).
void reprint_an_invoice(standin::Context& c) {
  Screen& s = c.screen;
  clear_row(s, kMessageRow);
  clear_row(s, kQuestionRow);
  standin::say(s, kQuestionRow, "Invoice Number to Print Again: ", 14);
  c.input.line(CharClass::digits, 5);
  clear_row(s, kQuestionRow);
  const int number = std::atoi(c.input.entry_text.c_str());
  if (c.input.last_key != keycode::kEnter || number < 1) return;
  const CopyLookup found = find_posted_copy(c.fs, c.data_dir, number);
  if (!found.copy) {
    standin::say(s, kMessageRow, cannot_reprint(found, number), 12);
    return;
  }
  ProgramConfig config;
  const std::unique_ptr<RecordFile> pgm = program_data(c);
  config.invoice_printer = pgm ? stored_invoice_printer(*pgm) : std::string("LPT1:");
  const PrinterSeams seams{c.printers, c.trap, s,
                           c.clock,    c.fs,   path_in(c.data_dir, std::string(kPrinterLogName)),
                           c.state};
  PrinterChannel channel(seams);
  channel.set_port(station::invoice_device_name(config));
  const std::string what =
      std::string(found.copy->credit_memo ? "Credit Memo " : "Invoice ") + std::to_string(number);
  channel.send_job(found.copy->job, 1, "reprint of " + what);
  standin::say(s, kMessageRow,
               what + " of " + found.copy->business_date + " Printed Again on " +
                   config.invoice_printer + ".",
               10);
}

void main_hub(standin::Context& c) {
  Screen& s = c.screen;
  standin::draw_frame(s, "MAIN MENU");
  int row = 6;
  for (const Choice& ch : kChoices) {
    standin::say(s, row, std::string(1, ch.key) + "  " + ch.text);
    row += 2;
  }
  standin::say(s, row, "R  Reprint an invoice");
  standin::say(s, row + 2, "Q  Quit");
  // The station names its order file by this identifier. The station's own number
  // (TILL_STATION) holds whatever a program before left there; without it a suite
  // started afresh works as station 1.
  if (!c.station.empty()) c.state.station_id = c.station;
  if (c.state.station_id.empty()) c.state.station_id = "1";
  standin::say(s, kStationRow, "Station " + c.state.station_id, 7);
  if (show_business_date(c)) offer_to_open_today(c);
  for (;;) {
    standin::say(s, kQuestionRow, "Your choice: ", 14);
    c.input.read_key();
    const int key = c.input.last_key;
    if (key == 'Q' || key == 'q' || key == keycode::kEsc) return;
    if (key == 'R' || key == 'r') {
      reprint_an_invoice(c);
      continue;
    }
    for (const Choice& ch : kChoices) {
      if (key == ch.key) {
        c.state.caller_id = ch.caller;
        throw ChainTo{ch.program};
      }
    }
    s.error_tone();
  }
}

}  // namespace

constexpr std::string_view kAbout =
    "Stands in for the suite's main menu: 1 starts the station, 2 to 5 the customer\n"
    "reports, the charts, the area codes and a form letter, R prints a posted invoice\n"
    "again from its station's copy, Q quits the suite. It shows the business date, and\n"
    "offers to open today's when the date in force is behind the calendar.\n";

int main(int argc, char** argv) {
  return standin::run(argc, argv, ProgramKind::Station, {"mainhub", kAbout, "tillmain(1)"},
                      main_hub);
}
