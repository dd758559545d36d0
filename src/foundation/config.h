// The program data file #PGM.DAT: the suite's configuration store of 128-byte records,
// read once at start-up into ProgramConfig, with the few repairs written back, and the
// single-field writes the station makes later (card activity, next order number).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/input.h"
#include "foundation/program.h"
#include "foundation/screen.h"
#include "platform/record_file.h"

namespace till {

inline constexpr std::string_view kProgramDataFileName = "#PGM.DAT";
inline constexpr int kProgramDataRecordLength = 128;

// The notice shown when the order number wraps past 99998.
inline constexpr std::string_view kOrderNumberResetNotice =
    "Notice! Your Beginning Order Number Is Being Reset to 1 ";
inline constexpr float kHighestOrderNumber = 99998.0f;

// Thrown instead of creating a file of the data set that a program must not make on its
// own: the message says which file and what to do. The programs end with status 2.
class MissingDataFile : public std::runtime_error {
 public:
  MissingDataFile(const std::string& message, const std::string& path)
      : std::runtime_error(message), path_(path) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The data folder as a message names it: "/srv/till/data (TILL_DATA)", or "the working
// folder (TILL_DATA is not set)" for ".".
std::string data_folder_text(const std::string& data_dir);

// Thrown instead of creating an empty #PGM.DAT: an empty file would only fail later
// with a less helpful error, and a station must not invent the configuration. The
// message says first how to point TILL_DATA at the shop's data folder (a mistyped one is
// the likelier mistake), then how to make a new data set.
class MissingProgramData : public MissingDataFile {
 public:
  MissingProgramData(const std::string& data_dir, const std::string& path, bool folder_exists);
};

struct ProgramConfig {
  // Record 1.
  std::string business_date;  // 8 characters, MM-DD-YY as stored
  std::string date_banner;    // 18 characters as stored

  // Record 2. company_name is already cut at its full stop (station: "UTIONS" appended
  // to a name ending in "SOL"). The station keeps street and state/zip whole; the report
  // program cuts them at the first double blank. The city is cut in both.
  std::string company_name;
  std::string company_street;
  std::string company_fax;  // 15 as stored
  std::string company_city;
  std::string company_state_zip;
  std::string company_phone;  // 15 as stored

  // Record 3.
  float inventory_table_size = 0;
  int supersede_table_size = 0;

  // Record 4.
  std::string alternate_company_name;  // 30 as stored
  int letterhead_switch = 1;           // start line of letters: 1 or 7 (0 repaired to 1)

  // Record 8.
  bool allow_negative_stock = false;
  bool print_company_heading = false;
  int invoice_form_style = 0;
  bool period_tracking = false;  // "M"
  bool require_login = false;
  bool print_time_on_invoice = false;
  bool record_card_sales = false;
  bool cash_sales_only = false;
  bool card_authorization = false;  // the one character is "Y"
  int card_reader_mode = 0;

  // Record 14.
  bool label_customer_number = false;
  int default_label_type = 1;  // 1-4; a stored 0 counts as 1
  int top_offset = 0;          // decipoints: the stored digit times 10

  // Record 15: "" when the stored character is "1" or less (blank included).
  std::string drawer_suffix;

  // Record 16. After a start that took an order number (OrderCounter::take),
  // next_order_number is the number taken and the record holds the one after it.
  int current_period = 0;
  float next_order_number = 0;
  float highest_order_number = 0;

  // Record 22.
  bool post_to_journal = false;

  // Records 28 and 29.
  int tone_frequency = 0;
  int primary_colour = 0;
  int secondary_colour = 0;
  int background_colour = 0;

  // Record 30. printer_ports are the names at offsets 0, 5, 10 and 15 (read by the
  // report program only); label_printer is printer_ports[3]; invoice_printer is the
  // name at offset 25 (station). invoice_copies is the digit at byte 40.
  std::array<std::string, 4> printer_ports;
  std::string label_printer;
  std::string invoice_printer;
  int invoice_copies = 0;

  // Record 31.
  bool print_privacy_line = false;

  // Record 34 (64 characters each, as stored) and record 38 (60 characters).
  std::string invoice_message_1;
  std::string invoice_message_2;
  std::string heading_line;

  // Records 75-78: the first text of each without trailing characters below "!", the
  // second (48 characters) as stored.
  std::string footer_1a, footer_1b;
  std::string footer_2a, footer_2b;
  std::string footer_3a, footer_3b;
  std::string footer_4a, footer_4b;

  // Printer strings of the station (fixed; each is ESC and the text).
  std::string pitch_7, pitch_5, pitch_10_5, pitch_12_5, pitch_17, italic_on, italic_off;

  // Print formats of the station (fixed pictures).
  std::string amount_format;
  std::string plain_amount_format;
  std::string subtotal_format;
  std::string labor_format;
  std::string sales_tax_format;
  std::string shipping_format;
  std::string discount_format;
  std::string total_format;
  std::string two_amounts_format;
  std::string invoice_line_format;
  std::string hours_line_format;
  std::string amount_line_format;
  std::string comment_line_format;

  // The colours and tone for Screen::set_colour_settings.
  ColourSettings colour_settings() const;
};

// A picture text field of width w: a backslash, w - 2 blanks and a backslash.
std::string text_field_picture(int width);

// Fills the fixed printer strings and print formats of the station.
void set_station_print_strings(ProgramConfig& config);

// The program data file's pieces of derivation, usable alone.
// The leading number of a digit text, rounded to an integer (no digits: 0).
int digit_text_value(std::string_view text);
// An address field up to and including the first blank of its first double blank;
// whole when it has none.
std::string cut_at_double_blank(std::string_view field);
// The company name before the first full stop of `field` (the station passes all 30
// characters, the report program the first 29). No full stop: BasicError 5.
std::string company_name_from_field(std::string_view field, ProgramKind kind);

// Where each named field of the file is stored, for tools that read or change one
// field alone (the start-up derivations above are applied by the loader, not here).
enum class StoredAs {
  text,        // blank-padded text
  digit_text,  // a number as characters
  switch_y,    // "Y" is on
  switch_m,    // "M" is on
  int16,       // 2-byte little-endian integer
  single,      // 4-byte MBF single
};
struct ProgramDataField {
  const char* name;
  int record;
  int offset;
  int width;
  StoredAs stored_as;
};
std::span<const ProgramDataField> program_data_fields();
// nullptr when there is no field of that name.
const ProgramDataField* find_program_data_field(std::string_view name);

// Runs the step of one record (read, derive, write back). The programs pass their error
// trap here, so that a failing record is retried or skipped as their table says; the
// record number tells which part of the file the step belongs to. Empty: each step runs
// as it is and an error goes to the caller.
using ConfigStepRunner = std::function<void(int record, const std::function<void()>& step)>;

// What the station's start does with the order counter of record 16. Either way the
// record is read, repaired and written back under its lock, so that two stations
// starting at once never write over each other's step of the counter.
enum class OrderCounter {
  look,  // reads the next order number (and repairs the record)
  take,  // takes the next order number as this station's own and moves the counter
         // past it in the same step: no other station can be given that number
};

struct ProgramDataLoad {
  ProgramConfig config;
  // The station keeps the file open (its file 1) for the writes of records 12 and 16;
  // null for the report program, which closes it.
  std::unique_ptr<RecordFile> file;
};

// MissingProgramData when data_dir holds no #PGM.DAT: for a start that would otherwise
// open (and so create) other files of the data set before its configuration.
void require_program_data(FileSystem& fs, const std::string& data_dir);

// Opens data_dir/#PGM.DAT, reads the records of the program's start-up in their
// order, derives the values and performs the write-backs: record 16 when the highest
// order number is below the next one or the next one is above 99998 (the latter with
// the bell and the notice at 20,14 and one echoed key on `screen`, once the record's
// lock is let go), and when the station takes its order number (`counter`, above: the
// counter and the highest number move on to the number after it); record 30 when a
// checked port name begins below "C" ("LPT1:" written, once per repaired name); and,
// for the report program, record 4 when the letterhead switch reads 0 ("1" written).
// A missing file: MissingProgramData (nothing is created). A company name without a
// full stop: BasicError 5. File errors: BasicError from the record file; record 16 held
// by another open file: 70, with nothing of it changed (the step can be run again).
ProgramDataLoad load_program_config(ProgramKind kind, FileSystem& fs, const std::string& data_dir,
                                    Screen& screen, Input& input,
                                    const ConfigStepRunner& run_step = {},
                                    OrderCounter counter = OrderCounter::look);

// The same over an already open file (tests, tools). Returns the configuration.
ProgramConfig read_program_config(ProgramKind kind, RecordFile& file, Screen& screen, Input& input,
                                  const ConfigStepRunner& run_step = {},
                                  OrderCounter counter = OrderCounter::look);

// Station: "Y" at byte 68 of record 12 (no lock; every writer writes the same).
void write_card_activity(RecordFile& file);
// Report program: the letterhead digit (1 or 7) at byte 38 of record 4.
void store_letterhead_switch(RecordFile& file, int digit);

}  // namespace till
