// The data-set tool: creates, shows and edits the shared data files of a shop, so that
// a data set can be built, checked and changed without the suite's maintenance
// programs. Each subcommand lives in its own file and is listed once in commands.cpp.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/business_day.h"
#include "platform/clock.h"
#include "platform/record_file.h"
#include "records/layout.h"

namespace till::tilldata {

// What every subcommand works with. data_dir comes from --data DIR, TILL_DATA or the
// working directory, in that order.
struct Tool {
  FileSystem& fs;
  Clock& clock;
  std::string data_dir;
  std::ostream& out;
  std::ostream& err;
  // Standard error is a terminal: long imports and exports say how far they have got.
  bool show_progress = false;
  // How long a command waits for a record a station holds before it refuses (--wait).
  int lock_wait_ms = 2000;

  // A data file's path; a bad name is reported as a usage error.
  std::string path(std::string_view name) const;
};

using Args = std::vector<std::string>;

// A wrong command line: the message and a hint to --help are printed, exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A refused or failed operation: the message is printed, exit status 1.
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Command {
  std::string_view name;
  std::string_view summary;  // one line for the command list
  std::string_view usage;    // the full --help text
  // Runs with the arguments after the command name (--data already taken out).
  // Returns the exit status.
  int (*run)(Tool& tool, const Args& args);
};

// Every subcommand, in the order of the command list.
std::span<const Command* const> commands();

// The subcommands, one per file.
extern const Command kInitCommand;
extern const Command kShowCommand;
extern const Command kConfigCommand;
extern const Command kCustomersCommand;
extern const Command kEmployeesCommand;
extern const Command kInventoryCommand;
extern const Command kSupersedeCommand;
extern const Command kGlCommand;
extern const Command kOrderCommand;
extern const Command kPreviewCommand;
extern const Command kExportCommand;
extern const Command kDayCommand;
extern const Command kReprintCommand;

// The bytes of a printer file shown as text, copy by copy within each job, with the
// totals of each copy (invoice_preview.cpp); `source` names them when they hold none.
void show_printout(Tool& tool, const std::string& bytes, bool totals_only,
                   const std::string& source);

// The print job the station kept of a posted invoice or credit memo (reprint.cpp):
// NUMBER as typed, and the business date (MM-DD-YY or YYYY-MM-DD, empty for the newest).
// None on file: ToolError saying why.
struct KeptInvoice {
  std::string bytes;
  std::string name;  // "invoice 12 of 12-22-26 (station 1)"
};
KeptInvoice kept_invoice(Tool& tool, const std::string& number, const std::string& date);

// Sends a whole job to a printer port ("LPT1:", mapped by TILL_LPT1 ... as at the
// stations; a serial port at the station's line settings), or appends it to a file when
// `destination` is no port name (reprint.cpp). Returns what it went to ("LPT1: LPT1.PRN").
// A printer that fails: the failure is logged in the data folder's PRINTER.LOG as a
// station's is, and a ToolError says what the printer said. `what` names the job.
std::string print_to(Tool& tool, const std::string& destination, const std::string& bytes,
                     const std::string& what);

// A business date as a person types it: MM-DD-YY or YYYY-MM-DD (day.cpp). A UsageError
// naming `what` when it is neither.
BusinessDate typed_business_date(const std::string& text, std::string_view what);

// A CSV text with a header row naming its columns (inventory.cpp): fields may be quoted
// ("" stands for one quote inside), empty lines are skipped. A row without the header's
// number of cells is left out of `rows` and said in `problems` with its line number; a
// quote never closed: ToolError.
struct CsvTable {
  std::vector<std::string> columns;
  int header_line = 1;
  std::vector<std::vector<std::string>> rows;
  std::vector<int> lines;             // the line number of each row, for messages
  std::vector<std::string> problems;  // "SOURCE:LINE: what is wrong", in line order
  // The column's index, or -1.
  int column(std::string_view name) const;
};
CsvTable read_csv_table(const std::string& text, const std::string& source);

// The table sizes of #PGM.DAT record 3 (inventory.cpp).
struct TableSizes {
  float inventory = 0;
  int supersede = 0;
};
TableSizes read_table_sizes(Tool& tool);

// Small helpers for argument handling.
bool has_flag(const Args& args, std::string_view flag);
// The arguments that are not flags (do not begin with "--"), with the values of the
// named options taken out.
Args positional(const Args& args, std::initializer_list<std::string_view> options_with_values = {});
// The value of "--name VALUE" or "--name=VALUE"; empty when absent.
std::string option_value(const Args& args, std::string_view name);
// Refuses any flag not in `known` (a usage error naming it).
void check_flags(const Args& args, std::initializer_list<std::string_view> known,
                 std::initializer_list<std::string_view> with_values = {});

// Fails with a ToolError unless the file exists: opening a record file creates it, and
// the tool must never leave an empty file behind a typing error. The message says what
// to do that leaves the rest of the data set as it is.
void require_file(Tool& tool, const std::string& path);

// The whole of an input file the user named (a CSV file), relative to the working
// folder; a ToolError naming it when it cannot be read.
std::string read_input_file(Tool& tool, const std::string& name);

// Records 2 to `last` of `file`, read in batches (a history of a million records is read
// in a thousand calls): each to `take(n, bytes)`, and after each batch `batch_done` with
// the number of the last record read.
template <class Take, class BatchDone>
void each_record(RecordFile& file, size_t length, int64_t last, Take take, BatchDone batch_done) {
  constexpr int64_t kBatch = 1024;
  std::vector<uint8_t> buf(size_t(kBatch) * length);
  for (int64_t first = 2; first <= last; first += kBatch) {
    const int64_t count = std::min(kBatch, last - first + 1);
    file.read_range(first, count, std::span<uint8_t>(buf.data(), size_t(count) * length));
    for (int64_t i = 0; i < count; ++i)
      take(first + i, ConstBytes(buf.data() + size_t(i) * length, length));
    batch_done(first + count - 1);
  }
}

// The last data record of a file whose record 1 counts them: the counter (the next
// record to write) less one, and never past the end (export.cpp).
int64_t last_counted_record(RecordFile& file, const FieldSpec& counter);

// A CSV cell, quoted where it must be, and a JSON string, as the exports write them
// (export.cpp).
std::string csv_cell(const std::string& v);
std::string json_text(const std::string& v);

// The refusal of an import with bad rows: every problem, one line each, and that nothing
// was written.
[[noreturn]] void refuse_rows(const std::vector<std::string>& problems);

// Writes `text` (`what` names it: "the rows of JOURNAL.DAT") to the file `target`, or to
// the tool's output for an empty target or "-". Any write error, a full disk or a closed
// output, is a ToolError saying what was not written and why.
void write_output(Tool& tool, const std::string& target, const std::string& text,
                  const std::string& what);

}  // namespace till::tilldata
