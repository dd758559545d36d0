// `tilldata inventory ...` and `tilldata supersede ...`: the two hashed files. A part
// goes to the slot its hash and the probe give it, exactly as the station will look for
// it; a table with no free slot on a part's probe is refused before anything is
// written. Also the CSV reader the tool's other import commands share.
#include "records/inventory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <set>

#include "basic/fields.h"
#include "basic/numtext.h"
#include "foundation/config.h"
#include "tools/tilldata/backup.h"
#include "tools/tilldata/beside_stations.h"
#include "tools/tilldata/checks.h"
#include "tools/tilldata/demo.h"
#include "tools/tilldata/progress.h"
#include "tools/tilldata/text_encoding.h"
#include "tools/tilldata/tool.h"

namespace till::tilldata {

// --- CSV --------------------------------------------------------------------------------

int CsvTable::column(std::string_view name) const {
  // The match is exact, upper and lower case included, and the first column of that name wins.
  // Callers test for -1 before using the result as an index.
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i] == name) return static_cast<int>(i);
  }
  return -1;
}

namespace {

// Cells and rows as the text gives them: a quoted cell keeps its blanks and may hold
// commas, doubled quotes and line ends; an empty line is no row; the first row is the
// header, and a row of another width is a problem of the table.
class CsvReader {
 public:
  explicit CsvReader(const std::string& source) : source_(source) {}

  // Takes one character at a time, with in_quotes_ choosing which rules apply. A reader serves for
  // one text only, since the table is moved out at the end.
  CsvTable read(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (in_quotes_)
        i = quoted_char(text, i);
      else
        plain_char(text[i]);
    }
    // Names the line where the row began, because an open quote swallows the following lines and
    // the end of the text says little about where it started.
    if (in_quotes_)
      throw ToolError(source_ + ":" + std::to_string(row_line_) + ": a quote is not closed");
    // A last row without a line end is still a row. any_ covers the case where that row is just a
    // pair of quotes, which leaves no text in cell_.
    if (!cell_.empty() || !cells_.empty() || any_) end_row();
    if (table_.columns.empty()) throw ToolError(source_ + ": no header row");
    return std::move(table_);
  }

 private:
  // Returns the index of the last character taken.
  size_t quoted_char(const std::string& text, size_t i) {
    const char c = text[i];
    // Two quotes inside a quoted cell stand for one: "5"" bolt" in the text gives 5" bolt. The
    // returned index is that of the second quote, so the caller's loop steps past both.
    if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
      cell_ += '"';
      return i + 1;
    }
    if (c == '"') {
      in_quotes_ = false;
    } else {
      // Line ends inside a quoted cell are counted too, or the line numbers of later rows would
      // come out too low.
      if (c == '\n') ++line_;
      cell_ += c;
    }
    return i;
  }

  void plain_char(char c) {
    // A quote opens a quoted cell only when nothing but blanks came before it, and those blanks
    // are dropped. In an unquoted 5" bolt the quote is an ordinary character.
    if (c == '"' && rtrim(ltrim(cell_)).empty()) {
      cell_.clear();
      in_quotes_ = quoted_ = any_ = true;
    } else if (c == ',') {
      end_cell();
      any_ = true;
    } else if (c == '\n') {
      // The count goes up before the row is closed, because end_row takes line_ as the starting
      // line of the next row.
      ++line_;
      end_row();
    } else if (c != '\r') {
      cell_ += c;
    }
  }

  void end_cell() {
    // A quoted cell is kept as it stands and an unquoted one loses its outer blanks.
    cells_.push_back(quoted_ ? cell_ : rtrim(ltrim(cell_)));
    cell_.clear();
    quoted_ = false;
  }

  void end_row() {
    end_cell();
    // A line of nothing or only blanks is skipped. A line holding one comma is not, since any_ is
    // set and it makes two empty cells.
    const bool empty = cells_.size() == 1 && cells_[0].empty() && !any_;
    if (!empty) {
      // The first row that is not empty becomes the header, so blank lines above it do no harm.
      // Its line is kept for messages about unknown columns.
      if (table_.columns.empty()) {
        table_.columns = cells_;
        table_.header_line = row_line_;
      } else if (cells_.size() != table_.columns.size()) {
        // A row of the wrong width is noted and left out, not thrown, so that the import can list
        // it with the faults of the other rows.
        table_.problems.push_back(source_ + ":" + std::to_string(row_line_) + ": " +
                                  count_of(int64_t(cells_.size()), "cell") +
                                  " where the header has " +
                                  std::to_string(table_.columns.size()));
      } else {
        // rows and lines grow together: lines[i] is the line on which rows[i] starts.
        table_.rows.push_back(cells_);
        table_.lines.push_back(row_line_);
      }
    }
    cells_.clear();
    any_ = false;
    row_line_ = line_;
  }

  // Held by reference, so the source name must outlive the reader. In read_csv_table both last for
  // the whole call.
  const std::string& source_;
  CsvTable table_;
  std::vector<std::string> cells_;
  std::string cell_;
  // quoted_ belongs to the cell, in_quotes_ to the current position and any_ to the row, where it
  // records that a comma or an opening quote was seen.
  bool quoted_ = false, in_quotes_ = false, any_ = false;
  int line_ = 1, row_line_ = 1;
};

}  // namespace

CsvTable read_csv_table(const std::string& text, const std::string& source) {
  return CsvReader(source).read(text);
}

TableSizes read_table_sizes(Tool& tool) {
  const std::string path = tool.path(kProgramDataFileName);
  require_file(tool, path);
  auto file = tool.fs.open_records_for_reading(path, kProgramDataRecordLength);
  const ProgramDataField* n = find_program_data_field("inventory_table_size");
  const ProgramDataField* m = find_program_data_field("supersede_table_size");
  std::vector<uint8_t> rec(kProgramDataRecordLength);
  file->read(n->record, rec);
  TableSizes sizes;
  sizes.inventory = get_single(rec, size_t(n->offset));
  file->read(m->record, rec);
  sizes.supersede = get_int16(rec, size_t(m->offset));
  return sizes;
}

namespace {

// --- A hash table in memory ----------------------------------------------------------

// Every slot of one hashed file, read at once, changed in memory and written back only
// when every row found its place.
template <class R>
class SlotTable {
 public:
  SlotTable(Tool& tool, const std::string& path, std::string_view name, double size)
      : size_(size), path_(path) {
    if (size < 2) {
      throw ToolError("#PGM.DAT gives " + std::string(name) + " a table size of " +
                      ltrim(str_single(float(size))) + "; set it with tilldata config set");
    }
    require_file(tool, path_);
    file_ = tool.fs.open_records(path_, R::kLength);
    read_all();
  }

  // Every slot read again (under the locks of the slots to change).
  void read_all() {
    const int64_t slots = static_cast<int64_t>(size_) - 1;
    slots_.assign(size_t(slots), R{});
    changed_.clear();
    for (int64_t n = 1; n <= slots; ++n) {
      file_->read(n, slots_[size_t(n - 1)].bytes());
      // A slot never written (past the end of a short file) is a free slot.
      if (std::all_of(slots_[size_t(n - 1)].raw.begin(), slots_[size_t(n - 1)].raw.end(),
                      [](uint8_t b) { return b == 0; })) {
        slots_[size_t(n - 1)] = R::empty_slot();
        changed_.insert(n);
      }
    }
  }

  double size() const { return size_; }
  R& at(int64_t slot) { return slots_[size_t(slot - 1)]; }
  void mark(int64_t slot) { changed_.insert(slot); }
  const std::set<int64_t>& changed() const { return changed_; }
  int64_t used() const {
    int64_t n = 0;
    for (const R& r : slots_) n += r.is_empty_slot() ? 0 : 1;
    return n;
  }
  // The changed slots, on the disk when it returns.
  void write_back() {
    for (int64_t slot : changed_) file_->write(slot, at(slot).bytes());
    file_->sync();
  }
  RecordFile& file() { return *file_; }
  const std::string& path() const { return path_; }

 private:
  double size_;
  std::string path_;
  std::unique_ptr<RecordFile> file_;
  std::vector<R> slots_;
  std::set<int64_t> changed_;
};

// The slot of `stored` (15 characters) in a table: its own slot, or the free slot its
// probe ends on; 0 when the probe finds neither (a full table).
template <class R, class Number>
int64_t place(SlotTable<R>& table, int64_t home, const std::string& stored, Number number_of) {
  // The probe sees the table in memory, with the rows placed so far. A part repeated in the CSV
  // therefore finds its own slot again, and two new parts cannot be given the same free slot.
  const ProbeResult r = probe_slots(home, table.size(), [&](int64_t slot) {
    const R& rec = table.at(slot);
    if (number_of(rec) == stored) return SlotVerdict::match;
    return rec.is_empty_slot() ? SlotVerdict::empty : SlotVerdict::other;
  });
  // Slots start at 1, so 0 is free to mean that no place was found.
  return r.kind == ProbeResult::Kind::exhausted ? 0 : r.slot;
}

// The stored form of a part number, or why it cannot be one.
std::optional<std::string> stored_number(const std::string& part, std::string& why) {
  const std::string trimmed = rtrim(ltrim(part));
  if (trimmed.empty()) {
    why = "no part number";
    return std::nullopt;
  }
  // Length is judged after trimming, so outer blanks do not count towards the 15 characters.
  if (trimmed.size() > 15) {
    why = "part number '" + trimmed + "' is longer than 15 characters";
    return std::nullopt;
  }
  // The text is put into key form before it is stored, and the callers hash the key of the stored
  // form. Spellings that share a key thus lead to the same slot.
  return stored_part_number(part_key(trimmed));
}

// A new inventory record: blanks, every number 0.
InventoryRecord new_part(const std::string& stored) {
  InventoryRecord r;
  r.raw.fill(' ');
  for (const FieldSpec& f : InventoryRecord::kLayout) {
    // Blanks are not zero in a binary field: two of them read as an int16 give 8224. Each double
    // and int16 field is therefore set to 0 after the fill.
    if (f.enc == Enc::dbl) set_field_double(r.bytes(), f, 0);
    if (f.enc == Enc::int16) set_field_int16(r.bytes(), f, 0);
  }
  r.set_part_number(stored);
  return r;
}

// Columns that are not a field of their own: stock sets both counts, price is level A,
// cost is the unit cost. nullptr: no such column.
const FieldSpec* inventory_column(const std::string& column) {
  // The short names are extra spellings; price_a and unit_cost are accepted as well.
  const std::string name = column == "price" ? "price_a" : column == "cost" ? "unit_cost" : column;
  for (const FieldSpec& f : InventoryRecord::kLayout) {
    // Unused stretches of the layout are passed over, so a CSV cannot write to them by name.
    if (f.enc != Enc::unused && name == f.name) return &f;
  }
  return nullptr;
}

void set_inventory_cell(InventoryRecord& r, const std::string& column, const std::string& value) {
  // The number is already in the record, set by new_part or matched by the probe. Writing the raw
  // cell over it could store a form that later lookups would not match.
  if (column == "part_number") return;
  if (column == "stock") {
    try {
      set_field_from_text(r.bytes(), InventoryRecord::F::stock_count_a, value);
    } catch (const std::invalid_argument&) {
      // The message is made again under the name the user typed, as the field's own error would
      // speak of stock_count_a. The second count takes the same text, which by then has been
      // accepted.
      throw std::invalid_argument("stock: not a whole number '" + value + "'");
    }
    set_field_from_text(r.bytes(), InventoryRecord::F::stock_count_b, value);
    return;
  }
  const FieldSpec* f = inventory_column(column);
  // f is not checked for null because refuse_unknown_part_columns has already turned away any
  // column without a field.
  if (std::string_view(f->name) == InventoryRecord::F::last_sale_date.name) {
    if (auto why = date_refusal(rtrim(value), DateForm::mm_dd_yy))
      throw std::invalid_argument("last_sale_date: " + *why);
  }
  set_field_from_text(r.bytes(), *f, value);
}

// What an import would do to a hashed file, before it is written: the rows that add a
// record, those that change one already on file (named for the message), and every
// row that cannot be placed.
struct ImportPlan {
  // A part added by one row and met again in a later row counts once, as added. A part on file
  // counts as changed for each row that names it, even if the row gives the values it already has.
  int added = 0;
  std::vector<std::string> changed;  // part numbers already on file that a row changes
  std::vector<std::string> problems;
};

// A key given twice in one CSV: the second row is a bad row, since only one of the two
// could be stored and the file would not say which.
class KeysSeen {
 public:
  explicit KeysSeen(std::string word) : word_(std::move(word)) {}
  // Whether the row may go on; a repeat is a problem of the plan.
  bool first(const std::string& stored, int line, const std::string& where, ImportPlan& plan) {
    const auto [it, fresh] = lines_.emplace(stored, line);
    if (!fresh)
      plan.problems.push_back(where + word_ + " " + ltrim(stored) + " is also on line " +
                              std::to_string(it->second) + "; it can be placed once");
    return fresh;
  }

 private:
  std::string word_;
  std::map<std::string, int> lines_;
};

// An unknown column makes every row doubtful: said at once, with the rows' own faults.
void refuse_unknown_part_columns(const CsvTable& csv, const std::string& source) {
  std::vector<std::string> unknown;
  for (const std::string& c : csv.columns) {
    if (c != "part_number" && c != "stock" && !inventory_column(c))
      unknown.push_back(source + ":" + std::to_string(csv.header_line) + ": unknown column '" + c +
                        "'");
  }
  if (unknown.empty()) return;
  // Rows of the wrong width are added to the list, so that one run shows both kinds of fault.
  unknown.insert(unknown.end(), csv.problems.begin(), csv.problems.end());
  refuse_rows(unknown);
}

// Every row of the CSV into the table in memory (a new part where the slot is empty),
// its faults into the plan's problems.
ImportPlan plan_parts(Tool& tool, SlotTable<InventoryRecord>& table, double size,
                      const CsvTable& csv, const std::string& source) {
  const int part_col = csv.column("part_number");
  ImportPlan plan;
  plan.problems = csv.problems;
  std::set<int64_t> added_here;
  KeysSeen seen("part number");
  Progress shown(tool, "importing " + source, int64_t(csv.rows.size()));
  for (size_t i = 0; i < csv.rows.size(); ++i) {
    shown.at(int64_t(i));
    const auto& row = csv.rows[i];
    const std::string where = source + ":" + std::to_string(csv.lines[i]) + ": ";
    std::string why;
    const std::optional<std::string> stored = stored_number(row[size_t(part_col)], why);
    if (!stored) {
      plan.problems.push_back(where + why);
      continue;
    }
    if (!seen.first(*stored, csv.lines[i], where, plan)) continue;
    const int64_t home = inventory_slot(part_hash(part_key(*stored)), size);
    const int64_t slot =
        place(table, home, *stored, [](const InventoryRecord& r) { return r.part_number(); });
    if (slot == 0) {
      plan.problems.push_back(where + "no free slot for " + ltrim(*stored) + " in " +
                              table.path() + " (" + std::to_string(table.used()) + " of " +
                              std::to_string(int64_t(size) - 1) +
                              " slots used); give the file a larger table size");
      continue;
    }
    InventoryRecord& rec = table.at(slot);
    if (rec.is_empty_slot()) {
      rec = new_part(*stored);
      added_here.insert(slot);
      ++plan.added;
    } else if (!added_here.count(slot)) {
      plan.changed.push_back(ltrim(*stored));
    }
    try {
      for (size_t c = 0; c < csv.columns.size(); ++c)
        set_inventory_cell(rec, csv.columns[c], row[c]);
    } catch (const std::invalid_argument& e) {
      plan.problems.push_back(where + e.what());
    } catch (const BasicError& e) {
      plan.problems.push_back(where + e.what());
    }
    table.mark(slot);
  }
  shown.at(int64_t(csv.rows.size()));
  return plan;
}

ImportPlan plan_supersedes(SlotTable<SupersedeRecord>& table, int size, const CsvTable& csv,
                           const std::string& source) {
  const int old_col = csv.column("old_part_number");
  const int new_col = csv.column("new_part_number");
  ImportPlan plan;
  plan.problems = csv.problems;
  std::set<int64_t> added_here;
  KeysSeen seen("old part number");
  for (size_t i = 0; i < csv.rows.size(); ++i) {
    const auto& row = csv.rows[i];
    const std::string where = source + ":" + std::to_string(csv.lines[i]) + ": ";
    std::string why_old, why_new;
    const std::optional<std::string> old_number = stored_number(row[size_t(old_col)], why_old);
    const std::optional<std::string> new_number = stored_number(row[size_t(new_col)], why_new);
    if (!old_number || !new_number) {
      plan.problems.push_back(where + (old_number ? "new " + why_new : "old " + why_old));
      continue;
    }
    if (!seen.first(*old_number, csv.lines[i], where, plan)) continue;
    const int64_t home = supersede_slot(part_hash(part_key(*old_number)), size);
    const int64_t slot = place(table, home, *old_number,
                               [](const SupersedeRecord& r) { return r.old_part_number(); });
    if (slot == 0) {
      plan.problems.push_back(where + "no free slot for " + ltrim(*old_number) + " in " +
                              table.path());
      continue;
    }
    SupersedeRecord& rec = table.at(slot);
    if (rec.is_empty_slot()) {
      added_here.insert(slot);
      ++plan.added;
    } else if (!added_here.count(slot)) {
      plan.changed.push_back(ltrim(*old_number));
    }
    rec.set_old_part_number(*old_number);
    rec.set_new_part_number(*new_number);
    table.mark(slot);
  }
  return plan;
}

// Refuses a plan with bad rows, or one that changes records on file without --replace.
template <class R>
void check_plan(SlotTable<R>& table, const ImportPlan& plan, const std::string& source,
                bool replace, const char* record_word) {
  if (!plan.problems.empty()) refuse_rows(plan.problems);
  if (plan.changed.empty() || replace) return;
  std::string named;
  for (size_t i = 0; i < plan.changed.size() && i < 5; ++i)
    named += (i ? ", " : "") + plan.changed[i];
  if (plan.changed.size() > 5) named += ", ...";
  refuse_without_replace(table.path() + " already holds " +
                             count_of(int64_t(plan.changed.size()), record_word) + " of " +
                             source + " (" + named + ")",
                         "importing would change them");
}

// The name of a slot in a refusal: the part it holds, or the free slot a new part takes.
template <class R, class Number>
std::function<std::string(int64_t)> slot_name(SlotTable<R>& table, const char* file,
                                             Number number_of) {
  return [&table, file, number_of](int64_t slot) {
    const R& r = table.at(slot);
    const std::string where = "slot " + std::to_string(slot) + " of " + file;
    if (r.is_empty_slot()) return where;
    return "part " + ltrim(number_of(r)) + " (" + where + ")";
  };
}

// Plans the import, and for an import into a live data set (`beside_stations`) takes
// the lock of every slot it will write, as a station takes a part's slot for a sale,
// then reads the table again under them and plans once more, so that what is written
// is the station's latest record with the row's values over it: a station in the
// middle of a part keeps the import waiting, and then its sale is not undone. Writes
// the slots, keeping a dated copy first when records on file change.
template <class R, class Plan, class Number>
ImportPlan import_into(Tool& tool, SlotTable<R>& table, Plan plan_rows, const std::string& source,
                       bool replace, const char* record_word, const char* file, Number number_of,
                       bool beside_stations) {
  ImportPlan plan = plan_rows();
  check_plan(table, plan, source, replace, record_word);
  HeldLocks locks;
  if (beside_stations) {
    check_no_sale_is_pending(tool);
    // The slots the rows take are found from the part numbers on file, which no station
    // changes; another import meanwhile could, so the set is checked once locked.
    for (int round = 0;; ++round) {
      const std::set<int64_t> slots = table.changed();
      std::vector<WantedLock> wanted;
      const auto name = slot_name(table, file, number_of);
      for (int64_t slot : slots) wanted.push_back(WantedLock{&table.file(), slot, 1, name, {}});
      locks = take_locks(tool, wanted);
      table.read_all();
      plan = plan_rows();
      check_plan(table, plan, source, replace, record_word);
      if (std::includes(slots.begin(), slots.end(), table.changed().begin(),
                        table.changed().end()))
        break;
      if (round == 3)
        throw ToolError(table.path() + " changed while it was read; nothing was written. Try again.");
    }
  }
  if (!plan.changed.empty()) keep_dated_copies(tool, {table.path()});
  table.write_back();
  return plan;
}

ImportPlan import_parts(Tool& tool, const CsvTable& csv, const std::string& source, bool replace,
                        const std::string& path, double size, bool beside_stations) {
  SlotTable<InventoryRecord> table(tool, path, kInventoryFileName, size);
  if (csv.column("part_number") < 0) throw ToolError(source + ": no part_number column");
  refuse_unknown_part_columns(csv, source);
  return import_into(
      tool, table, [&] { return plan_parts(tool, table, size, csv, source); }, source, replace,
      "part", "#INV.DAT", [](const InventoryRecord& r) { return r.part_number(); },
      beside_stations);
}

ImportPlan import_supersedes(Tool& tool, const CsvTable& csv, const std::string& source,
                             bool replace, const std::string& path, int size,
                             bool beside_stations) {
  SlotTable<SupersedeRecord> table(tool, path, kSupersedeFileName, size);
  if (csv.column("old_part_number") < 0 || csv.column("new_part_number") < 0)
    throw ToolError(source + ": needs the columns old_part_number and new_part_number");
  return import_into(
      tool, table, [&] { return plan_supersedes(table, size, csv, source); }, source, replace,
      "replaced part number", "#USE.DAT",
      [](const SupersedeRecord& r) { return r.old_part_number(); }, beside_stations);
}

// The CSV file an import names, in code page 437.
CsvTable import_csv(Tool& tool, const Args& args, const std::string& name) {
  return read_csv_table(text_in(read_input_file(tool, name), encoding_option(args), name), name);
}

int run_inventory(Tool& tool, const Args& args) {
  check_flags(args, {"--replace"}, {"--encoding"});
  const Args pos = positional(args, {"--encoding"});
  if (pos.size() == 2 && pos[0] == "import") {
    const CsvTable csv = import_csv(tool, args, pos[1]);
    const TableSizes sizes = read_table_sizes(tool);
    const ImportPlan p = import_parts(tool, csv, pos[1], has_flag(args, "--replace"),
                                      tool.path(kInventoryFileName), sizes.inventory, true);
    tool.out << "placed " << count_of(p.added + int64_t(p.changed.size()), "part") << " in "
             << kInventoryFileName << " (" << p.added << " new, " << p.changed.size()
             << " changed)\n";
    return 0;
  }
  if (pos.size() == 2 && pos[0] == "find") {
    const TableSizes sizes = read_table_sizes(tool);
    auto inv =
        tool.fs.open_records_for_reading(tool.path(kInventoryFileName), InventoryRecord::kLength);
    auto sup =
        tool.fs.open_records_for_reading(tool.path(kSupersedeFileName), SupersedeRecord::kLength);
    const PartPlace p = locate_part(*inv, *sup, sizes.inventory, sizes.supersede, pos[1]);
    if (p.slot == 0) {
      tool.out << pos[1] << ": not on file (" << count_of(p.probes, "slot") << " read)\n";
      return 1;
    }
    tool.out << pos[1] << ": slot " << p.slot << " (" << count_of(p.probes, "slot") << " read)";
    if (p.superseded) tool.out << ", superseded by " << ltrim(p.part_number);
    tool.out << "\n";
    for (const FieldSpec& f : InventoryRecord::kLayout) {
      if (f.enc != Enc::unused)
        tool.out << "  " << f.name << "=" << format_field(p.record.raw, f) << "\n";
    }
    return 0;
  }
  throw UsageError("inventory needs 'import FILE.csv' or 'find PART'");
}

int run_supersede(Tool& tool, const Args& args) {
  check_flags(args, {"--replace"}, {"--encoding"});
  const Args pos = positional(args, {"--encoding"});
  if (pos.size() != 2 || pos[0] != "import") throw UsageError("supersede needs 'import FILE.csv'");
  const CsvTable csv = import_csv(tool, args, pos[1]);
  const TableSizes sizes = read_table_sizes(tool);
  const ImportPlan p = import_supersedes(tool, csv, pos[1], has_flag(args, "--replace"),
                                         tool.path(kSupersedeFileName), sizes.supersede, true);
  tool.out << "placed " << count_of(p.added + int64_t(p.changed.size()), "replaced part number")
           << " in " << kSupersedeFileName << " (" << p.added << " new, " << p.changed.size()
           << " changed)\n";
  return 0;
}

// --- The demo shop's parts ---------------------------------------------------------

struct PartFamily {
  // A part number is the prefix followed directly by a size, and the same size ends the
  // description. base_price is the level A price of the first size in the list.
  const char* prefix;
  const char* description;
  const char* unit;
  double base_price;
  std::vector<const char*> sizes;
};

// A price in whole cents.
std::string money(double v) {
  char buf[32];
  // Rounds to the nearest cent with halves going up before printing: 0.1944 becomes 19.44 cents,
  // then 19, and prints as 0.19.
  std::snprintf(buf, sizeof buf, "%.2f", std::floor(v * 100 + 0.5) / 100);
  return buf;
}

// The demo's parts: each family's sizes, priced up 8% a size from the family's price.
std::vector<PartFamily> demo_part_families() {
  // The order counts, since demo_parts_csv derives each part's stock from its place in the whole
  // list. A prefix with its size must stay within 15 characters or the import refuses it.
  return {
      {"HB-",
       "HEX BOLT GR5",
       "EA",
       0.18,
       {"1420", "1424", "1432", "1448", "5616", "5624", "5632", "5648", "3816", "3824", "3832",
        "3848", "1213", "1216"}},
      {"HN-", "HEX NUT GR5", "EA", 0.06, {"14", "516", "38", "716", "12", "916", "58", "34"}},
      {"FW-", "FLAT WASHER", "EA", 0.04, {"14", "516", "38", "716", "12", "58", "34"}},
      {"LW-", "LOCK WASHER", "EA", 0.05, {"14", "516", "38", "12", "58"}},
      {"CS-", "CAP SCREW SS", "EA", 0.42, {"832", "1024", "1032", "1420", "5618", "3816"}},
      {"FLT-",
       "OIL FILTER",
       "EA",
       6.95,
       {"100", "110", "120", "130", "140", "150", "160", "170", "180", "190", "200", "210"}},
      {"AF-", "AIR FILTER", "EA", 14.50, {"300", "310", "320", "330", "340", "350", "360", "370"}},
      {"FF-", "FUEL FILTER", "EA", 9.25, {"500", "510", "520", "530", "540", "550"}},
      {"BELT-A",
       "V-BELT A SECTION",
       "EA",
       11.40,
       {"26", "28", "30", "31", "32", "34", "36", "38", "40", "42", "44", "46", "48", "50"}},
      {"BELT-B",
       "V-BELT B SECTION",
       "EA",
       15.80,
       {"34", "36", "38", "40", "42", "46", "50", "55", "60", "65", "70"}},
      {"HOSE-", "HYDRAULIC HOSE PER FT", "FT", 4.10, {"04", "06", "08", "10", "12", "16"}},
      {"HC-", "HOSE CLAMP", "EA", 1.15, {"06", "08", "10", "12", "16", "20", "24", "28", "32"}},
      {"BRG-",
       "BALL BEARING",
       "EA",
       8.60,
       {"6200", "6201", "6202", "6203", "6204", "6205", "6206", "6300", "6301", "6302", "6303",
        "6304"}},
      {"SEAL-",
       "OIL SEAL",
       "EA",
       3.75,
       {"1000", "1125", "1250", "1375", "1500", "1625", "1750", "2000"}},
      {"SPK-", "SPARK PLUG", "EA", 3.20, {"14", "18", "24", "28", "34"}},
      {"LAMP-", "LAMP BULB", "EA", 2.40, {"1156", "1157", "194", "3157", "9006", "H11", "H4"}},
      {"FUSE-", "BLADE FUSE", "EA", 0.55, {"5", "10", "15", "20", "25", "30"}},
      {"WIRE-", "PRIMARY WIRE SPOOL", "RL", 12.90, {"10", "12", "14", "16", "18"}},
      {"CHN-", "ROLLER CHAIN PER FT", "FT", 7.35, {"35", "40", "50", "60", "80"}},
      {"SPR-", "SPROCKET", "EA", 18.75, {"4012", "4015", "4018", "5012", "5015", "5018", "6015"}},
      {"GRS-", "GREASE CARTRIDGE", "EA", 4.95, {"EP2", "MOLY", "HT", "MAR"}},
      {"OIL-", "MOTOR OIL QT", "QT", 5.25, {"5W20", "5W30", "10W30", "15W40", "SAE30"}},
      {"HYD-", "HYDRAULIC FLUID GAL", "GL", 24.50, {"AW32", "AW46", "AW68", "UTF"}},
      {"BAT-", "BATTERY", "EA", 119.00, {"24F", "35", "65", "75", "78", "GC2"}},
      {"TAPE-", "ELECTRICAL TAPE", "RL", 2.10, {"BLK", "RED", "WHT", "BLU", "GRN"}},
      {"GLV-", "WORK GLOVES PAIR", "PR", 6.80, {"S", "M", "L", "XL"}},
      {"PNT-", "SPRAY PAINT", "CN", 7.45, {"BLK", "WHT", "RED", "YEL", "GRY", "ALU"}},
      {"SAW-", "CHAIN SAW", "EA", 389.00, {"16", "18", "20"}},
      {"GEN-", "PORTABLE GENERATOR", "EA", 749.00, {"3500", "5000"}},
      {"PMP-", "TRANSFER PUMP", "EA", 159.00, {"12V", "AC", "HAND"}},
      {"PIN-", "COTTER PIN PK", "PK", 1.95, {"116", "332", "18", "532", "316", "14", "516", "38"}},
      {"RIV-", "POP RIVET PK", "PK", 3.10, {"18S", "18L", "532S", "532L", "316S", "316L"}},
      {"OR-",
       "O-RING",
       "EA",
       0.35,
       {"010", "012", "014", "016", "018", "020", "110", "112", "114", "116", "210", "212"}},
      {"GK-",
       "GASKET SHEET",
       "EA",
       8.90,
       {"116", "332", "18", "CORK", "RUBR", "FIBR", "COPR", "HITM"}},
      {"CLV-", "CLEVIS PIN", "EA", 1.25, {"14", "516", "38", "12", "58", "34"}},
      {"KEY-", "KEYSTOCK 12IN", "EA", 2.75, {"316", "14", "516", "38", "12"}},
      {"SWT-", "TOGGLE SWITCH", "EA", 4.60, {"SPST", "SPDT", "DPST", "DPDT", "MOM", "LIT"}},
      {"RLY-", "AUTOMOTIVE RELAY", "EA", 7.95, {"30A", "40A", "5P", "FL"}},
      {"TERM-",
       "WIRE TERMINAL PK",
       "PK",
       5.40,
       {"RR", "RB", "RY", "SR", "SB", "SY", "BR", "BB", "BY", "FQ"}},
      {"ZIP-", "CABLE TIES PK", "PK", 4.25, {"4", "8", "11", "14", "24"}},
      {"TIRE-", "IMPLEMENT TIRE", "EA", 64.00, {"1580", "1680", "2050", "2080", "2380", "2580"}},
      {"TUBE-", "INNER TUBE", "EA", 18.50, {"15", "16", "20", "23"}},
      {"LUG-", "WHEEL LUG NUT", "EA", 1.45, {"12M", "14M", "12S", "916", "58", "M14"}},
      {"VLV-", "BALL VALVE", "EA", 12.60, {"14", "38", "12", "34", "1"}},
  };
}

}  // namespace

std::string demo_parts_csv() {
  std::string csv = "part_number,description,unit,price,price_b,price_c,price_d,cost,stock\n";
  // n runs on across the families while i starts again in each, so stock varies over the whole
  // list and price only within a family.
  int n = 0;
  for (const PartFamily& f : demo_part_families()) {
    for (size_t i = 0; i < f.sizes.size(); ++i, ++n) {
      // The 8% is of the family's price and does not compound: the third oil filter is 6.95 times
      // 1.16, which prints as 8.06.
      const double a = f.base_price * (1.0 + 0.08 * double(i));
      // Gives a repeatable spread from 5 to 184: part 0 gets 5, part 1 gets 42 and part 5, where
      // 185 leaves 5, gets 10.
      const int stock = 5 + (n * 37) % 180;
      // Cells are joined without quotes, so a description must not hold a comma. The lower levels
      // and the cost come from the unrounded price: SAW-16 at 389.00 has 369.55, 350.10 and
      // 330.65, and costs 241.18.
      csv += std::string(f.prefix) + f.sizes[i] + "," + f.description + " " + f.sizes[i] + "," +
             f.unit + "," + money(a) + "," + money(a * 0.95) + "," + money(a * 0.90) + "," +
             money(a * 0.85) + "," + money(a * 0.62) + "," + std::to_string(stock) + "\n";
    }
  }
  return csv;
}

std::string demo_supersedes_csv() {
  // Each new number is one of the demo's parts and none of the old ones is, so looking up an old
  // number has to go through #USE.DAT.
  return "old_part_number,new_part_number\n"
         "FLT-95,FLT-100\n"
         "BELT-A29,BELT-A30\n"
         "SPK-12,SPK-14\n"
         "BAT-24,BAT-24F\n"
         "OLD-SAW-16,SAW-16\n";
}

void write_demo_inventory(Tool& tool, const std::string& inventory_path, float inventory_size,
                          const std::string& supersede_path, int supersede_size) {
  import_parts(tool, read_csv_table(demo_parts_csv(), "demo parts"), "demo parts", false,
               inventory_path, inventory_size, false);
  import_supersedes(tool, read_csv_table(demo_supersedes_csv(), "demo supersedes"),
                    "demo supersedes", false, supersede_path, supersede_size, false);
}

const Command kInventoryCommand{
    "inventory",
    "place parts in #INV.DAT by their hash (import CSV), or look one up",
    "usage: tilldata [--data DIR] inventory import FILE.csv [--replace]\n"
    "                                  [--encoding utf8|cp437]\n"
    "       tilldata [--data DIR] inventory find PART\n\n"
    "import places every row of FILE.csv at the slot its part number hashes to (the\n"
    "table size N is inventory_table_size of #PGM.DAT), probing on as the station does.\n"
    "A part already on file is changed in place only with --replace, which first keeps a\n"
    "dated copy of #INV.DAT beside it. Every row is checked first (numbers, dates\n"
    "MM-DD-YY, a free slot for each new part, each part number once); when any is bad,\n"
    "every bad row is listed with its line number and nothing is written. The slot of\n"
    "every part it writes is locked first, as a station locks a part it sells: while a\n"
    "station holds one the import waits (--wait), then refuses and writes nothing; the\n"
    "columns it does not name keep what the station wrote. The text is UTF-8 (or\n"
    "--encoding cp437), stored in code page 437. The header row names the columns:\n"
    "part_number (required), description, unit, item_code, item_ref, stock (both stock\n"
    "counts) or stock_count_a and stock_count_b, price (level A) and price_b, price_c,\n"
    "price_d, cost, units_sold_total, units_sold_period, period_stamp, last_sale_date,\n"
    "deleted_flag (Y), history_code (hex).\n\n"
    "find looks PART up the way the station does (through #USE.DAT when it was replaced)\n"
    "and shows its slot and fields.\n",
    run_inventory,
};

const Command kSupersedeCommand{
    "supersede",
    "place replaced part numbers in #USE.DAT by their hash (import CSV)",
    "usage: tilldata [--data DIR] supersede import FILE.csv [--replace]\n"
    "                                  [--encoding utf8|cp437]\n\n"
    "Places every row of FILE.csv (columns old_part_number and new_part_number) at the\n"
    "slot the old number hashes to in #USE.DAT (supersede_table_size of #PGM.DAT). The\n"
    "station then invoices an old number under its new one. An old number already on\n"
    "file is changed only with --replace (a dated copy of #USE.DAT is kept first); bad\n"
    "rows (an old number given twice among them) are all listed and nothing is written.\n"
    "The slots written are locked first, as inventory import locks its parts.\n",
    run_supersede,
};

}  // namespace till::tilldata
