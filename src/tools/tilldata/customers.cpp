#include "tools/tilldata/customers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>

#include "basic/mbf.h"
#include "platform/error.h"
#include "tools/tilldata/backup.h"
#include "tools/tilldata/beside_stations.h"
#include "tools/tilldata/file_set.h"
#include "tools/tilldata/checks.h"
#include "tools/tilldata/progress.h"

namespace till::tilldata {

namespace {

// Written first by export and recognized by import, though it is no field of the record: the
// number follows from the record's position.
constexpr std::string_view kNumberColumn = "customer_number";

using Info = CustomerFieldInfo;
using K = CustomerFieldKind;

// --- values of one field ---------------------------------------------------------

std::string shortest(float v) {
  char buf[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same float, so a
  // value survives export and import unchanged. It adds no terminator; the end is r.ptr.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Encodes the customer and reads the field from the bytes at its offset, so the field table alone
// drives the export and no code per member is needed.
std::string field_value(const CustomerRecord& c, const Info& f) {
  std::array<uint8_t, kCustomerRecordLength> rec{};
  encode_customer(c, rec);
  const auto off = static_cast<size_t>(f.offset);
  switch (f.kind) {
    case K::text:
      // Stored texts are filled up with blanks to the field's width; the CSV leaves those out.
      return rtrim(get_text(rec, off, static_cast<size_t>(f.width)));
    case K::single:
      return shortest(get_single(rec, off));
    case K::integer:
      return std::to_string(get_int16(rec, off));
  }
  return {};
}

// Why `value` cannot be stored in the field, or nothing when it can.
std::optional<std::string> refusal(const Info& f, std::string_view value) {
  const std::string_view name = f.name;
  if (f.kind == K::single) {
    if (value.empty()) return std::nullopt;
    float v = 0;
    const char* end = value.data() + value.size();
    const auto r = std::from_chars(value.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) {
      return "'" + std::string(value) + "' is not a number";
    }
    try {
      to_mbf_single(v);
    } catch (const BasicError&) {
      return "'" + std::string(value) + "' is too large to store";
    }
    return std::nullopt;
  }
  if (f.kind == K::integer) {
    if (value.empty()) return std::nullopt;
    int v = 0;
    const char* end = value.data() + value.size();
    const auto r = std::from_chars(value.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end || v < -32768 || v > 32767) {
      return "'" + std::string(value) + "' is not a whole number from -32768 to 32767";
    }
    return std::nullopt;
  }
  for (unsigned char ch : value) {
    // Any code page 437 character but the control codes, which a printout would obey.
    if (ch < 32 || ch == 127)
      return "a control code (" + std::to_string(int(ch)) + ") cannot be stored";
  }
  if (value.size() > static_cast<size_t>(f.width)) {
    return "'" + std::string(value) + "' is longer than " + std::to_string(f.width) + " characters";
  }
  if (value.empty()) return std::nullopt;
  if ((name == "resale" || name == "cancel_back_orders") && value != "Y" && value != "N") {
    return "'" + std::string(value) + "' is not Y or N";
  }
  if (name == "price_level" && (value.size() != 1 || value[0] < 'A' || value[0] > 'D')) {
    return "'" + std::string(value) + "' is not a price level A, B, C or D";
  }
  if (name == "last_sale_date") return date_refusal(value, DateForm::mmddyy);
  if (name == "card_expiry" || name == "start_date") return date_refusal(value, DateForm::mmyy);
  return std::nullopt;
}

// Sets one field by encoding the customer, overwriting the bytes at the field's offset and
// decoding the result. The value must have passed refusal first: the conversions here are not
// checked again.
void store(CustomerRecord& c, const Info& f, std::string_view value) {
  std::array<uint8_t, kCustomerRecordLength> rec{};
  encode_customer(c, rec);
  const auto off = static_cast<size_t>(f.offset);
  switch (f.kind) {
    case K::text:
      put_text(rec, off, static_cast<size_t>(f.width), value);
      break;
    case K::single: {
      float v = 0;
      // An empty value skips the conversion and leaves the 0.
      if (!value.empty()) std::from_chars(value.data(), value.data() + value.size(), v);
      put_single(rec, off, v);
      break;
    }
    case K::integer: {
      int v = 0;
      if (!value.empty()) std::from_chars(value.data(), value.data() + value.size(), v);
      put_int16(rec, off, static_cast<int16_t>(v));
      break;
    }
  }
  c = decode_customer(rec);
}

// --- CSV -------------------------------------------------------------------------

std::string csv_quoted(const std::string& v) {
  // Blanks at either end are quoted too, so that they are visibly part of the value. Inside the
  // quotes a quote is doubled, which is how parse_csv reads it back.
  const bool plain = v.find_first_of(",\"\r\n") == std::string::npos &&
                     (v.empty() || (v.front() != ' ' && v.back() != ' '));
  if (plain) return v;
  std::string out = "\"";
  for (char ch : v) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

struct CsvRow {
  // Problems are reported by this number; a row can span several lines when a quoted cell holds
  // line ends.
  int line = 0;  // where the row begins
  std::vector<std::string> cells;
};

// Splits the text into rows of cells. Quoted cells may hold commas, doubled quotes and
// line ends; a blank line is no row.
std::vector<CsvRow> parse_csv(const std::string& text, const std::string& source) {
  std::vector<CsvRow> rows;
  CsvRow row;
  std::string cell;
  int line = 1;
  row.line = 1;
  // in_quotes holds between an opening quote and its closing one. quoted stays set until the cell
  // ends, so that stray text after the closing quote is noticed. row_has_content tells a blank
  // line from a row whose one cell is an empty pair of quotes.
  bool in_quotes = false, quoted = false, row_has_content = false;
  auto end_cell = [&] {
    row.cells.push_back(cell);
    cell.clear();
    quoted = false;
  };
  auto end_row = [&] {
    end_cell();
    // A line with no character in it still made one empty cell above; it is dropped here.
    if (row_has_content) rows.push_back(row);
    row = CsvRow{};
    row_has_content = false;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (in_quotes) {
      if (ch == '"') {
        // Two quotes in a row inside a quoted cell stand for one; the second is stepped over. A
        // single one closes the cell.
        if (i + 1 < text.size() && text[i + 1] == '"') {
          cell += '"';
          ++i;
        } else {
          in_quotes = false;
        }
      } else {
        // Line ends inside quotes count as well, or later rows would be reported with too low a
        // number.
        if (ch == '\n') ++line;
        cell += ch;
      }
      continue;
    }
    // A quote opens a quoted cell only at the cell's start. In the middle of an unquoted cell it
    // falls through to the last branch and is kept as an ordinary character.
    if (ch == '"' && cell.empty() && !quoted) {
      in_quotes = quoted = row_has_content = true;
    } else if (quoted && ch != ',' && ch != '\n' && ch != '\r') {
      throw ToolError(source + ":" + std::to_string(line) + ": text after a closing quote");
    } else if (ch == ',') {
      row_has_content = true;
      end_cell();
    } else if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // the \n ends the row
    } else if (ch == '\n') {
      end_row();
      ++line;
      // end_row has reset the row, so its starting line is set again here.
      row.line = line;
    } else {
      row_has_content = true;
      cell += ch;
    }
  }
  if (in_quotes)
    throw ToolError(source + ":" + std::to_string(row.line) + ": a quote is not closed");
  // Closes a last row that lacks a line end. After a final line end the row is empty and end_row
  // drops it.
  end_row();
  return rows;
}

// --- index files -----------------------------------------------------------------

std::string upper(std::string s) {
  // Changes a to z alone, whatever the locale, so the order of the index does not depend on the
  // machine.
  for (char& ch : s) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return s;
}

// Builds the entries of one index, by zip or by company name, pairing each key with its customer's
// record number.
std::vector<IndexEntry> sorted_entries(const std::vector<CustomerRecord>& customers, bool by_zip) {
  std::vector<IndexEntry> entries;
  for (size_t i = 0; i < customers.size(); ++i) {
    const CustomerRecord& c = customers[i];
    IndexEntry e;
    // The zip key is the 11 characters after the first two of state_zip; padding to 13 first makes
    // sure they exist. Names are compared in capitals, so Adams and ADAMS get the same key.
    e.key = by_zip ? pad(c.state_zip, 13).substr(2, 11) : pad(upper(c.company_name), 30);
    // The first customer is in record 2, after the header.
    e.record = static_cast<int>(i) + 2;
    entries.push_back(e);
  }
  // Stable, so customers with equal keys stay in record order and the same customers always give
  // the same index.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; });
  return entries;
}

// --- the command ------------------------------------------------------------------

DataSetFiles files_of(const Args& args) {
  // Without --suffix the value is empty, which stands for the data set with no number.
  return roster_data_set(option_value(args, "--suffix"));
}

std::vector<CustomerRecord> read_customers(Tool& tool, const DataSetFiles& files) {
  const std::string path = tool.path(files.customer_file);
  require_file(tool, path);
  CustomerFile file(tool.fs.open_records_for_reading(path, kCustomerRecordLength));
  const CustomerFileHeader h = file.peek_header();
  const int64_t last = std::min<int64_t>(h.next_record - 1, file.records().record_count());
  std::vector<CustomerRecord> out;
  for (int64_t r = 2; r <= last; ++r) out.push_back(file.read(r));
  return out;
}

// The customer file and its index files as they are now, opened to be replaced: each
// file there is locked whole, so that no station is in the middle of a customer while
// the files are read and replaced (a station holds its sale's customer record).
struct OldCustomerFiles {
  std::vector<std::unique_ptr<RecordFile>> files;
  HeldLocks locks;
  std::optional<CustomerFileHeader> header;  // when the customer file is there
  int64_t customers = 0;
};

OldCustomerFiles lock_customer_files(Tool& tool, const DataSetFiles& files) {
  OldCustomerFiles old;
  std::vector<WantedLock> wanted;
  const std::pair<const std::string*, int> each[] = {{&files.customer_file, kCustomerRecordLength},
                                                     {&files.alphabetic_index, 32},
                                                     {&files.zip_index, 13}};
  for (const auto& [name, length] : each) {
    const std::string path = tool.path(*name);
    if (!tool.fs.exists(path)) continue;
    try {
      old.files.push_back(tool.fs.open_records(path, length));
    } catch (const BasicError& e) {
      throw ToolError(std::string(e.what()) + "; nothing was written");
    }
    std::function<std::string(int64_t)> record_name;
    if (name == &files.customer_file) {
      record_name = [path](int64_t n) {
        return n < 2 ? "the header of " + path + " (record 1)"
                     : "customer " + std::to_string(customer_number_of_record(int(n))) +
                           " (record " + std::to_string(n) + " of " + path + ")";
      };
    }
    wanted.push_back(whole_file(*old.files.back(), path, record_name));
    // The stations say in their register which customer of the shop's file they hold.
    if (name == &files.customer_file) wanted.back().register_name = *name;
  }
  old.locks = take_locks(tool, wanted);
  const std::string path = tool.path(files.customer_file);
  if (tool.fs.exists(path)) {
    CustomerFile file(tool.fs.open_records_for_reading(path, kCustomerRecordLength));
    old.header = file.peek_header();
    old.customers =
        std::min<int64_t>(old.header->next_record - 1, file.records().record_count()) - 1;
  }
  return old;
}

int import_customers(Tool& tool, const Args& args) {
  const Args pos = positional(args, {"--suffix", "--encoding"});
  if (pos.size() != 2) throw UsageError("import needs one CSV file");
  const Encoding encoding = encoding_option(args);
  const std::string text = text_in(read_input_file(tool, pos[1]), encoding, pos[1]);
  std::vector<CustomerRecord> customers;
  {
    // The rows are counted first, so that a long import can say how far it has got.
    const int64_t lines = std::count(text.begin(), text.end(), '\n');
    Progress shown(tool, "importing " + pos[1], std::max<int64_t>(lines - 1, 0));
    customers = customers_from_csv(text, pos[1], [&](int64_t done, int64_t) { shown.at(done); });
    shown.at(int64_t(customers.size()));
  }

  const DataSetFiles files = files_of(args);
  const std::vector<std::string> names = {files.customer_file, files.alphabetic_index,
                                          files.zip_index};
  check_no_sale_is_pending(tool);
  check_no_station_is_running(tool, names);
  const OldCustomerFiles old = lock_customer_files(tool, files);
  const std::string path = tool.path(files.customer_file);
  // The header's own bytes (heading, the maintenance program's flag and counter) stay.
  const CustomerFileHeader header = old.header ? *old.header : new_customer_header("CUSTOMER LIST");
  if (old.customers > 0 && !has_flag(args, "--replace")) {
    refuse_without_replace(path + " holds " + count_of(old.customers, "customer"),
                           "importing " + pos[1] + " would replace them all with its " +
                               count_of(int64_t(customers.size()), "customer"));
  }
  const CustomerFileContents contents = customer_file_contents(header, customers);
  FileSet set(tool, tool.data_dir, names);
  set.put(files.customer_file, contents.customers);
  set.put(files.alphabetic_index, contents.alphabetic);
  set.put(files.zip_index, contents.zip);
  set.commit(old.customers > 0 ? names : std::vector<std::string>{});
  tool.out << "imported " << count_of(int64_t(customers.size()), "customer") << " into " << path
           << "\n";
  return 0;
}

int export_customers(Tool& tool, const Args& args) {
  const Args pos = positional(args, {"--suffix", "--encoding"});
  if (pos.size() > 2) throw UsageError("export takes at most one output file");
  const DataSetFiles files = files_of(args);
  const std::string csv =
      customers_to_csv(read_customers(tool, files), encoding_option(args));
  write_output(tool, pos.size() == 2 ? pos[1] : "", csv, "the customers of " + files.customer_file);
  return 0;
}

int run_customers(Tool& tool, const Args& args) {
  check_flags(args, {"--replace"}, {"--suffix", "--encoding"});
  const Args pos = positional(args, {"--suffix", "--encoding"});
  if (pos.empty()) throw UsageError("say import or export");
  if (pos[0] == "import") return import_customers(tool, args);
  if (pos[0] == "export") return export_customers(tool, args);
  throw UsageError("unknown customers command '" + pos[0] + "'");
}

}  // namespace

// Gives the customer that import starts each row from: texts blank, numbers zero.
CustomerRecord blank_customer() {
  std::array<uint8_t, kCustomerRecordLength> rec;
  rec.fill(' ');
  CustomerRecord c = decode_customer(rec);
  // Blank bytes are not zero when read as a number (two of them make the integer 8224), so the
  // number fields are set explicitly.
  c.ytd_sales = c.last_year_sales = c.credit_limit = c.account_balance = 0;
  c.last_invoice_number = 0;
  // A round trip through the record bytes, so that the result is what reading such a record from
  // the file would give.
  encode_customer(c, rec);
  return decode_customer(rec);
}

std::string customers_to_csv(const std::vector<CustomerRecord>& customers, Encoding encoding) {
  const auto& fields = customer_fields();
  std::string out(kNumberColumn);
  for (const Info& f : fields) out += std::string(",") + f.name;
  out += "\n";
  for (size_t i = 0; i < customers.size(); ++i) {
    out += std::to_string(customer_number_of_record(static_cast<int>(i) + 2));
    for (const Info& f : fields)
      out += "," + csv_quoted(text_out(field_value(customers[i], f), encoding));
    out += "\n";
  }
  return out;
}

namespace {

// The field of each column by its header name; no field for the customer number's
// column. An unknown or repeated name is refused.
std::vector<const Info*> columns_of_header(const CsvRow& head, const std::string& source) {
  // The columns hold pointers into this table, one per header cell in the same order, which lets
  // customer_of_row pair them with a row's cells by index.
  const auto& fields = customer_fields();
  std::vector<const Info*> columns;
  std::map<std::string, int> seen;
  for (const std::string& name : head.cells) {
    // The count is 0 at the first sight of a name and 1 at the second, which is refused; otherwise
    // the later column would silently win.
    if (seen[name]++)
      throw ToolError(source + ":" + std::to_string(head.line) + ": column " + name + " twice");
    if (name == kNumberColumn) {
      columns.push_back(nullptr);
      continue;
    }
    auto it =
        std::find_if(fields.begin(), fields.end(), [&](const Info& f) { return name == f.name; });
    if (it == fields.end()) {
      throw ToolError(source + ":" + std::to_string(head.line) + ": unknown column '" + name + "'");
    }
    columns.push_back(&*it);
  }
  return columns;
}

using Problem = std::function<void(int line, const std::string& what)>;

// One row's customer, the customer number it should have checked where it is given;
// every refused value is a problem, and its field stays blank.
CustomerRecord customer_of_row(const CsvRow& row, const std::vector<const Info*>& columns,
                               int expected_number, const Problem& problem) {
  // Fields whose column is missing from the CSV keep these blanks and zeros.
  CustomerRecord c = blank_customer();
  for (size_t i = 0; i < columns.size(); ++i) {
    // Relies on the row having as many cells as there are columns, which customers_from_csv checks
    // before the call.
    const std::string& value = row.cells[i];
    if (!columns[i]) {
      // An empty number is accepted. A given one must match exactly as text, so 01001 is refused
      // where 1001 is expected.
      if (!value.empty() && value != std::to_string(expected_number)) {
        problem(row.line, "customer_number " + value + " should be " +
                              std::to_string(expected_number) +
                              " (numbers run on from 1001 without gaps; deleted customers "
                              "stay in the file)");
      }
      continue;
    }
    // store does not check again, so a value reaches it only after refusal had nothing to say.
    if (auto why = refusal(*columns[i], value)) {
      problem(row.line, std::string(columns[i]->name) + ": " + *why);
    } else {
      store(c, *columns[i], value);
    }
  }
  return c;
}

}  // namespace

// Goes through all the rows even after a bad one, so that the user sees the problems together;
// refuse_rows then throws them as one error. A header mistake or broken quoting stops at once,
// because the cells could not be matched to fields.
std::vector<CustomerRecord> customers_from_csv(
    const std::string& csv, const std::string& source,
    const std::function<void(int64_t done, int64_t total)>& progress) {
  const std::vector<CsvRow> rows = parse_csv(csv, source);
  if (rows.empty()) throw ToolError(source + ": no header row");
  const std::vector<const Info*> columns = columns_of_header(rows[0], source);

  std::vector<CustomerRecord> customers;
  std::vector<std::string> problems;
  const Problem problem = [&](int line, const std::string& what) {
    problems.push_back(source + ":" + std::to_string(line) + ": " + what);
  };
  for (size_t r = 1; r < rows.size(); ++r) {
    if (progress) progress(int64_t(r - 1), int64_t(rows.size() - 1));
    const CsvRow& row = rows[r];
    // Follows from the customers gathered so far, the first being record 2, and so from the place
    // the row will take in the file.
    const int expected_number = customer_number_of_record(static_cast<int>(customers.size()) + 2);
    if (row.cells.size() != columns.size()) {
      problem(row.line, std::to_string(row.cells.size()) + " values for " +
                            std::to_string(columns.size()) + " columns");
      // The blank keeps the row's place. Without it the rows after would be expected one number
      // lower and each would be reported as wrong.
      customers.push_back(blank_customer());
      continue;
    }
    customers.push_back(customer_of_row(row, columns, expected_number, problem));
  }
  // The size plus 2 becomes the header's next_record, which this holds to 32767, so 32765
  // customers is the most accepted.
  if (customers.size() + 2 > 32767)
    problems.push_back(source + ": too many customers for the file");
  if (!problems.empty()) refuse_rows(problems);
  return customers;
}

CustomerFileHeader new_customer_header(const std::string& heading_text) {
  CustomerFileHeader h;
  // Blanks are the base for header bytes that no member below sets.
  h.raw.fill(' ');
  put_int16(h.raw, 6, 0);  // the maintenance program's counter
  // Record 1 is the header itself, so 2 means there are no customers yet.
  h.next_record = 2;
  h.first_customer_number = kFirstCustomerNumber;
  h.heading_text = heading_text;
  return h;
}

CustomerFileContents customer_file_contents(CustomerFileHeader header,
                                            const std::vector<CustomerRecord>& customers) {
  header.next_record = static_cast<int>(customers.size()) + 2;
  std::string content(kCustomerRecordLength * (customers.size() + 1), '\0');
  auto bytes = [&](size_t n, size_t len) {
    return Bytes(reinterpret_cast<uint8_t*>(content.data()) + (n - 1) * len, len);
  };
  encode_customer_header(header, bytes(1, kCustomerRecordLength));
  for (size_t i = 0; i < customers.size(); ++i) {
    encode_customer(customers[i], bytes(i + 2, kCustomerRecordLength));
  }

  const std::vector<IndexEntry> by_name = sorted_entries(customers, false);
  std::string alpha(kAlphabeticIndexRecordLength * (by_name.size() + 1), ' ');
  {
    Bytes all(reinterpret_cast<uint8_t*>(alpha.data()), alpha.size());
    encode_alphabetic_bound(static_cast<int>(by_name.size()) + 1,
                            all.subspan(0, kAlphabeticIndexRecordLength));
    for (size_t i = 0; i < by_name.size(); ++i) {
      encode_alphabetic_entry(by_name[i], all.subspan((i + 1) * kAlphabeticIndexRecordLength,
                                                      kAlphabeticIndexRecordLength));
    }
  }
  const std::vector<IndexEntry> by_zip = sorted_entries(customers, true);
  std::string zip(kZipIndexRecordLength * (by_zip.size() + 1), ' ');
  {
    Bytes all(reinterpret_cast<uint8_t*>(zip.data()), zip.size());
    for (size_t i = 0; i < by_zip.size(); ++i) {
      encode_zip_entry(by_zip[i],
                       all.subspan((i + 1) * kZipIndexRecordLength, kZipIndexRecordLength));
    }
  }
  return CustomerFileContents{std::move(content), std::move(alpha), std::move(zip)};
}

const Command kCustomersCommand{
    "customers",
    "import or export the customer file as CSV (the index files are rebuilt)",
    "usage: tilldata [--data DIR] customers import FILE.csv [--replace] [--suffix N]\n"
    "                                 [--encoding utf8|cp437]\n"
    "       tilldata [--data DIR] customers export [FILE.csv] [--suffix N]\n"
    "                                 [--encoding utf8|cp437]\n\n"
    "export writes every customer record (deleted ones included) as CSV: a header row of\n"
    "field names, customer_number first, then one row per customer from 1001 on. Without\n"
    "FILE.csv it goes to standard output.\n\n"
    "import replaces the customer file with the rows of FILE.csv and rebuilds the\n"
    "alphabetic index (A-CUST) and the zip index (Z-CUST). A customer file that holds\n"
    "customers is replaced only with --replace, which first keeps a dated copy of each\n"
    "of the three files beside it (I-CUST.DAT.YYYY-MM-DD-HHMMSS.bak ...). Columns may\n"
    "stand in any order and may be left out; customer_number, when given, must run on\n"
    "from 1001. Every value is checked first (width, numbers, Y/N, price level A-D, real\n"
    "dates: last_sale_date MMDDYY, card_expiry and start_date MMYY); when any row is bad\n"
    "nothing is written and every bad row is listed with its line number. Bytes outside\n"
    "the named fields are written as blanks; the header record keeps its heading text.\n"
    "The three new files are written beside the old ones and put in place together,\n"
    "keeping the old files' mode and group. A running station keeps the customer file\n"
    "open: while one runs, or the customer reports, order entry, the name look-up or\n"
    "customer maintenance is open, the import refuses, naming them, and writes nothing\n"
    "(leave each station for the main menu and close the others, then import again).\n\n"
    "--suffix N      the data set: I-CUSTN.DAT (1 or none: I-CUST.DAT)\n"
    "--encoding E    utf8 (the default; a byte-order mark is skipped) or cp437, the bytes\n"
    "                as the data files store them. Text is stored in code page 437: a\n"
    "                character it has no form for, or whose form is a control code, is\n"
    "                refused with its line and column.\n",
    run_customers,
};

}  // namespace till::tilldata
