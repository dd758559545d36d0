// The customer report program: its one context value, the answers of a report run, and
// the screens and documents of a run (menu, options, scan, report lines, letters, labels,
// individual labels, charts, printer set-up). Documents are built by functions that only
// write bytes to a print stream; only the printer channels send them anywhere.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "basic/print_stream.h"
#include "foundation/config.h"
#include "foundation/customer.h"
#include "foundation/error_trap.h"
#include "foundation/input.h"
#include "foundation/printer_channel.h"
#include "foundation/screen.h"
#include "foundation/shared_state.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/programs.h"
#include "platform/record_file.h"

namespace till::reports {

// ---------------------------------------------------------------------------------------
// File numbers, as the retry line and the error screen name them.
namespace file_no {
constexpr int program_data = 1;  // #PGM.DAT at start-up (the file label is the customer's)
constexpr int customer = 1;      // I-CUST.DAT
constexpr int label_device = 2;  // the label printer
constexpr int index = 3;         // A-CUST.DAT or Z-CUST.DAT
constexpr int letter = 6;        // the letter file named by the caller identifier
constexpr int program_data_rewrite = 10;  // #PGM.DAT opened again for the letterhead switch
}  // namespace file_no

// The error locations of every step are listed in reports/locations.h.

// ---------------------------------------------------------------------------------------
// The answers of one menu pass.

enum class Layout { abbreviated, complete, deleted };
enum class Period { none, this_year, last_year, both };
enum class ScanOrder { numeric, alphabetic, zip };

struct ReportOptions {
  bool labels = false;
  bool to_printer = false;
  bool letter_mode = false;
  Layout layout = Layout::abbreviated;
  std::string state;       // empty or 2 characters
  std::string zip_prefix;  // zip order only
  char price_level = ' ';  // blank: all levels
  std::string minimum_text;
  double minimum_sales = 0;
  Period activity_period = Period::none;
  ScanOrder order = ScanOrder::numeric;
  std::string alpha_from;
  std::string alpha_to = "ZZZZZ";
  bool credit_check = false;
  std::optional<std::string> sales_code;
  bool phone_email = false;
  int first_number = kFirstCustomerNumber;
  int last_number = kFirstCustomerNumber;
  int scan_first = 0;
  int scan_last = 0;
  // The last customer record of the file (next_record - 1): no order reads past it.
  int last_record = 1;
  // Alphabetic order after a name look-up: the index entry of the customer found, where
  // the run starts (the starting number then filters nothing); 0 otherwise.
  int start_entry = 0;
  std::string filter_code;
  std::string last_sale_year;
  bool email_only = false;
  int label_gap = 0;
  int label_column = 1;
  bool bill_to_labels = true;
  int spaces_down = 1;
};

// The answers at the start of a menu pass. Every answer starts afresh, so that nothing
// a skipped question left from an earlier pass filters this one; only the label
// geometry carries over, as the default of the next label run. The customer-number
// range starts as "all customers" (1001 up to the end of the file).
ReportOptions fresh_options(const ReportOptions& previous, bool letter_mode, int next_record);

// ---------------------------------------------------------------------------------------
// Selection of customers.

// The texts the report lines and letters show for one customer.
struct DisplayTexts {
  std::string state;      // characters 1-2 of state_zip
  std::string zip;        // characters 3-13 of state_zip
  std::string contact;    // contact_name, or " " when empty
  std::string address;    // street_address, or " " when empty
  std::string phone;      // "(AAA) EEE-NNNN..."
  std::string fax;
  std::string start;      // "MM/YY", "00/00" when empty
  std::string last_sale;  // "MM/DD/YY", blanks and slashes when empty
};
DisplayTexts display_texts(const CustomerRecord& c);
// The same into `t`, reusing its storage (the scan fills one per customer).
void fill_display_texts(const CustomerRecord& c, DisplayTexts& t);
// Only the texts the abbreviated lines show: state, zip, contact and address, and with
// `phone_email` the phone and last sale too; the others are not touched.
void fill_abbreviated_texts(const CustomerRecord& c, DisplayTexts& t, bool phone_email);

// The fields a run of an abbreviated or deleted layout decodes for each customer: those
// its lines show (with the abbreviated texts) and those the selection tests of these
// options look at.
CustomerFieldSet abbreviated_report_fields(const ReportOptions& o);

// The tests of one customer against the options, in their order (name range, filter
// code, last-sale year, state, no activity, minimum, sales code, e-mail, credit, level,
// deleted names in index order, zip prefix). The customer-number range is the scan's.
bool passes_selection(const ReportOptions& o, const CustomerRecord& c);

// The customer-number range of the options, within the customers on file (records 2 to
// `last_record`). In number order the scan runs over these records; in alphabetic and
// zip order the whole index is read and the range filters the customers by number, so
// that a starting number typed there narrows the run instead of cutting the index short.
bool in_number_range(const ReportOptions& o, int record);

// The city of an address: up to and including the first blank of its first double blank,
// the whole field when it has none.
std::string city_part(std::string_view city);

// ---------------------------------------------------------------------------------------
// Report lines and headings.

inline constexpr std::string_view kCompressedPitch = "\x1b(s17.5H";
inline constexpr std::string_view kNormalPitch = "\x1b(s10H";
inline constexpr std::string_view kLargePitch = "\x1b(s8.5H";
// Normal pitch, a line feed and a form feed, nothing after them.
std::string page_end();

// Column headings.
std::string screen_address_heading();
std::string screen_phone_heading();
std::string plain_heading();
std::string phone_heading();
std::string year_to_date_heading();
std::string last_year_heading();

// The customer number a report prints for record r.
int printed_customer_number(const CustomerFileHeader& h, int record);

// Screen lines (at most 80 characters).
std::string screen_line_a(int number, const CustomerRecord& c, const DisplayTexts& t);
std::string screen_line_b(int number, const CustomerRecord& c, const DisplayTexts& t);
std::string screen_line_c(int number, const CustomerRecord& c, const DisplayTexts& t);

// Printer lines without their line end; those that start with the compressed pitch
// carry it in front.
std::string plain_line(int number, const CustomerRecord& c, const DisplayTexts& t);
std::string amount_line(int number, const CustomerRecord& c, const DisplayTexts& t, Period p);
std::string phone_email_line(int number, const CustomerRecord& c, const DisplayTexts& t);
std::string ship_to_line(const CustomerRecord& c);
std::string money_line(const CustomerRecord& c, const DisplayTexts& t);
std::string terms_line(const CustomerRecord& c, const DisplayTexts& t);

// The column heading a printed run uses; nullopt for none (a negative minimum).
std::optional<std::string> run_column_heading(const ReportOptions& o);

// " (Alpha-Sort)", " (Zip-Sort)" or " (Numerically)".
std::string sort_text(ScanOrder order);
// What the page heading says about the selection; built anew for every heading.
std::string selection_text(const ReportOptions& o);

struct PageHeadingTexts {
  std::string heading_text;  // the customer file header's, as stored
  std::string company_name;  // cut at its full stop
  std::string date_banner;
  std::string clock_text;    // "9:30am "
};
// The four heading lines: the compressed pitch and 135 "=", the header text with the
// company name centred in large print, the title line with the selection, time and date,
// and 135 "=" again.
void print_page_heading(PrintStream& out, const PageHeadingTexts& texts, const ReportOptions& o);
// An empty line, "Pg -" and the page number at column 63, and the page end.
void print_page_number(PrintStream& out, int page);

// ---------------------------------------------------------------------------------------
// Printer set-up.

// The PCL set-up of reports and letters: reset, Roman-8, letter paper, no perforation
// skip, Letter Gothic, bold, 17.5 pitch, margins.
void print_printer_setup(PrintStream& out);
// ESC "&l" digit "X" for 2-9 copies; empty for any other answer.
std::string copies_command(char answer);

// ---------------------------------------------------------------------------------------
// Labels (EPL2).

struct LabelSettings {
  bool bill_to_labels = true;
  bool label_customer_number = false;
  int label_gap = 0;
  int label_column = 1;
};
// The seven set-up lines every label starts with.
void print_label_setup(PrintStream& out);
// One mailing label of a label run; label_count rises for ship-to labels that carry the
// customer number (the feed at the end of the run counts on them).
void print_label(PrintStream& out, const LabelSettings& s, const CustomerRecord& c, int record,
                 int& label_count);
// The city line of a mailing label: the city, the state and the zip.
std::string label_city_line(std::string_view city, std::string_view state_zip);

// The city line of an individual label: the state-and-zip text loses its leading
// blanks, so a blank state leaves only the zip after the city.
std::string individual_city_line(std::string_view city, std::string_view state_zip);
// `quantity` identical labels of one customer, after one set-up block.
void print_individual_labels(PrintStream& out, const CustomerRecord& c, int record, bool ship_to,
                             int quantity, bool label_customer_number);

// ---------------------------------------------------------------------------------------
// Letters and envelopes (PCL).

struct LetterTexts {
  std::string company_name;  // cut at its full stop
  std::string alternate_company_name;
  std::string company_street, company_city, company_state_zip;  // cut
  std::string company_phone, company_fax;
  std::string date_banner;
  std::string letter_name;  // the caller identifier, printed small at the foot
  std::vector<std::string> body;  // the 20 lines of the letter file, 75 characters each
};
LetterTexts letter_texts(const ProgramConfig& config, std::string letter_name,
                         std::vector<std::string> body);
// The first name of the contact: up to its first blank, at least its first character.
std::string first_name(std::string_view contact);
void print_letter(PrintStream& out, const LetterTexts& t, const CustomerRecord& c, int spaces_down);
void print_envelope(PrintStream& out, const CustomerRecord& c);
// The city line of a letter or envelope address.
std::string letter_city_line(const CustomerRecord& c);

// ---------------------------------------------------------------------------------------
// Reference charts.

struct ChartEntry {
  std::string_view abbreviation;
  std::string_view text;
  int row, col;
};
std::span<const ChartEntry> state_chart();
std::span<const ChartEntry> province_chart();
// One line of the country chart after its code and two blanks: name, express, west,
// east and surcharge texts in their widths ("1" as the surcharge reads "Possible
// Surcharge").
std::string country_fields(const std::array<std::string, 6>& items);

// ---------------------------------------------------------------------------------------
// The run of one report, label or letter job.
struct RunState {
  int line_count = 0;
  int page = 1;
  int screen_count = 0;
  int customer_count = 0;
  bool output = false;
  std::optional<std::string> column_heading;
  bool break_pending = false;  // index order: a full page, closed before the next customer
  int label_count = 0;
  // The lines of one customer, built in place: kept across customers so that a long
  // run does not allocate for each line.
  std::string screen_text, printer_text;
};

// The program's one context value.
struct RosterContext {
  RosterContext(Console& console, FileSystem& fs, Clock& clock, Printers& printers,
                std::string data_dir, SharedState state, std::string state_path);
  RosterContext(const RosterContext&) = delete;
  RosterContext& operator=(const RosterContext&) = delete;

  Screen screen;
  Input input;
  SharedState state;
  ErrorTrap trap;
  ProgramConfig config;
  FileSystem& fs;
  Clock& clock;
  Printers& printers;
  std::string data_dir;
  std::string state_path;

  DataSetFiles data_set;
  std::optional<CustomerFile> customers;  // file 1
  CustomerFileHeader header;
  std::unique_ptr<RecordFile> index;  // file 3
  ScanOrder index_order = ScanOrder::numeric;
  int next_index_record = 2;
  // The printer channels. Print statements build a job; the flow ends it where the
  // printout is done ("Printing Complete!", the end of a label run ...).
  PrinterChannel printer;       // LPT1, reports and letters
  PrinterChannel label_device;  // file 2
  std::unique_ptr<RecordFile> letter_file;  // file 6
  std::string letter_name;  // the caller identifier in letter mode

  ReportOptions options;
  RunState run;

  void step(int file, std::string tag) { trap.record_file_step(file, std::move(tag)); }
  // A data file's path; a name with "/", ".." or a control character: BasicError 64.
  std::string data_path(std::string_view name) const;
  // Every file and device closed (a print job still being built is delivered once,
  // failures logged); a file with a RecordLock still out on it stays open. Only main
  // calls it, after the flow has unwound.
  void close_files() noexcept;
  PrinterSeams printer_seams();
};

// ---------------------------------------------------------------------------------------
// The flows. None of them returns to main: leaving throws ChainTo.

// Start-up after the context is built: configuration, customer file, the branch on the
// caller identifier, and the report menu.
[[noreturn]] void run_roster(RosterContext& ctx);
// The report program's exit: files closed, "DUM", the printer reset, PATRONS.
[[noreturn]] void leave_roster(RosterContext& ctx);
// The leave routine the error trap calls.
void leave_after_trap(RosterContext& ctx, LeaveWay way);

// Menu (menu.cpp).
void draw_menu(RosterContext& ctx);
// Rows 17 and 18 of the menu (the customer-number prompts), drawn again by the dialog.
void draw_customer_range_prompts(RosterContext& ctx);
[[noreturn]] void report_menu(RosterContext& ctx);

// Options dialog (options.cpp).
enum class DialogEnd { run, restart, individual_labels };
DialogEnd options_dialog(RosterContext& ctx);

// Letters (letters.cpp): the letter questions of a menu pass; Esc leaves the program.
void letter_start(RosterContext& ctx);
void letter_for_customer(RosterContext& ctx, const CustomerRecord& c);
void letter_run_end(RosterContext& ctx);

// Printer set-up (printer_setup.cpp).
void printer_setup_and_copies(RosterContext& ctx);
// False: Esc, the menu pass starts again.
bool label_readiness(RosterContext& ctx);

// Selection and scan (selection.cpp).
void open_index(RosterContext& ctx, ScanOrder order);
void close_index(RosterContext& ctx);
// The name look-up: the customer shown last (its record, and its entry of the
// alphabetic index), nullopt when none was shown.
struct LookedUp {
  int record = 0;
  int entry = 0;
};
std::optional<LookedUp> name_lookup(RosterContext& ctx, std::string letters);
void customer_display(RosterContext& ctx, const CustomerRecord& c, int record);
// Run start, the scan with its output, and the run end.
void run_report(RosterContext& ctx);

// Report output (report_lines.cpp).
void report_run_start(RosterContext& ctx);
// False when the customer was not shown (a letter, or not deleted in the deleted layout),
// so that it does not count towards the screen pause.
bool report_line(RosterContext& ctx, const CustomerRecord& c, const DisplayTexts& t, int record);
void complete_block(RosterContext& ctx, const CustomerRecord& c, const DisplayTexts& t,
                    int record);
// True when it waited for a key.
bool screen_pause(RosterContext& ctx);
// The run's jobs end: what it built for the printer and for the label device goes out,
// each as one job, under the trap.
void end_run_jobs(RosterContext& ctx);
void report_run_end(RosterContext& ctx);
void report_aborted(RosterContext& ctx);
void completion_message(RosterContext& ctx);

// Labels (labels.cpp).
void label_for_customer(RosterContext& ctx, const CustomerRecord& c, int record);
void open_label_device(RosterContext& ctx);
void label_feed(RosterContext& ctx);

// Individual labels (individual_labels.cpp); returns when Esc is pressed at its prompt.
void individual_labels(RosterContext& ctx);

// Charts (charts.cpp); both end by leaving the program.
[[noreturn]] void reference_charts(RosterContext& ctx);
[[noreturn]] void area_code_lookup(RosterContext& ctx);

// Small screen helpers shared by the screens.
// Prints a line of at most 80 characters and goes to the next row (a line of exactly 80
// characters already ends there).
void print_screen_line(Screen& screen, std::string_view text);
// Prints a default answer and puts the cursor back on its first character.
void show_default(Screen& screen, int row, int col, std::string_view text);
// Clears a row from a column (colour unchanged).
void clear_row(Screen& screen, int row, int col = 1);
// Clears from a row to the end of the screen.
void clear_from(Screen& screen, int row, int col = 1);

}  // namespace till::reports
