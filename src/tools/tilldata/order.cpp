// `tilldata order put STATION FILE.csv` writes the station order file that order entry
// would leave for the station, so that an invoice can be printed and posted without the
// order-entry program; `order show STATION` reads one back.
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <set>

#include "records/station_files.h"
#include "tools/tilldata/backup.h"
#include "tools/tilldata/checks.h"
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

// Checks in two rounds: first the table and its column names, then the cell values. Problems are
// collected within a round, so one run reports all the bad rows together instead of stopping at
// the first.
std::vector<StationOrderRecord> lines_from_csv(const CsvTable& csv, const std::string& source) {
  std::vector<std::string> problems = csv.problems;
  std::vector<const FieldSpec*> fields;
  for (const std::string& c : csv.columns) {
    const FieldSpec* f = order_field(c);
    if (!f)
      problems.push_back(source + ":" + std::to_string(csv.header_line) + ": unknown column '" + c +
                         "'");
    // A null is stored for an unknown column too, which keeps fields[c] in step with column c of
    // the rows. The refusal below must not return, because the later loops use these pointers
    // unchecked.
    fields.push_back(f);
  }
  if (!problems.empty()) refuse_rows(problems);
  // One of the kMaxOrderRecords records is the file's header record, hence one line less than
  // that.
  if (csv.rows.size() > size_t(kMaxOrderRecords - 1))
    throw ToolError(source + ": an order holds at most 179 lines, this one " +
                    std::to_string(csv.rows.size()));
  // Header values may stand on any row; the last one given counts for the whole order.
  std::vector<std::pair<const FieldSpec*, std::string>> header;
  // Empty cells don't count as given: a column with "A", "" and "B" in its rows yields "B". A
  // column that is empty throughout is still kept, with an empty value.
  for (size_t c = 0; c < fields.size(); ++c) {
    if (!kHeaderFields.count(fields[c]->name)) continue;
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
    try {
      for (size_t c = 0; c < fields.size(); ++c) {
        if (!kHeaderFields.count(fields[c]->name))
          set_field_from_text(rec.bytes(), *fields[c], csv.rows[i][c]);
      }
      // The shared values are set again in each line record, so a bad one is reported once for
      // every row, not only for the row it stands on.
      for (const auto& [f, value] : header) set_field_from_text(rec.bytes(), *f, value);
    } catch (const std::invalid_argument& e) {
      problems.push_back(where + ": " + e.what());
    } catch (const BasicError& e) {
      problems.push_back(where + ": " + e.what());
    }
    // A record that failed is added as well; the check after the loop refuses the whole file, so
    // it isn't returned.
    lines.push_back(rec);
  }
  if (!problems.empty()) refuse_rows(problems);
  return lines;
}

// Chooses the action by the first word and the number of positional arguments together; a known
// word with the wrong count ends in the usage error at the bottom.
int run_order(Tool& tool, const Args& args) {
  check_flags(args, {"--replace"});
  const Args pos = positional(args);
  if (pos.size() == 3 && pos[0] == "put") {
    const std::string station = effective_station_id(pos[1]);
    // The identifier becomes part of a file name, and a slash would lead into another directory.
    if (station.find('/') != std::string::npos)
      throw UsageError("a station identifier is a plain name");
    const std::string path = tool.path(station_order_file_name(station));
    const CsvTable csv = read_csv_table(read_input_file(tool, pos[2]), pos[2]);
    // The whole CSV is read and checked before the order file is opened, so bad input leaves an
    // existing order as it was.
    const std::vector<StationOrderRecord> lines = lines_from_csv(csv, pos[2]);
    if (tool.fs.exists(path)) {
      // An order file with lines may be a sale still to be invoiced.
      auto old = tool.fs.open_records(path, kStationOrderRecordLength);
      // The stored count includes the header record: a line_count of 4 means 3 order lines.
      const int held = read_record<StationOrderHeader>(*old, 1).line_count() - 1;
      // An order file without lines is overwritten with no need for --replace and no dated copy.
      if (held > 0) {
        if (!has_flag(args, "--replace"))
          refuse_without_replace(path + " holds an order of " + count_of(held, "line"),
                                 "writing " + pos[2] + " would replace it");
        // Has to come before the write below, while the file still holds the old order.
        keep_dated_copies(tool, {path});
      }
    }
    auto file = tool.fs.open_records(path, kStationOrderRecordLength);
    write_station_order(*file, lines);
    tool.out << "wrote " << count_of(int64_t(lines.size()), "order line") << " to " << path << "\n";
    return 0;
  }
  if (pos.size() == 2 && pos[0] == "show") {
    const std::string path = tool.path(station_order_file_name(effective_station_id(pos[1])));
    require_file(tool, path);
    auto file = tool.fs.open_records(path, kStationOrderRecordLength);
    const StationOrderHeader first = read_record<StationOrderHeader>(*file, 1);
    // Caps the records read at the most an order file may have, whatever the header says. The line
    // printed next shows the stored count uncapped, so the two numbers can differ; a count of 0 or
    // less shows 0 lines and skips the loop.
    const int m = std::min<int>(first.line_count(), kMaxOrderRecords);
    tool.out << path << ": line_count=" << first.line_count() << " (" << std::max(0, m - 1)
             << " lines)\n";
    for (int r = 2; r <= m; ++r) {
      const StationOrderRecord rec = read_record<StationOrderRecord>(*file, r);
      tool.out << "line " << r - 1 << ":";
      for (const FieldSpec& f : StationOrderRecord::kLayout) {
        if (f.enc == Enc::unused) continue;
        const std::string v = format_field(rec.raw, f);
        // Blank texts and zeros say nothing; leave them out.
        if (v == "0" || (f.enc == Enc::text && rtrim(field_text(rec.raw, f)).empty())) continue;
        tool.out << "  " << f.name << "=" << v;
      }
      tool.out << "\n";
    }
    return 0;
  }
  throw UsageError("order needs 'put STATION FILE.csv' or 'show STATION'");
}

}  // namespace

// The command loop in main finds this entry by its name and prints the usage text itself for
// --help, without calling run_order. The flag and the two forms described here have to agree with
// what run_order accepts.
const Command kOrderCommand{
    "order",
    "write a station order file from CSV (what order entry leaves for SOLD), or show it",
    "usage: tilldata [--data DIR] order put STATION FILE.csv [--replace]\n"
    "       tilldata [--data DIR] order show STATION\n\n"
    "put writes STATION.DAT (the station order file) with one line record per row of\n"
    "FILE.csv; an order file that holds an order is replaced only with --replace (a\n"
    "dated copy is kept first), and bad rows are all listed. The header row names the\n"
    "columns by the fields of the order record:\n"
    "part_number, description, quantity, unit_price, unit_cost, list_price, base_price,\n"
    "reprice_flag, unit, serial_number, superseded_from, salesperson, line_code,\n"
    "line_ref, and the marks taxable_mark, labor_mark, sublet_mark, freight_mark,\n"
    "nonstock_mark (Y or -1 for a set mark). The order's own values order_name,\n"
    "order_address_1, order_address_2, order_city, order_contact, order_parcels,\n"
    "po_number, order_code, order_tax and order_shipping may stand on any row; every\n"
    "line record carries the last one given. Start the station with the caller\n"
    "identifier SOLD to invoice it.\n",
    run_order,
};

}  // namespace till::tilldata
