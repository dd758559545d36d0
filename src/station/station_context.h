// The station's one context value: the screen and keyboard, the error trap, the
// configuration, the shared state, and the data files open by their numbers. Every
// station routine takes it; nothing of the station lives outside it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/config.h"
#include "foundation/customer.h"
#include "foundation/datetime.h"
#include "foundation/error_trap.h"
#include "foundation/input.h"
#include "foundation/printer_channel.h"
#include "foundation/screen.h"
#include "foundation/shared_state.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/programs.h"
#include "platform/record_file.h"

namespace till::station {

// File numbers: what the retry line and the error screen name a file by.
namespace file_no {
constexpr int program_data = 1;     // #PGM.DAT, kept open from start-up
constexpr int customer = 2;         // I-CUST.DAT 512
constexpr int inventory = 3;        // #INV.DAT 384
constexpr int sales = 4;            // SALES.DAT 128
constexpr int aging = 5;            // I-AGING.DAT 128
constexpr int gl_table = 6;         // GLTABLE.DAT 32
constexpr int history = 7;          // HISTORY.DAT 128
constexpr int journal = 8;          // JOURNAL.DAT 128
constexpr int sales_order = 9;      // the station order file; SERIAL.DAT's records too
constexpr int invoice_report = 10;  // INVOIRPT.DAT 128
constexpr int serial = 11;          // SERIAL.DAT while it is opened
constexpr int printer = 12;         // the invoice printer device
constexpr int gl = 13;              // GL.DAT 512
constexpr int employee = 14;        // EMP.DAT; the deposit file too
constexpr int supersede = 15;       // #USE.DAT 30
// The deposit file's own label on the error screen's full and damaged lines; its steps
// are recorded as the employee file's (14), as the retry line has always named them.
constexpr int deposit = 19;
constexpr int tenders = 20;   // TENDERS.DAT 128: how each sale was paid, where, by whom
constexpr int day_book = 21;  // DAYBOOK.DAT 128: the business days opened and closed
// The redo files N.RDO, the station's own and those of others it completes: a failure
// names the file itself ("(2.RDO)"), never the daily sales file.
constexpr int redo = kStationFileNamedByItself;
}  // namespace file_no

// Slots of the file table. Every file sits at its own file number, except the two that
// the error screen reports under another file's number: SERIAL.DAT and the deposit file
// have slots of their own, so that no file is ever put in the place of another.
namespace file_slot {
constexpr int serial = file_no::serial;  // SERIAL.DAT (reported as 9 or 11)
constexpr int deposit = 16;              // DEPOSIT*.DAT (reported as 14)
constexpr int tenders = 17;              // TENDERS.DAT, opened at the first sale
constexpr int count = 18;
}  // namespace file_slot

// The station's open files by slot. A file, once open, stays open for the rest of the
// run: a lock held by a RecordLock value, which may sit on the stack of any routine
// when the run is left through the error trap or Ctrl+Z, always finds its file there.
// The leave routines only say where the run goes; main closes the files after the flow
// has unwound, and even then a file with a lock still out on it is not closed.
class StationFiles {
 public:
  StationFiles() = default;
  StationFiles(const StationFiles&) = delete;
  StationFiles& operator=(const StationFiles&) = delete;

  // The record file of slot n (2 is the customer file's records). Not open: BasicError
  // 52, as a bad file number was.
  RecordFile& operator[](int n);
  bool is_open(int n) const;
  // Opens `path` as the file of slot n. A slot that has the file open already keeps it;
  // one that holds another file is a fault of the program (std::logic_error).
  void open(int n, FileSystem& fs, const std::string& path, int record_length);
  // The same for a file that must be there: nothing is made (missing: 53).
  void open_existing(int n, FileSystem& fs, const std::string& path, int record_length);
  // open(), true when the open made the file (a slot that has it open already: false).
  bool open_made(int n, FileSystem& fs, const std::string& path, int record_length);
  // Takes an already open file as slot n (the program data file from its loader).
  void adopt(int n, std::unique_ptr<RecordFile> file);
  // Closes every file, the customer file included, except a file with a RecordLock
  // still out on it, which stays open. Returns how many stayed open. (The printer, file
  // 12, is the context's printer channel: it holds nothing open between its jobs.)
  int close_all();

  std::optional<CustomerFile> customers;  // file 2

 private:
  void open_as(int n, const std::string& path,
               const std::function<std::unique_ptr<RecordFile>()>& open);
  std::array<std::unique_ptr<RecordFile>, file_slot::count> files_;
  std::array<std::string, file_slot::count> paths_;
};

// What the start-up file opening read from the header records.
struct StartupRecords {
  CustomerFileHeader customer_header;      // I-CUST.DAT record 1
  int next_invoice_number = 1;             // SALES.DAT record 1, fixed to 1 when below 1
  int64_t history_next_record = 2;         // HISTORY.DAT record 1 (at least 2)
  int64_t journal_next_record = 2;         // JOURNAL.DAT record 1 (at least 2)
  int64_t invoice_report_next_record = 2;  // INVOIRPT.DAT record 1 (at least 2)
  int gl_account_count = 2;                // GL.DAT record 1, at least 2
  // The shared state as the program was started with it, before the start-up changed
  // anything: with the order file, the token of a sold order's hand-over.
  std::string handed_over_state;
  // What the register says of the station's last sale on file (0: none).
  uint64_t last_sale_token = 0;
  int last_sale_invoice = 0;
  // The invoices the start-up completed for a station that stopped after their intent
  // was on disk, before their printout was sure: the main screen warns of each.
  std::vector<int> unprinted_invoices;
  // The card refunds whose exchange a stopped station started and never finished: the
  // main screen warns of each (credited invoice, amount), to be checked at the terminal.
  std::vector<std::pair<int, float>> unknown_refunds;
  // False when the register, read at the start, names no card exchange of a running
  // station: a card request file in the station's folder is then one a stopped exchange
  // left behind.
  bool card_exchange_may_run = true;
  // The shop's register (STATIONS.DAT) and this station's running lock on its record,
  // held for the whole run; its record there; the station's side file; the data set's
  // number. The lock is declared first so that the file goes first: closing it lets go
  // of the lock with it, and the lock value then asks the file server nothing more.
  RecordLock running_lock;
  std::unique_ptr<RecordFile> register_file;
  int register_record = 0;
  std::unique_ptr<RecordFile> side_file;
  uint64_t data_set = 0;
  // A sold order paid by card is not left at a retry line from the first step of the
  // start-up until its sale is on disk; the branch hands this on to the sale.
  ErrorTrap::LeaveHold card_hold;
};

struct StationContext {
  StationContext(Console& console, FileSystem& fs, Clock& clock, ProgramStarter& starter,
                 Printers& printers, std::string data_dir, SharedState state,
                 std::string state_path);
  StationContext(const StationContext&) = delete;
  StationContext& operator=(const StationContext&) = delete;

  Screen screen;
  Input input;
  SharedState state;
  ErrorTrap trap;
  ProgramConfig config;
  NameTables names;
  FileSystem& fs;
  Clock& clock;
  ProgramStarter& starter;
  std::string data_dir;    // TILL_DATA: the shared data files
  std::string state_path;  // the shared-state file of this chain
  StationFiles files;
  StartupRecords startup;
  Printers& printers;
  // The invoice printer (file 12, the configured invoice_printer) and the first parallel
  // printer, which gets the reset after every invoice whatever the invoice used.
  PrinterChannel printer;
  PrinterChannel lpt1;

  // A data file's path; the name must be a plain file name (BasicError 64 otherwise).
  std::string data_path(std::string_view name) const;
  // What the printer channels share: the seams, and the log in the data directory.
  PrinterSeams printer_seams();
  // Shorthands for the trap.
  void step(int file, std::string tag) { trap.record_file_step(file, std::move(tag)); }
};

}  // namespace till::station
