// The report program's one context value: the seams, the shared state, the error trap,
// the configuration, the open files and printer channels, and the answers and the state
// of the run at hand. Every screen and document of the program is handed it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/config.h"
#include "foundation/customer.h"
#include "foundation/error_trap.h"
#include "foundation/input.h"
#include "foundation/printer_channel.h"
#include "foundation/screen.h"
#include "foundation/shared_state.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/record_file.h"
#include "reports/report_options.h"
#include "reports/screen_rows.h"

namespace till::reports {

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
  // The customers' rows not drawn yet (the screen is shown every so many customers).
  PendingRows rows;
};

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

}  // namespace till::reports
