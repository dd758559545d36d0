#include "foundation/config.h"

#include <cmath>
#include <vector>

#include "basic/fields.h"
#include "basic/numtext.h"
#include "platform/error.h"

namespace till {

namespace {

// Five characters, the full width of a port field.
constexpr std::string_view kRepairedPort = "LPT1:";

using Record = std::array<uint8_t, kProgramDataRecordLength>;

// Returns a copy of the record: a caller may change its bytes freely, and the file stays as it is
// until file.write is called.
Record read_record(RecordFile& file, int n) {
  Record rec{};
  file.read(n, rec);
  return rec;
}

// The records a program's start reads, read in one request (on a file server each read
// is a round trip to the server): records 1 to `last` as they stood then. A record
// written back goes to the file and into the copy.
class Records {
 public:
  explicit Records(RecordFile& file) : file_(file) {}

  void load(int last) {
    bytes_.assign(size_t(last) * kProgramDataRecordLength, 0);
    file_.read_range(1, last, bytes_);
  }
  Record get(int n) const {
    Record rec{};
    const size_t at = size_t(n - 1) * kProgramDataRecordLength;
    if (at + rec.size() <= bytes_.size())
      std::copy(bytes_.begin() + long(at), bytes_.begin() + long(at + rec.size()), rec.begin());
    return rec;
  }
  void put(int n, const Record& rec) {
    file_.write(n, rec);
    keep(n, rec);
  }
  void keep(int n, const Record& rec) {
    const size_t at = size_t(n - 1) * kProgramDataRecordLength;
    if (at + rec.size() <= bytes_.size()) std::copy(rec.begin(), rec.end(), bytes_.begin() + long(at));
  }
  RecordFile& file() { return file_; }

 private:
  RecordFile& file_;
  std::vector<uint8_t> bytes_;
};

// The last record each program's start reads.
constexpr int kStationLastRecord = 78;
constexpr int kRosterLastRecord = 30;

// An exact comparison: a lower-case "y", a blank or a zero byte reads as off.
bool switch_on(const Record& rec, size_t offset, char on = 'Y') {
  return static_cast<char>(rec[offset]) == on;
}

int digits_at(const Record& rec, size_t offset, size_t width) {
  return digit_text_value(get_text(rec, offset, width));
}

// Trailing characters below "!" go: the footers were typed with blanks and sometimes
// carry control characters left by the editor that wrote them.
std::string strip_below_bang(std::string text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) < '!') text.pop_back();
  return text;
}

void read_dates(ProgramConfig& c, Records& file) {
  const Record rec = file.get(1);
  c.business_date = get_text(rec, 0, 8);
  c.date_banner = get_text(rec, 13, 18);
}

void read_company(ProgramConfig& c, Records& file, ProgramKind kind) {
  const Record rec = file.get(2);
  // The report program only ever looked at 29 characters of the name field.
  const size_t name_width = kind == ProgramKind::Station ? 30 : 29;
  c.company_name = company_name_from_field(get_text(rec, 0, name_width), kind);
  const std::string street = get_text(rec, 30, 30);
  const std::string state_zip = get_text(rec, 99, 11);
  c.company_street = kind == ProgramKind::Station ? street : cut_at_double_blank(street);
  c.company_state_zip = kind == ProgramKind::Station ? state_zip : cut_at_double_blank(state_zip);
  c.company_fax = get_text(rec, 60, 15);
  c.company_city = cut_at_double_blank(get_text(rec, 80, 19));
  c.company_phone = get_text(rec, 110, 15);
}

void read_table_sizes(ProgramConfig& c, Records& file) {
  const Record rec = file.get(3);
  c.inventory_table_size = get_single(rec, 3);
  c.supersede_table_size = get_int16(rec, 7);
}

void read_alternate_name(ProgramConfig& c, Records& file, ProgramKind kind) {
  Record rec = file.get(4);
  c.alternate_company_name = get_text(rec, 0, 30);
  c.letterhead_switch = digits_at(rec, 38, 1);
  if (kind == ProgramKind::Roster && c.letterhead_switch == 0) {
    put_text(rec, 38, 1, "1");
    file.put(4, rec);
    c.letterhead_switch = 1;
  }
}

void read_options(ProgramConfig& c, Records& file) {
  const Record rec = file.get(8);
  c.allow_negative_stock = switch_on(rec, 0);
  c.print_company_heading = switch_on(rec, 9);
  c.invoice_form_style = digits_at(rec, 17, 1);
  c.period_tracking = switch_on(rec, 28, 'M');
  c.require_login = switch_on(rec, 29);
  c.print_time_on_invoice = switch_on(rec, 30);
  c.record_card_sales = switch_on(rec, 76);
  c.cash_sales_only = switch_on(rec, 106);
  c.card_authorization = switch_on(rec, 107);
  c.card_reader_mode = digits_at(rec, 116, 1);
}

void read_label_defaults(ProgramConfig& c, Records& file) {
  const Record rec = file.get(14);
  c.label_customer_number = switch_on(rec, 7);
  c.default_label_type = digits_at(rec, 13, 1);
  if (c.default_label_type == 0) c.default_label_type = 1;
  c.top_offset = digits_at(rec, 19, 1) * 10;
}

void read_drawer_suffix(ProgramConfig& c, Records& file) {
  const Record rec = file.get(15);
  // Compared as a character code, as text comparison goes: a byte from 128 up is above
  // "1" and names a drawer like any other character.
  const uint8_t ch = rec[17];
  c.drawer_suffix = ch <= '1' ? std::string() : std::string(1, static_cast<char>(ch));
}

// The order counter of record 16, read (again: the copy read with the others may be a
// moment old) and written under its lock: every station writes this record (its counter
// moves at each start). Nothing waits for a key while the lock is held: the notice of a
// reset (the return value) is shown after.
bool take_order_numbers(ProgramConfig& c, Records& file, OrderCounter counter) {
  bool reset = false;
  Record rec = file.get(16);
  bool changed = false;
  c.current_period = get_int16(rec, 0);
  c.next_order_number = get_single(rec, 11);
  c.highest_order_number = get_single(rec, 16);
  if (c.highest_order_number < c.next_order_number) {
    c.highest_order_number = c.next_order_number;
    put_single(rec, 16, c.highest_order_number);
    changed = true;
  }
  if (c.next_order_number > kHighestOrderNumber) {
    c.next_order_number = 1;
    c.highest_order_number = 1;
    put_single(rec, 11, 1);
    put_single(rec, 16, 1);
    changed = true;
    reset = true;
  }
  if (counter == OrderCounter::take) {
    const float after = c.next_order_number + 1;
    put_single(rec, 11, after);
    if (c.highest_order_number < after) {
      c.highest_order_number = after;
      put_single(rec, 16, after);
    }
    changed = true;
  }
  // Written before the notice, so that a station switched off at the notice does not
  // show it again at the next start.
  if (changed) file.put(16, rec);
  return reset;
}

void show_order_number_reset(Screen& screen, Input& input) {
  screen.print("\a");
  screen.at(20, 14, kOrderNumberResetNotice);
  input.read_key();
}

void read_journal_switch(ProgramConfig& c, Records& file) {
  const Record rec = file.get(22);
  c.post_to_journal = switch_on(rec, 4);
}

void read_tone(ProgramConfig& c, Records& file) {
  const Record rec = file.get(28);
  c.tone_frequency = digits_at(rec, 0, 3);
}

void read_colours(ProgramConfig& c, Records& file) {
  const Record rec = file.get(29);
  c.primary_colour = digits_at(rec, 0, 2);
  c.secondary_colour = digits_at(rec, 2, 2);
  c.background_colour = digits_at(rec, 4, 2);
}

// Checks one port name; a name that cannot be a device (blank, digit, punctuation) is
// repaired and the record written back at once, once for every repaired name.
std::string checked_port(Record& rec, Records& file, size_t offset) {
  std::string name = get_text(rec, offset, 5);
  if (static_cast<unsigned char>(name[0]) < 'C') {
    name = std::string(kRepairedPort);
    put_text(rec, offset, 5, name);
    file.put(30, rec);
  }
  return name;
}

void read_ports(ProgramConfig& c, Records& file, ProgramKind kind) {
  Record rec = file.get(30);
  for (size_t i = 0; i < 4; ++i) {
    c.printer_ports[i] =
        kind == ProgramKind::Roster ? checked_port(rec, file, i * 5) : get_text(rec, i * 5, 5);
  }
  c.label_printer = c.printer_ports[3];
  c.invoice_printer =
      kind == ProgramKind::Station ? checked_port(rec, file, 25) : get_text(rec, 25, 5);
  c.invoice_copies = digits_at(rec, 40, 1);
}

void read_privacy(ProgramConfig& c, Records& file) {
  const Record rec = file.get(31);
  c.print_privacy_line = switch_on(rec, 0);
}

void read_messages(ProgramConfig& c, Records& file) {
  const Record rec = file.get(34);
  c.invoice_message_1 = get_text(rec, 0, 64);
  c.invoice_message_2 = get_text(rec, 64, 64);
}

void read_heading_line(ProgramConfig& c, Records& file) {
  const Record rec = file.get(38);
  c.heading_line = get_text(rec, 0, 60);
}

void read_footer(Records& file, int n, std::string& a, std::string& b) {
  const Record rec = file.get(n);
  a = strip_below_bang(get_text(rec, 0, 48));
  b = get_text(rec, 50, 48);
}

// Runs a record's step through the program's runner, or directly.
struct Steps {
  // A reference, so a Steps must not outlive the runner it was made from. read_program_config uses
  // its own before it returns.
  const ConfigStepRunner& runner;
  void operator()(int record, const std::function<void()>& step) const {
    // An empty std::function tests as false; calling it would throw std::bad_function_call.
    if (runner) {
      runner(record, step);
    } else {
      step();
    }
  }
};

void read_station(ProgramConfig& c, Records& file, Screen& screen, Input& input,
                  const Steps& run, OrderCounter counter) {
  const ProgramKind kind = ProgramKind::Station;
  bool reset = false;
  run(1, [&] {
    // The whole read under the lock of record 16, which the station writes: one request
    // for the records and the counter both, and the lock let go before anything else.
    RecordLock lock(file.file(), 16);
    file.load(kStationLastRecord);
    reset = take_order_numbers(c, file, counter);
    lock.release();
    read_dates(c, file);
  });
  run(2, [&] { read_company(c, file, kind); });
  run(3, [&] { read_table_sizes(c, file); });
  run(4, [&] { read_alternate_name(c, file, kind); });
  run(5, [&] { file.get(5); });  // the stored pitch strings are replaced by fixed ones
  run(8, [&] { read_options(c, file); });
  run(14, [&] { read_label_defaults(c, file); });
  run(15, [&] { read_drawer_suffix(c, file); });
  run(16, [&] {
    if (reset) show_order_number_reset(screen, input);
  });
  run(22, [&] { read_journal_switch(c, file); });
  run(34, [&] { read_messages(c, file); });
  run(28, [&] { read_tone(c, file); });
  run(29, [&] { read_colours(c, file); });
  run(30, [&] { read_ports(c, file, kind); });
  run(31, [&] { read_privacy(c, file); });
  run(38, [&] { read_heading_line(c, file); });
  run(75, [&] { read_footer(file, 75, c.footer_1a, c.footer_1b); });
  run(76, [&] { read_footer(file, 76, c.footer_2a, c.footer_2b); });
  run(77, [&] { read_footer(file, 77, c.footer_3a, c.footer_3b); });
  run(78, [&] { read_footer(file, 78, c.footer_4a, c.footer_4b); });
  set_station_print_strings(c);
}

void read_roster(ProgramConfig& c, Records& file, const Steps& run) {
  const ProgramKind kind = ProgramKind::Roster;
  run(1, [&] {
    file.load(kRosterLastRecord);
    read_dates(c, file);
  });
  run(2, [&] { read_company(c, file, kind); });
  run(4, [&] { read_alternate_name(c, file, kind); });
  run(5, [&] { file.get(5); });  // the report program sets its own pitch strings
  run(14, [&] { read_label_defaults(c, file); });
  run(28, [&] { read_tone(c, file); });
  run(29, [&] { read_colours(c, file); });
  run(30, [&] { read_ports(c, file, kind); });
}

// Columns are name, record, byte offset, width and encoding. Offset plus width must stay within
// the 128 bytes; invoice_message_2 ends exactly there (64 + 64). These are the stored values
// before any derivation: company_name covers the full 30 bytes with the full stop, and top_offset
// is the digit before it is multiplied by 10. card_activity has no counterpart in ProgramConfig
// and is set by write_card_activity.
constexpr ProgramDataField kFields[] = {
    {"business_date", 1, 0, 8, StoredAs::text},
    {"date_banner", 1, 13, 18, StoredAs::text},
    {"company_name", 2, 0, 30, StoredAs::text},
    {"company_street", 2, 30, 30, StoredAs::text},
    {"company_fax", 2, 60, 15, StoredAs::text},
    {"company_city", 2, 80, 19, StoredAs::text},
    {"company_state_zip", 2, 99, 11, StoredAs::text},
    {"company_phone", 2, 110, 15, StoredAs::text},
    {"inventory_table_size", 3, 3, 4, StoredAs::single},
    {"supersede_table_size", 3, 7, 2, StoredAs::int16},
    {"alternate_company_name", 4, 0, 30, StoredAs::text},
    {"letterhead_switch", 4, 38, 1, StoredAs::digit_text},
    {"allow_negative_stock", 8, 0, 1, StoredAs::switch_y},
    {"print_company_heading", 8, 9, 1, StoredAs::switch_y},
    {"invoice_form_style", 8, 17, 1, StoredAs::digit_text},
    {"period_tracking", 8, 28, 1, StoredAs::switch_m},
    {"require_login", 8, 29, 1, StoredAs::switch_y},
    {"print_time_on_invoice", 8, 30, 1, StoredAs::switch_y},
    {"record_card_sales", 8, 76, 1, StoredAs::switch_y},
    {"cash_sales_only", 8, 106, 1, StoredAs::switch_y},
    {"card_authorization", 8, 107, 1, StoredAs::switch_y},
    {"card_reader_mode", 8, 116, 1, StoredAs::digit_text},
    {"card_activity", 12, 68, 1, StoredAs::switch_y},
    {"label_customer_number", 14, 7, 1, StoredAs::switch_y},
    {"default_label_type", 14, 13, 1, StoredAs::digit_text},
    {"top_offset", 14, 19, 1, StoredAs::digit_text},
    {"drawer_suffix", 15, 17, 1, StoredAs::text},
    {"current_period", 16, 0, 2, StoredAs::int16},
    {"next_order_number", 16, 11, 4, StoredAs::single},
    {"highest_order_number", 16, 16, 4, StoredAs::single},
    {"post_to_journal", 22, 4, 1, StoredAs::switch_y},
    {"tone_frequency", 28, 0, 3, StoredAs::digit_text},
    {"primary_colour", 29, 0, 2, StoredAs::digit_text},
    {"secondary_colour", 29, 2, 2, StoredAs::digit_text},
    {"background_colour", 29, 4, 2, StoredAs::digit_text},
    {"printer_port_1", 30, 0, 5, StoredAs::text},
    {"printer_port_2", 30, 5, 5, StoredAs::text},
    {"printer_port_3", 30, 10, 5, StoredAs::text},
    {"label_printer", 30, 15, 5, StoredAs::text},
    {"invoice_printer", 30, 25, 5, StoredAs::text},
    {"invoice_copies", 30, 40, 1, StoredAs::digit_text},
    {"print_privacy_line", 31, 0, 1, StoredAs::switch_y},
    {"invoice_message_1", 34, 0, 64, StoredAs::text},
    {"invoice_message_2", 34, 64, 64, StoredAs::text},
    {"heading_line", 38, 0, 60, StoredAs::text},
    {"footer_1a", 75, 0, 48, StoredAs::text},
    {"footer_1b", 75, 50, 48, StoredAs::text},
    {"footer_2a", 76, 0, 48, StoredAs::text},
    {"footer_2b", 76, 50, 48, StoredAs::text},
    {"footer_3a", 77, 0, 48, StoredAs::text},
    {"footer_3b", 77, 50, 48, StoredAs::text},
    {"footer_4a", 78, 0, 48, StoredAs::text},
    {"footer_4b", 78, 50, 48, StoredAs::text},
};

}  // namespace

namespace {

std::string missing_data_text(const std::string& data_dir, bool folder_exists) {
  const std::string point =
      "set TILL_DATA to the shop's data folder (TILL_DATA=/srv/till/data), or make a new "
      "data set with: tilldata init " +
      data_dir;
  if (!folder_exists)
    return "the data folder " + data_dir + " (TILL_DATA) does not exist: " + point;
  return "no data set in " + data_folder_text(data_dir) + ": it has no program data file " +
         std::string(kProgramDataFileName) + "; " + point;
}

}  // namespace

MissingProgramData::MissingProgramData(const std::string& data_dir, const std::string& path,
                                       bool folder_exists)
    : MissingDataFile(missing_data_text(data_dir, folder_exists), path) {}

std::string data_folder_text(const std::string& data_dir) {
  return data_dir == "." ? "the working folder (TILL_DATA is not set)" : data_dir + " (TILL_DATA)";
}

ColourSettings ProgramConfig::colour_settings() const {
  ColourSettings s;
  s.primary = primary_colour;
  s.secondary = secondary_colour;
  s.background = background_colour;
  s.tone_frequency = tone_frequency;
  return s;
}

// The width counts both backslashes, so 4 gives two blanks between them and 2 gives none. It must
// be at least 2: a smaller width makes the count negative, which the cast turns into a huge
// number.
std::string text_field_picture(int width) {
  return "\\" + std::string(static_cast<size_t>(width - 2), ' ') + "\\";
}

// Depends on nothing in the file and overwrites whatever the fields held, so calling it again
// gives the same result.
void set_station_print_strings(ProgramConfig& c) {
  // A std::string and not a char, so that + joins texts; a char added to a literal would move the
  // pointer instead.
  const std::string esc(1, '\x1b');
  c.pitch_7 = esc + "(s7H";
  c.pitch_5 = esc + "(s5H";
  c.pitch_10_5 = esc + "(s10.5H";
  c.pitch_12_5 = esc + "(s12.5H";
  c.pitch_17 = esc + "(s17.15H";
  c.italic_on = esc + "(s1S";
  c.italic_off = esc + "(s0S";

  c.amount_format = "#,###,###.##";
  c.plain_amount_format = "#######.##";
  c.subtotal_format = "SUB-Total:$$######.##";
  c.labor_format = "Labor:     $$#####.##";
  c.sales_tax_format = "Sales-Tax:  $$####.##";
  c.shipping_format = "Shipping:  $$#####.##";
  c.discount_format = "Discount:  $$#####.##";
  c.total_format = "TOTAL:   $$###,###.##";
  c.two_amounts_format = "$$######.##  $$######.##";
  // The line formats share one column grid. The first 35 characters come before the description,
  // and in the invoice, hours and amount lines the two amounts end at columns 119 and 136. Here
  // that is 6 + 29, then 16 + 1 + 26 + 1 + 23 + 1 + 4 + 1 = 73 for the texts, 11 for the first
  // amount, 6 blanks and 11 for the second. Changing one width shifts everything to its right, so
  // another part or the blanks must make up for it.
  c.invoice_line_format = "######" + std::string(29, ' ') + text_field_picture(16) + " " +
                          text_field_picture(26) + " " + text_field_picture(23) + " " +
                          text_field_picture(4) + " " + "####,###.##" + std::string(6, ' ') +
                          "####,###.##";
  // The opening text is 35 characters with its blanks, and the two text fields (17 + 58) fill 75,
  // as the single field of amount_line_format does.
  c.hours_line_format = "######.##   Hour(s)                " + text_field_picture(17) +
                        text_field_picture(58) + "######.##        ######.##";
  c.amount_line_format =
      std::string(35, ' ') + text_field_picture(75) + "##,###.##        ##,###.##";
  c.comment_line_format = std::string(35, ' ') + text_field_picture(76);
}

int digit_text_value(std::string_view text) {
  // Rounds before the range is tested, and halves go to the even neighbour in the default rounding
  // mode: "2.5" gives 2 and "3.5" gives 4. "32767.4" therefore still fits, while "32767.5" becomes
  // 32768 and overflows.
  const double v = std::nearbyint(val(text));
  // A digit text becomes a 16-bit integer: outside its range it is an overflow.
  if (v < -32768.0 || v > 32767.0) throw BasicError(err::kOverflow, "digit text out of range");
  return static_cast<int>(v);
}

std::string cut_at_double_blank(std::string_view field) {
  const size_t at = field.find("  ");
  if (at == std::string_view::npos) return std::string(field);
  // The + 1 keeps one blank at the end: "12 ELM ST   " becomes "12 ELM ST ". A field of blanks
  // becomes a single blank.
  return std::string(field.substr(0, at + 1));
}

// Takes the text before the first full stop, so "BLUE SOL.   " gives "BLUE SOLUTIONS" for the
// station and "BLUE SOL" for the report program. A field that begins with a full stop gives an
// empty name and no error.
std::string company_name_from_field(std::string_view field, ProgramKind kind) {
  const size_t stop = field.find('.');
  if (stop == std::string_view::npos) {
    throw BasicError(err::kInvalidArgument, "company name without a full stop");
  }
  std::string name(field.substr(0, stop));
  // The size test has to come first: for a name shorter than three characters size() - 3 would
  // wrap round and compare would throw.
  if (kind == ProgramKind::Station && name.size() >= 3 &&
      name.compare(name.size() - 3, 3, "SOL") == 0) {
    name += "UTIONS";
  }
  return name;
}

// The span refers to the static table, so it stays valid for the whole run.
std::span<const ProgramDataField> program_data_fields() {
  return kFields;
}

// Compares the exact text, case included. The result points into the static table and must not be
// freed.
const ProgramDataField* find_program_data_field(std::string_view name) {
  for (const ProgramDataField& f : kFields) {
    if (name == f.name) return &f;
  }
  return nullptr;
}

ProgramConfig read_program_config(ProgramKind kind, RecordFile& file, Screen& screen, Input& input,
                                  const ConfigStepRunner& run_step, OrderCounter counter) {
  ProgramConfig c;
  const Steps run{run_step};
  Records records(file);
  if (kind == ProgramKind::Station) {
    read_station(c, records, screen, input, run, counter);
  } else {
    read_roster(c, records, run);
  }
  return c;
}

namespace {

// The message tells a missing data folder from a folder without a data set.
[[noreturn]] void throw_missing_program_data(FileSystem& fs, const std::string& data_dir,
                                             const std::string& path) {
  throw MissingProgramData(data_dir, path, fs.exists(data_dir.empty() ? "." : data_dir));
}

}  // namespace

void require_program_data(FileSystem& fs, const std::string& data_dir) {
  const std::string path = path_in(data_dir, std::string(kProgramDataFileName));
  if (!fs.exists(path)) throw_missing_program_data(fs, data_dir, path);
}

ProgramDataLoad load_program_config(ProgramKind kind, FileSystem& fs, const std::string& data_dir,
                                    Screen& screen, Input& input, const ConfigStepRunner& run_step,
                                    OrderCounter counter) {
  const std::string path = path_in(data_dir, std::string(kProgramDataFileName));
  // Nothing is created: an empty configuration would only end later in an error screen
  // that names no file, so a missing file stops here with a message that says what to do.
  ProgramDataLoad load;
  try {
    load.file = fs.open_existing_records(path, kProgramDataRecordLength);
  } catch (const BasicError& e) {
    if (e.code() != err::kFileNotFound) throw;
    throw_missing_program_data(fs, data_dir, path);
  }
  load.config = read_program_config(kind, *load.file, screen, input, run_step, counter);
  if (kind == ProgramKind::Roster) load.file.reset();
  return load;
}

// Reads the record first because the write puts back all 128 bytes; byte 68 alone changes.
void write_card_activity(RecordFile& file) {
  Record rec = read_record(file, 12);
  rec[68] = 'Y';
  file.write(12, rec);
}

// The field is one byte wide, so digit must be a single digit. A stored 0 would be turned into 1
// at the next start of the report program.
void store_letterhead_switch(RecordFile& file, int digit) {
  Record rec = read_record(file, 4);
  put_text(rec, 38, 1, std::to_string(digit));
  file.write(4, rec);
}

}  // namespace till
