// `tilldata order put STATION FILE.csv` writes the station order file that order entry
// would leave for the station, so that an invoice can be printed and posted without the
// order-entry program; `order show STATION` reads one back.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <set>

#include "foundation/config.h"
#include "records/station_files.h"
#include "tools/tilldata/backup.h"
#include "tools/tilldata/beside_stations.h"
#include "tools/tilldata/checks.h"
#include "tools/tilldata/text_encoding.h"
#include "tools/tilldata/tool.h"

namespace till::tilldata {

namespace {

// The fields every line record carries for the whole order.
const std::set<std::string_view> kHeaderFields = {
    "order_name",    "order_address_1", "order_address_2", "order_city", "order_contact",
    "order_parcels", "po_number",       "order_code",      "order_tax",  "order_shipping"};

// Returns a pointer into the static layout, or null when the name is unknown or belongs to an
// unused field, so a CSV column can't address the unused parts of a record.
const FieldSpec* order_field(std::string_view name) {
  for (const FieldSpec& f : StationOrderRecord::kLayout) {
    if (f.enc != Enc::unused && name == f.name) return &f;
  }
  return nullptr;
}

// Fills the whole record with spaces first and then sets the numeric fields to zero. The order
// matters: the fill would overwrite the zeros, and spaces left in a numeric field would be read as
// some number.
StationOrderRecord blank_line() {
  StationOrderRecord r;
  r.raw.fill(' ');
  for (const FieldSpec& f : StationOrderRecord::kLayout) {
    if (f.enc == Enc::single) set_field_single(r.bytes(), f, 0);
    if (f.enc == Enc::int16) set_field_int16(r.bytes(), f, 0);
  }
  return r;
}

// The order's lines, every bad cell and row found in one pass: unknown columns, rows of
// the wrong width and values that do not fit are all listed together.
std::vector<StationOrderRecord> lines_from_csv(const CsvTable& csv, const std::string& source) {
  std::vector<std::string> problems = csv.problems;
  std::vector<const FieldSpec*> fields;
  for (const std::string& c : csv.columns) {
    const FieldSpec* f = order_field(c);
    if (!f)
      problems.push_back(source + ":" + std::to_string(csv.header_line) + ": unknown column '" + c +
                         "'");
    fields.push_back(f);
  }
  if (csv.rows.size() > size_t(kMaxOrderRecords - 1))
    problems.push_back(source + ": an order holds at most 179 lines, this one " +
                       std::to_string(csv.rows.size()));
  // Header values may stand on any row; the last one given counts for the whole order.
  // Each is checked on the row it stands on.
  std::vector<std::pair<const FieldSpec*, std::string>> header;
  for (size_t c = 0; c < fields.size(); ++c) {
    if (!fields[c] || !kHeaderFields.count(fields[c]->name)) continue;
    std::string value;
    for (const auto& row : csv.rows) {
      if (!row[c].empty()) value = row[c];
    }
    header.emplace_back(fields[c], value);
  }
  std::vector<StationOrderRecord> lines;
  for (size_t i = 0; i < csv.rows.size(); ++i) {
    StationOrderRecord rec = blank_line();
    const std::string where = source + ":" + std::to_string(csv.lines[i]);
    for (size_t c = 0; c < fields.size(); ++c) {
      if (!fields[c]) continue;
      try {
        set_field_from_text(rec.bytes(), *fields[c], csv.rows[i][c]);
      } catch (const std::invalid_argument& e) {
        problems.push_back(where + ": " + e.what());
      } catch (const BasicError& e) {
        problems.push_back(where + ": " + e.what());
      }
    }
    lines.push_back(rec);
  }
  if (!problems.empty()) refuse_rows(problems);
  for (StationOrderRecord& rec : lines) {
    for (const auto& [f, value] : header) set_field_from_text(rec.bytes(), *f, value);
  }
  return lines;
}

// The refusal's name for a record of the order file.
std::function<std::string(int64_t)> order_record_name(const std::string& path) {
  return [path](int64_t n) {
    return n < 2 ? "the header of " + path
                 : "line " + std::to_string(n - 1) + " (record " + std::to_string(n) + ") of " +
                       path;
  };
}

int put_order(Tool& tool, const Args& args, const Args& pos) {
  const std::string station = effective_station_id(pos[1]);
  if (station.find('/') != std::string::npos)
    throw UsageError("a station identifier is a plain name");
  const std::string path = tool.path(station_order_file_name(station));
  const CsvTable csv = read_csv_table(
      text_in(read_input_file(tool, pos[2]), encoding_option(args), pos[2]), pos[2]);
  const std::vector<StationOrderRecord> lines = lines_from_csv(csv, pos[2]);
  check_no_sale_is_pending(tool);
  auto file = tool.fs.open_records(path, kStationOrderRecordLength);
  // Every record an order can hold, so that order entry writing the file at the same
  // moment (it locks it as well) never mixes its lines with these.
  const HeldLocks locks =
      take_locks(tool, {WantedLock{file.get(), 1, kMaxOrderRecords, order_record_name(path), {}}});
  // An order file with lines may be a sale still to be invoiced.
  const int held = read_record<StationOrderHeader>(*file, 1).line_count() - 1;
  if (held > 0) {
    if (!has_flag(args, "--replace"))
      refuse_without_replace(path + " holds an order of " + count_of(held, "line"),
                             "writing " + pos[2] + " would replace it");
    keep_dated_copies(tool, {path});
  }
  write_station_order(*file, lines);
  file->sync();
  tool.out << "wrote " << count_of(int64_t(lines.size()), "order line") << " to " << path << "\n";
  return 0;
}

int show_order(Tool& tool, const Args& args, const Args& pos) {
  const std::string path = tool.path(station_order_file_name(effective_station_id(pos[1])));
  // No order file is no order waiting, as long as the data set is there.
  require_file(tool, tool.path(kProgramDataFileName));
  int count = 0;
  std::unique_ptr<RecordFile> file;
  if (tool.fs.exists(path)) {
    file = tool.fs.open_records_for_reading(path, kStationOrderRecordLength);
    count = read_record<StationOrderHeader>(*file, 1).line_count();
  }
  if (count < 2) {
    tool.out << "no order is waiting for station " << effective_station_id(pos[1]) << " ("
             << path << (file ? " holds no line" : " is not there") << ")\n";
    return 0;
  }
  const Encoding encoding = encoding_option(args);
  const int m = std::min<int>(count, kMaxOrderRecords);
  tool.out << path << ": line_count=" << count << " (" << m - 1 << " lines)\n";
  for (int r = 2; r <= m; ++r) {
    const StationOrderRecord rec = read_record<StationOrderRecord>(*file, r);
    tool.out << "line " << r - 1 << ":";
    for (const FieldSpec& f : StationOrderRecord::kLayout) {
      if (f.enc == Enc::unused) continue;
      // Blank texts and zeros say nothing; leave them out.
      if (f.enc == Enc::text) {
        const std::string v = rtrim(field_text(rec.raw, f));
        if (!v.empty()) tool.out << "  " << f.name << "=\"" << text_out(v, encoding) << "\"";
        continue;
      }
      const std::string v = format_field(rec.raw, f);
      if (v != "0") tool.out << "  " << f.name << "=" << v;
    }
    tool.out << "\n";
  }
  return 0;
}

int run_order(Tool& tool, const Args& args) {
  check_flags(args, {"--replace"}, {"--encoding"});
  const Args pos = positional(args, {"--encoding"});
  if (pos.size() == 3 && pos[0] == "put") return put_order(tool, args, pos);
  if (pos.size() == 2 && pos[0] == "show") return show_order(tool, args, pos);
  throw UsageError("order needs 'put STATION FILE.csv' or 'show STATION'");
}

}  // namespace

const Command kOrderCommand{
    "order",
    "write a station order file from CSV (what order entry leaves for SOLD), or show it",
    "usage: tilldata [--data DIR] order put STATION FILE.csv [--replace]\n"
    "                                  [--encoding utf8|cp437]\n"
    "       tilldata [--data DIR] order show STATION\n\n"
    "put writes STATION.DAT (the station order file) with one line record per row of\n"
    "FILE.csv; an order file that holds an order is replaced only with --replace (a\n"
    "dated copy is kept first), and every bad row and column is listed at once. The\n"
    "file's records are locked while it is written. The header row names the\n"
    "columns by the fields of the order record:\n"
    "part_number, description, quantity, unit_price, unit_cost, list_price, base_price,\n"
    "reprice_flag, unit, serial_number, superseded_from, salesperson, line_code,\n"
    "line_ref, and the marks taxable_mark, labor_mark, sublet_mark, freight_mark,\n"
    "nonstock_mark (Y or -1 for a set mark). The order's own values order_name,\n"
    "order_address_1, order_address_2, order_city, order_contact, order_parcels,\n"
    "po_number, order_code, order_tax and order_shipping may stand on any row; every\n"
    "line record carries the last one given. Start the station with the caller\n"
    "identifier SOLD to invoice it. show lists the lines of the order waiting, or says\n"
    "that none is.\n",
    run_order,
};

}  // namespace till::tilldata
