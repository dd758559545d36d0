// `tilldata init DIR [--demo]`: every data file the programs open, each with a valid
// header record, so that both programs start on a fresh directory; the folder made one
// that a group of users shares (--group); and what remains to be set up, said.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <system_error>

#include "foundation/config.h"
#include "records/accounting.h"
#include "records/inventory.h"
#include "records/redo_file.h"
#include "records/sales.h"
#include "records/station_files.h"
#include "records/station_register.h"
#include "records/void_log.h"
#include "tools/tilldata/backup.h"
#include "tools/tilldata/beside_stations.h"
#include "tools/tilldata/customers.h"
#include "tools/tilldata/demo.h"
#include "tools/tilldata/file_set.h"
#include "tools/tilldata/program_data.h"
#include "tools/tilldata/tool.h"

namespace till::tilldata {

namespace {

// Creates a data directory in which each file already has its header or its empty slots. run_init
// reads the options, makes the directory and looks at what is there; then it stops, keeps dated
// copies, or narrows the work to the absent files. write_data_set does the writing, asking wanted
// before each file it writes itself. The table sizes chosen in run_init go both into the program
// data file and into the lengths of the two hashed files, and the two must agree. The demo's parts
// come after those files, since importing them reads the sizes back and fills the empty slots.
constexpr int kDefaultInventorySize = 1000;
constexpr int kDefaultSupersedeSize = 200;
// The posting categories the station uses run up to 27.
constexpr int kPostingCategories = 27;

struct InitOptions {
  std::string dir;
  bool demo = false;
  bool force = false;
  bool missing = false;  // only the files that are not there
  bool parents = false;  // the folders DIR goes in are made too
  std::string group;     // the users' group that shares the folder
  int inventory_size = kDefaultInventorySize;
  int supersede_size = kDefaultSupersedeSize;
};

// An absent option gives the fallback; anything but a whole number in range is an error, so "12x"
// is refused and not read as 12.
int size_option(const Args& args, std::string_view name, int fallback) {
  const std::string v = option_value(args, name);
  if (v.empty()) return fallback;
  int n = 0;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
  // The import's slot table has size - 1 slots, so 2 is the least that leaves one. The upper limit
  // keeps the supersede size within the int16 it is read back from.
  if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 2 || n > 32000) {
    throw UsageError(std::string(name) + " must be a number from 2 to 32000");
  }
  return n;
}

// A file of `count` copies of one record.
template <class R>
std::string repeated(const R& rec, int count) {
  std::string out;
  // Records follow one another with no separator, so the file is exactly kLength times count
  // bytes.
  out.reserve(R::kLength * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out.append(rec.raw.begin(), rec.raw.end());
  return out;
}

// Record 1 of a growing file: blanks, with the next-record counter at 2.
template <class R>
R header_with_next(const FieldSpec& counter) {
  R h;
  h.raw.fill(' ');
  // Record 1 is this header, so the first record added to the file will be record 2.
  store_next_record(h.bytes(), counter, 2);
  return h;
}

// The record's raw bytes as a string. Joining such strings gives a valid file because a record's
// place follows from its fixed length alone.
template <class R>
std::string bytes_of(const R& rec) {
  return std::string(rec.raw.begin(), rec.raw.end());
}

std::string today_mmddyy(Clock& clock) {
  const DateTime t = clock.now();
  char buf[16];
  // The remainders hold each part to two digits, so the text is always eight characters wide: 5
  // March 2026 gives 03-05-26.
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", t.month % 100, t.day % 100, t.year % 100);
  return buf;
}

// --- Numbers that go on ----------------------------------------------------------------

// The last data record of a growing file (by its counter, never past the end), read
// read-only; nothing when the file is missing or holds none.
template <class R>
std::optional<R> last_record(Tool& tool, const std::string& dir, std::string_view name,
                             const FieldSpec& counter) {
  const std::string path = path_in(dir, std::string(name));
  if (!tool.fs.exists(path)) return std::nullopt;
  auto file = tool.fs.open_records_for_reading(path, int(R::kLength));
  const int64_t last = last_counted_record(*file, counter);
  if (last < 2) return std::nullopt;
  return read_record<R>(*file, last);
}

// The number of the last line of the void log (numbers given up at the printer), by the
// log's order.
std::optional<int> latest_void_number(Tool& tool, const std::string& dir) {
  const std::vector<VoidEntry> voids = read_void_log(tool.fs, dir);
  if (voids.empty()) return std::nullopt;
  return voids.back().invoice_number;
}

struct LatestInvoice {
  int number = 0;
  std::string file;
};

// What the side files (station + ".RDO") hold: the invoice number of every sale whose
// record images are there (it was being written, or was written), and the side files
// that hold a sale's intent alone (its number, if it took one, is in the register only).
struct SideFiles {
  std::vector<LatestInvoice> numbered;
  std::vector<std::string> intent_only;
  std::vector<std::string> with_a_sale;  // either
};

SideFiles side_files(Tool& tool, const std::string& dir) {
  SideFiles found;
  std::vector<std::string> names = tool.fs.list_directory(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (!name.ends_with(kRedoSuffix) || name.size() == kRedoSuffix.size()) continue;
    std::unique_ptr<RecordFile> file =
        tool.fs.open_records_for_reading(path_in(dir, name), kRedoBlockLength);
    std::vector<uint8_t> head(kRedoBlockLength);
    file->read(1, head);
    RedoFile redo(*file);
    const uint64_t id = redo_identity(head);
    if (!redo.read_intent(id)) continue;  // none, cleared, or damaged
    found.with_a_sale.push_back(name);
    if (const std::optional<RedoPlan> plan = redo.read_plan(id))
      found.numbered.push_back({plan->invoice_number, name});
    else
      found.intent_only.push_back(name);
  }
  return found;
}

// The numbers the register of stations holds: a sale pending or a number void (taken,
// perhaps printed, not yet in the files), and each station's last sale written.
std::vector<LatestInvoice> register_numbers(Tool& tool, const std::string& dir) {
  std::vector<LatestInvoice> out;
  const std::string path = path_in(dir, std::string(kStationRegisterName));
  if (!tool.fs.exists(path)) return out;
  auto file = tool.fs.open_records_for_reading(path, kRegisterRecordLength);
  for (const StationEntry& e : StationRegister(*file).read_all()) {
    if (e.damaged) continue;
    const std::string of = std::string(kStationRegisterName) + " (station " + e.station_id;
    if (e.state == StationState::intended || e.state == StationState::voided)
      out.push_back({e.invoice_number,
                     of + (e.state == StationState::intended ? "'s sale pending)" : "'s void number)")});
    if (e.last_invoice != 0) out.push_back({e.last_invoice, of + "'s last sale)"});
  }
  return out;
}

// The invoice number posted last: the last record of the invoice report, the history
// and the journal, the last line of the void log, the numbers the register of stations
// and the side files hold, each by record order, since the counter wraps from 30000 to
// 1 and the highest number need not be the latest. They agree unless a file was cut
// short or the journal was switched off for a while: the latest is the one the others
// are behind in the counter's cycle.
std::optional<LatestInvoice> latest_invoice(Tool& tool, const std::string& dir) {
  std::vector<LatestInvoice> seen;
  if (auto r = last_record<InvoiceReportRecord>(tool, dir, kInvoiceReportFileName,
                                                InvoiceReportHeader::F::next_record))
    seen.push_back({r->invoice_number(), std::string(kInvoiceReportFileName)});
  if (auto r =
          last_record<HistoryRecord>(tool, dir, kHistoryFileName, HistoryHeader::F::next_record))
    seen.push_back({r->invoice_number(), std::string(kHistoryFileName)});
  if (auto r =
          last_record<JournalRecord>(tool, dir, kJournalFileName, JournalHeader::F::next_record)) {
    int n = 0;
    const std::string ref = rtrim(ltrim(r->reference()));
    std::from_chars(ref.data(), ref.data() + ref.size(), n);
    seen.push_back({n, std::string(kJournalFileName)});
  }
  if (auto n = latest_void_number(tool, dir)) seen.push_back({*n, std::string(kVoidLogName)});
  for (LatestInvoice& l : register_numbers(tool, dir)) seen.push_back(std::move(l));
  for (LatestInvoice& l : side_files(tool, dir).numbered) seen.push_back(std::move(l));
  std::erase_if(seen, [](const LatestInvoice& l) {
    return l.number < 1 || l.number > kLastInvoiceNumber;
  });
  if (seen.empty()) return std::nullopt;
  auto behind = [](int a, int b) {  // b is a or before it
    return invoice_numbers_ahead(b, a) < kLastInvoiceNumber / 2;
  };
  for (const LatestInvoice& a : seen) {
    if (std::all_of(seen.begin(), seen.end(), [&](const LatestInvoice& b) { return behind(a.number, b.number); }))
      return a;
  }
  return seen.front();
}

// With the register of stations lost, a side file that still holds a sale may be a sale
// on its way to the files (its number taken, perhaps printed) or one written already: the
// register said which, and under which number. None of them is completed (a side file
// never brings a sale back on its own: a station makes a new register, with a new data
// set number, and its side files then belong to no sale); each is said, for the
// station's printout to be checked. Empty while the register is there.
SideFiles sales_the_lost_register_held(Tool& tool, const std::string& dir) {
  if (tool.fs.exists(path_in(dir, std::string(kStationRegisterName)))) return {};
  return side_files(tool, dir);
}

// The order number of the last receivable on file: the only file that keeps one.
std::optional<int> latest_order_number(Tool& tool, const std::string& dir) {
  const auto r = last_record<AgingRecord>(tool, dir, kAgingFileName, AgingHeader::F::next_record);
  if (!r) return std::nullopt;
  const std::string text = rtrim(ltrim(r->order_number()));
  int n = 0;
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), n);
  if (parsed.ec != std::errc() || n < 1 || n > int(kHighestOrderNumber)) return std::nullopt;
  return n;
}

// --- The files -----------------------------------------------------------------------

std::string program_data(const InitOptions& o, Clock& clock, int next_order) {
  ProgramDataImage pgm;
  const DateTime t = clock.now();
  pgm.set("business_date", today_mmddyy(clock))
      .set("date_banner", date_banner_of(t.month, t.day, t.year % 100));
  pgm.set("company_name", "YOUR COMPANY NAME.");
  pgm.set("inventory_table_size", std::to_string(o.inventory_size))
      .set("supersede_table_size", std::to_string(o.supersede_size));
  pgm.set("letterhead_switch", "1").set("default_label_type", "1").set("top_offset", "0");
  pgm.set("invoice_form_style", "0").set("card_reader_mode", "0");
  pgm.set("current_period", "1")
      .set("next_order_number", std::to_string(next_order))
      .set("highest_order_number", std::to_string(next_order));
  pgm.set("tone_frequency", "800").set("primary_colour", "14").set("secondary_colour", "15");
  pgm.set("background_colour", "1");
  for (const char* port :
       {"printer_port_1", "printer_port_2", "printer_port_3", "label_printer", "invoice_printer"}) {
    pgm.set(port, "LPT1:");
  }
  pgm.set("invoice_copies", "1");
  if (o.demo) set_demo_program_data(pgm);
  return pgm.content();
}

// Every file written here, for the check that init does not overwrite a data set.
std::vector<std::string> file_names(const InitOptions& o) {
  // Keep this in step with write_data_set. A file written there but absent here would be replaced
  // without being noticed, without a dated copy, and without being named in the messages.
  std::vector<std::string> names = {std::string(kProgramDataFileName),
                                    "I-CUST.DAT",
                                    "A-CUST.DAT",
                                    "Z-CUST.DAT",
                                    std::string(kInventoryFileName),
                                    std::string(kSupersedeFileName),
                                    std::string(kSalesFileName),
                                    std::string(kHistoryFileName),
                                    std::string(kInvoiceReportFileName),
                                    std::string(kAgingFileName),
                                    std::string(kGlTableFileName),
                                    std::string(kJournalFileName),
                                    std::string(kGlAccountFileName),
                                    std::string(kEmployeeFileName),
                                    std::string(kSerialFileName),
                                    "DEPOSIT.DAT"};
  // These belong to the demo only, so a plain --force run neither copies nor replaces them.
  if (o.demo) {
    names.push_back(kDemoLetterName);
    names.push_back("COUNTRY.DAT");
    names.push_back("AREACODE.TXT");
  }
  return names;
}

// The files of one run of init, all put in place together: every file of a new data
// set, or with --missing only the missing ones.
class NewFiles {
 public:
  NewFiles(Tool& tool, const InitOptions& o, std::vector<std::string> names)
      : names_(std::move(names)),
        set_(tool, o.dir, names_, o.missing ? PendingSales::allow : PendingSales::refuse) {}

  bool wanted(std::string_view name) const {
    return std::find(names_.begin(), names_.end(), name) != names_.end();
  }
  void put(std::string_view name, const std::string& content) {
    if (wanted(name)) set_.put(name, content);
  }
  FileSet& set() { return set_; }
  // What the numbers of the data set went on from, said once the files are in place.
  std::vector<std::string> notes;

 private:
  std::vector<std::string> names_;
  FileSet set_;
};

void write_ledger(const InitOptions& o, NewFiles& files) {
  const std::vector<DemoAccount> accounts = o.demo ? demo_accounts() : std::vector<DemoAccount>{};
  GlTableRecord blank_category;
  blank_category.raw.fill(' ');
  std::vector<GlTableRecord> table(kPostingCategories, blank_category);
  GlAccountHeader gl_header;
  gl_header.raw.fill(' ');
  // Accounts are records 2 to the count - 1.
  gl_header.set_account_count(static_cast<int16_t>(accounts.size() + 2));
  std::string gl = bytes_of(gl_header);
  for (const DemoAccount& a : accounts) {
    table[static_cast<size_t>(a.category - 1)].set_account_number(a.account_number);
    GlAccountRecord r;
    r.raw.fill(' ');
    r.set_account_number(a.account_number);
    r.set_account_name(a.account_name);
    gl += bytes_of(r);
  }
  std::string gltable;
  for (const GlTableRecord& r : table) gltable += bytes_of(r);
  files.put(kGlTableFileName, gltable);
  files.put(kGlAccountFileName, gl);
}

// The customer file and its indexes: new ones (the demo's customers or none), or, where
// the customers are there and only an index is missing, the index rebuilt from them.
void write_customers(Tool& tool, const InitOptions& o, NewFiles& files) {
  const DataSetFiles names = roster_data_set("");
  if (!files.wanted(names.customer_file) && !files.wanted(names.alphabetic_index) &&
      !files.wanted(names.zip_index))
    return;
  CustomerFileHeader header =
      new_customer_header(o.demo ? demo_customer_heading() : "CUSTOMER LIST");
  std::vector<CustomerRecord> customers = o.demo ? demo_customers() : std::vector<CustomerRecord>{};
  if (!files.wanted(names.customer_file)) {
    CustomerFile file(tool.fs.open_records_for_reading(path_in(o.dir, names.customer_file),
                                                       kCustomerRecordLength));
    header = file.peek_header();
    const int64_t last = std::min<int64_t>(header.next_record - 1, file.records().record_count());
    customers.clear();
    for (int64_t r = 2; r <= last; ++r) customers.push_back(file.read(r));
  }
  const CustomerFileContents contents = customer_file_contents(header, customers);
  files.put(names.customer_file, contents.customers);
  files.put(names.alphabetic_index, contents.alphabetic);
  files.put(names.zip_index, contents.zip);
}

// The employee file: its header and the demo's staff, or no one.
std::string employee_file(const InitOptions& o) {
  const std::vector<DemoEmployee> staff = o.demo ? demo_employees() : std::vector<DemoEmployee>{};
  EmployeeHeader employees;
  employees.raw.fill(' ');
  // The end is one past the last employee: three people fill records 2 to 4 and the end is 5. With
  // no staff it is 2.
  employees.set_employee_end(static_cast<int16_t>(staff.size() + 2));
  std::string emp = bytes_of(employees);
  for (const DemoEmployee& e : staff) {
    EmployeeRecord r;
    r.raw.fill(' ');
    r.set_initials(e.initials);
    r.set_employee_name(e.name);
    r.set_employee_code(e.code);
    emp += bytes_of(r);
  }
  return emp;
}

// A new daily sales file: with invoices already on file, its counter goes on after the
// latest of them, so that no number is given twice.
std::string sales_file(Tool& tool, const InitOptions& o, NewFiles& files) {
  SalesHeader sales;
  sales.raw.fill(' ');
  sales.set_current_day_record(0);
  sales.set_next_invoice_number(1);
  if (o.missing && files.wanted(kSalesFileName)) {
    const std::optional<LatestInvoice> latest = latest_invoice(tool, o.dir);
    // A sale the lost register held may have taken any of the next numbers: one is left
    // out for each, so that none is ever given twice.
    const size_t unknown = sales_the_lost_register_held(tool, o.dir).intent_only.size();
    if (latest || unknown > 0) {
      int next = latest ? invoice_number_after(latest->number) : 1;
      for (size_t i = 0; i < unknown; ++i) next = invoice_number_after(next);
      sales.set_next_invoice_number(int16_t(next));
      std::string note = std::string(kSalesFileName) + ": invoices go on from " +
                         std::to_string(next);
      if (latest) note += ", after invoice " + std::to_string(latest->number) + " of " + latest->file;
      if (unknown > 0)
        note += (latest ? " and " : ", ") +
                (unknown == 1 ? "one number left out for the sale whose number the lost "
                              : std::to_string(unknown) +
                                    " numbers left out for the sales whose numbers the lost ") +
                std::string(kStationRegisterName) + " held";
      files.notes.push_back(note);
    }
  }
  return bytes_of(sales);
}

// The order number a new program data file starts from: after the last one on file.
int first_order_number(Tool& tool, const InitOptions& o, NewFiles& files) {
  if (!o.missing || !files.wanted(kProgramDataFileName)) return 1;
  const std::optional<int> latest = latest_order_number(tool, o.dir);
  if (!latest) return 1;
  const int next = *latest + 1 > int(kHighestOrderNumber) ? 1 : *latest + 1;
  files.notes.push_back(std::string(kProgramDataFileName) + ": orders go on from " +
                        std::to_string(next) + ", after order " + std::to_string(*latest) +
                        " of " + std::string(kAgingFileName));
  return next;
}

void write_data_set(Tool& tool, const InitOptions& o, NewFiles& files) {
  files.put(kProgramDataFileName, program_data(o, tool.clock, first_order_number(tool, o, files)));
  write_customers(tool, o, files);

  files.put(kInventoryFileName, repeated(InventoryRecord::empty_slot(), o.inventory_size));
  files.put(kSupersedeFileName, repeated(SupersedeRecord::empty_slot(), o.supersede_size));
  if (o.demo) {
    // The demo's parts are placed by the import into the new, empty tables.
    FileSet& set = files.set();
    write_demo_inventory(tool, set.staging_path(kInventoryFileName), float(o.inventory_size),
                         set.staging_path(kSupersedeFileName), o.supersede_size);
    set.put_written(kInventoryFileName);
    set.put_written(kSupersedeFileName);
  }

  files.put(kSalesFileName, sales_file(tool, o, files));
  files.put(kHistoryFileName,
            bytes_of(header_with_next<HistoryHeader>(HistoryHeader::F::next_record)));
  files.put(kInvoiceReportFileName,
            bytes_of(header_with_next<InvoiceReportHeader>(InvoiceReportHeader::F::next_record)));
  AgingHeader aging = header_with_next<AgingHeader>(AgingHeader::F::next_record);
  set_field_double(aging.bytes(), AgingHeader::F::receivables_total, 0);
  files.put(kAgingFileName, bytes_of(aging));
  files.put(kJournalFileName,
            bytes_of(header_with_next<JournalHeader>(JournalHeader::F::next_record)));
  write_ledger(o, files);

  files.put(kEmployeeFileName, employee_file(o));
  files.put(kSerialFileName,
            bytes_of(header_with_next<SerialHeader>(SerialHeader::F::next_record)));
  files.put("DEPOSIT.DAT",
            bytes_of(header_with_next<DepositHeader>(DepositHeader::F::next_record)));

  if (o.demo) {
    files.put("COUNTRY.DAT", demo_country_file());
    files.put("AREACODE.TXT", demo_area_code_file());
    files.put(kDemoLetterName, demo_letter_file());
  }
}

// The number of records of a hashed file already there, for the table size of a missing
// one beside it: the program data file's size when it is there, or the file's own.
int size_on_file(Tool& tool, const InitOptions& o, std::string_view name, int record_length,
                 bool inventory, int fallback) {
  Tool in_dir{tool};
  in_dir.data_dir = o.dir;
  if (tool.fs.exists(path_in(o.dir, std::string(kProgramDataFileName)))) {
    const TableSizes sizes = read_table_sizes(in_dir);
    const int n = inventory ? int(sizes.inventory) : sizes.supersede;
    if (n >= 2) return n;
  }
  const std::string path = path_in(o.dir, std::string(name));
  if (tool.fs.exists(path)) {
    const int64_t n = tool.fs.open_records_for_reading(path, record_length)->record_count();
    if (n >= 2 && n <= 32000) return int(n);
  }
  return fallback;
}

// Every file of a data set there, locked whole while it is replaced: a station in the
// middle of a sale keeps init --force waiting, then refused. `tool` works in the data set.
HeldLocks lock_data_set(Tool& tool, const InitOptions& o, const std::vector<std::string>& present,
                        std::vector<std::unique_ptr<RecordFile>>& open) {
  std::vector<WantedLock> wanted;
  for (const std::string& name : present) {
    const std::string path = path_in(o.dir, name);
    try {
      open.push_back(tool.fs.open_records(path, 1));
    } catch (const BasicError& e) {
      throw ToolError(std::string(e.what()) + "; nothing was written");
    }
    wanted.push_back(whole_file(*open.back(), path));
    wanted.back().count = std::max<int64_t>(open.back()->record_count() + 1, int64_t{1} << 24);
  }
  return take_locks(tool, wanted);
}

// The folder of the data set. A folder whose parent is missing is most often a mistyped
// name (/srv/til/data): a data set made there would stand beside the shop's, so only
// --parents makes the folders above it.
// True when it made the folder.
bool make_folder(const InitOptions& o) {
  namespace stdfs = std::filesystem;
  std::error_code ec;
  const stdfs::path dir = stdfs::path(o.dir).lexically_normal();
  if (stdfs::is_directory(dir, ec)) return false;
  stdfs::path parent = dir.has_filename() ? dir.parent_path() : dir.parent_path().parent_path();
  if (!o.parents && !parent.empty() && !stdfs::is_directory(parent, ec)) {
    throw ToolError("cannot create " + o.dir + ": the folder " + parent.string() +
                    " it goes in does not exist. Check the name, or give --parents to create " +
                    "the missing folders too");
  }
  if (o.parents)
    stdfs::create_directories(dir, ec);
  else
    stdfs::create_directory(dir, ec);
  if (ec) throw ToolError("cannot create " + o.dir + ": " + ec.message());
  return true;
}

// "rwxrwsr-x", as ls shows a mode.
std::string mode_text(unsigned mode) {
  std::string t = "rwxrwxrwx";
  for (int i = 0; i < 9; ++i)
    if ((mode & (0400u >> i)) == 0) t[size_t(i)] = '-';
  if (mode & 02000) t[5] = (mode & 010) ? 's' : 'S';
  return t;
}

FileSystem::SharedFolder share_folder(Tool& tool, const InitOptions& o) {
  try {
    return tool.fs.share_with_group(o.dir, o.group);
  } catch (const BasicError& e) {
    throw ToolError("cannot give " + o.dir + " to the group " + o.group + ": " + e.what() +
                    (e.code() == err::kPathFileAccess
                         ? " (only root, or the owner of the folder and its files who is a "
                           "member of the group, may)"
                         : ""));
  }
}

void say_shared(Tool& tool, const InitOptions& o, const FileSystem::SharedFolder& shared) {
  tool.out << "gave " << o.dir << " and its " << shared.files << " files to the group " << o.group
           << ":\n  the folder " << mode_text(shared.mode)
           << " (a file made in it takes the group), each file read and write\n"
           << "  for the group, and so every file the programs make there: the users of the\n"
           << "  group share the data set whatever their umask\n";
}

// A word for a shell command line: as it stands when it is plain, else in single quotes.
std::string shell_word(const std::string& word) {
  const bool plain =
      !word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                              "0123456789_/.:,+=@%-") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What a new shop still has to do before its first sale, each step the command to type.
void say_what_remains(Tool& tool, const InitOptions& o) {
  namespace stdfs = std::filesystem;
  std::error_code ec;
  stdfs::path dir = stdfs::absolute(o.dir, ec).lexically_normal();
  if (!dir.has_filename()) dir = dir.parent_path();
  const std::string data = shell_word(dir.string());
  const std::string td = "    tilldata --data " + data + " ";
  const std::string station = shell_word((dir.parent_path() / "station-1").string());
  tool.out << "\nWhat remains before the first sale (as a user of the shop):\n"
           << "  the shop's name, on the screens and the invoices (a full stop ends it):\n"
           << td << "config set company_name 'YOUR SHOP NAME.'\n"
           << "  the parts it sells (tilldata inventory --help for the columns):\n"
           << td << "inventory import parts.csv\n"
           << "  an operator for each person at the counter (initials, name, code):\n"
           << td << "employees add INITIALS 'FULL NAME' CODE\n"
           << "  the log-in at the stations (without it a station opens for anyone):\n"
           << td << "config set require_login Y\n"
           << "  the printers: the ports, and in each station's environment where each one\n"
           << "  goes (a raw print queue, a device, a file):\n"
           << td << "config set invoice_printer LPT1:\n"
           << td << "config set label_printer LPT2:\n"
           << "    export TILL_LPT1='|lp -d laser -o raw' TILL_LPT2='|lp -d labels -o raw'\n"
           << "  then a station, in a working folder of its own:\n"
           << "    mkdir -p " << station << " && cd " << station << " && TILL_DATA=" << data
           << " tillmain\n";
}

int run_init(Tool& tool, const Args& args) {
  check_flags(args, {"--demo", "--force", "--missing", "--parents"},
              {"--inventory-size", "--supersede-size", "--group"});
  const Args pos = positional(args, {"--inventory-size", "--supersede-size", "--group"});
  if (pos.size() != 1) throw UsageError("init needs the directory to create the data set in");
  InitOptions o;
  o.dir = pos[0];
  o.demo = has_flag(args, "--demo");
  o.force = has_flag(args, "--force");
  o.missing = has_flag(args, "--missing");
  o.parents = has_flag(args, "--parents");
  o.group = option_value(args, "--group");
  if (has_flag(args, "--group") && o.group.empty()) throw UsageError("--group needs a group");
  if (o.missing && (o.demo || o.force))
    throw UsageError(
        "--missing adds empty files to a data set; it goes with neither --demo nor "
        "--force");
  o.inventory_size = size_option(args, "--inventory-size", kDefaultInventorySize);
  o.supersede_size = size_option(args, "--supersede-size", kDefaultSupersedeSize);

  const bool made = make_folder(o);
  if (!o.group.empty()) {
    // Before anything is written: a group that cannot be given refuses the whole init,
    // and leaves no folder of its own behind.
    try {
      share_folder(tool, o);
    } catch (const ToolError&) {
      std::error_code ec;
      if (made) std::filesystem::remove(o.dir, ec);
      throw;
    }
  }
  finish_stopped_replacement(tool, o.dir);
  std::vector<std::string> present, missing;
  for (const std::string& name : file_names(o))
    (tool.fs.exists(path_in(o.dir, name)) ? present : missing).push_back(name);
  Tool in_dir{tool};
  in_dir.data_dir = o.dir;
  if (o.missing) {
    const std::vector<std::string> unknown_sales =
        sales_the_lost_register_held(tool, o.dir).with_a_sale;
    auto say_unknown_sales = [&] {
      for (const std::string& side_file : unknown_sales)
        tool.out << side_file << " holds a sale its station may have left on its way to the "
                 << "files, but " << kStationRegisterName << ", which said whether and under "
                 << "which invoice number, is missing: the sale is not completed. Check the "
                 << "station's last printout against the invoice report\n";
    };
    if (missing.empty()) {
      tool.out << "nothing is missing in " << o.dir << "\n";
      say_unknown_sales();
      if (!o.group.empty()) say_shared(tool, o, share_folder(tool, o));
      return 0;
    }
    // A sale a stopped station left pending does not stop it: only missing files are
    // made, and the next station to start completes the sale into them, its number
    // kept free (latest_invoice). A running station would go on with its files.
    check_no_station_is_running(in_dir, missing);
    // A missing hashed file gets the size the rest of the data set expects.
    o.inventory_size =
        size_on_file(tool, o, kInventoryFileName, InventoryRecord::kLength, true, o.inventory_size);
    o.supersede_size = size_on_file(tool, o, kSupersedeFileName, SupersedeRecord::kLength, false,
                                    o.supersede_size);
    NewFiles files(tool, o, missing);
    write_data_set(tool, o, files);
    files.set().commit();
    std::string created;
    for (const std::string& name : missing) created += " " + name;
    tool.out << "created the missing files in " << o.dir << ":" << created
             << " (empty; no other file was changed)\n";
    for (const std::string& note : files.notes) tool.out << note << "\n";
    say_unknown_sales();
    for (const StationPresence& p : station_presence(tool.fs, o.dir))
      if (p.pending)
        tool.out << "station " << p.station_id << " stopped with invoice " << p.invoice_number
                 << " on its way to the files: the next station to start completes it\n";
    if (!o.group.empty()) say_shared(tool, o, share_folder(tool, o));
    return 0;
  }
  std::vector<std::unique_ptr<RecordFile>> open;
  HeldLocks locks;
  if (!present.empty()) {
    if (!o.force) {
      std::string names;
      for (const std::string& n : present) names += " " + n;
      throw ToolError(o.dir + " already holds a data set (" + names.substr(1) +
                      "); give --force to replace it (a dated copy of every file is kept), or "
                      "--missing to create only the files that are missing");
    }
    check_no_sale_is_pending(in_dir);
    check_no_station_is_running(in_dir, present);
    locks = lock_data_set(in_dir, o, present, open);
  }
  NewFiles files(tool, o, file_names(o));
  write_data_set(tool, o, files);
  files.set().commit(present);
  tool.out << "created " << (o.demo ? "the demo data set" : "an empty data set") << " in " << o.dir
           << "\n";
  if (!o.group.empty()) say_shared(tool, o, share_folder(tool, o));
  if (!o.demo) say_what_remains(tool, o);
  return 0;
}

}  // namespace

const Command kInitCommand{
    "init",
    "create every data file of a new data set (--demo: a demo shop)",
    "usage: tilldata init DIR [--demo] [--force | --missing] [--group GROUP] [--parents]\n"
    "                     [--inventory-size N] [--supersede-size M]\n\n"
    "Creates DIR (when missing) and in it every data file the programs open, each with a\n"
    "valid header record: #PGM.DAT (the configuration: business date today, colours,\n"
    "printer ports LPT1:, order numbers from 1), I-CUST.DAT with A-CUST.DAT and\n"
    "Z-CUST.DAT, #INV.DAT (N empty slots) and #USE.DAT (M empty slots), SALES.DAT,\n"
    "HISTORY.DAT, INVOIRPT.DAT, I-AGING.DAT, GLTABLE.DAT, JOURNAL.DAT, GL.DAT, EMP.DAT,\n"
    "SERIAL.DAT and DEPOSIT.DAT. A new data set (not --demo) ends with the steps that\n"
    "remain before its first sale, each as the command to type (company name, parts,\n"
    "operators, log-in, printers).\n\n"
    "--demo              the demo shop CORNER SUPPLY CO. of 12-22-26: its configuration,\n"
    "                    about forty customers, G/L accounts, COUNTRY.DAT, AREACODE.TXT,\n"
    "                    and three operators with log-in switched on (JMD, RTK, ALS)\n"
    "--force             replace the files of a data set already in DIR, keeping a dated\n"
    "                    copy of each (FILE.YYYY-MM-DD-HHMMSS.bak)\n"
    "--missing           create only the files missing from the data set in DIR, empty\n"
    "                    (a missing index is rebuilt from the customer file); no other\n"
    "                    file is changed\n"
    "--group GROUP       the folder is shared by the users of GROUP (a name or a number):\n"
    "                    the folder and its files go to the group, the folder rwxrwsr-x\n"
    "                    (files made in it take its group), the files read and write for\n"
    "                    the group; every file the programs make there afterwards is the\n"
    "                    group's too. Run it as root, or as the owner, a member of GROUP\n"
    "--parents           create the folders DIR goes in when they are missing (without it\n"
    "                    a missing one is refused: most often a mistyped name)\n"
    "--inventory-size N  records of #INV.DAT (default 1000)\n"
    "--supersede-size M  records of #USE.DAT (default 200)\n",
    run_init,
};

}  // namespace till::tilldata
