// The station's one context value: the screen and keyboard, the error trap, the
// configuration, the shared state, and the data files open by their numbers. Every
// station routine takes it; nothing of the station lives outside it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/config.h"
#include "foundation/customer.h"
#include "foundation/datetime.h"
#include "foundation/error_trap.h"
#include "foundation/input.h"
#include "foundation/screen.h"
#include "foundation/shared_state.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/programs.h"
#include "platform/record_file.h"

namespace till::station {

// File numbers (they are also what the retry line and the error screen name).
namespace file_no {
constexpr int program_data = 1;     // #PGM.DAT, kept open from start-up
constexpr int customer = 2;         // I-CUST.DAT 512
constexpr int inventory = 3;        // #INV.DAT 384
constexpr int sales = 4;            // SALES.DAT 128
constexpr int aging = 5;            // I-AGING.DAT 128
constexpr int gl_table = 6;         // GLTABLE.DAT 32
constexpr int history = 7;          // HISTORY.DAT 128
constexpr int journal = 8;          // JOURNAL.DAT 128
constexpr int sales_order = 9;      // the station order file (and SERIAL.DAT while written)
constexpr int invoice_report = 10;  // INVOIRPT.DAT 128
constexpr int serial = 11;          // SERIAL.DAT while it is opened
constexpr int printer = 12;         // the invoice printer device
constexpr int gl = 13;              // GL.DAT 512
constexpr int employee = 14;        // EMP.DAT (and the deposit file)
constexpr int supersede = 15;       // #USE.DAT 30
}  // namespace file_no

// Error locations: each room numbers its failing steps in its own range, so that the
// number on the error screen names one step: start-up and file opening 100-199, log-in,
// menu and dispatch 200-299, calendar 300-399, invoicing 400-799, credit memos 800-999.

class StationFiles {
 public:
  // The record file open as number n (2 is the customer file's records). Not open:
  // BasicError 52, as a bad file number was.
  RecordFile& operator[](int n);
  bool is_open(int n) const;
  // Opens `path` as file n with the record length (closing n first).
  void open(int n, FileSystem& fs, const std::string& path, int record_length);
  // Takes an already open file as number n (the program data file from its loader).
  void adopt(int n, std::unique_ptr<RecordFile> file);
  void close(int n);
  // Closes every file, the customer file and the printer included (queued printer bytes
  // are sent first; a printer that fails then is left as it is).
  void close_all();

  std::optional<CustomerFile> customers;  // file 2
  std::unique_ptr<ByteSink> printer;      // file 12

 private:
  std::array<std::unique_ptr<RecordFile>, 16> files_;
};

// What the start-up file opening read from the header records.
struct StartupRecords {
  CustomerFileHeader customer_header;      // I-CUST.DAT record 1
  int next_invoice_number = 1;             // SALES.DAT record 1, fixed to 1 when below 1
  int64_t history_next_record = 2;         // HISTORY.DAT record 1 (at least 2)
  int64_t journal_next_record = 2;         // JOURNAL.DAT record 1 (at least 2)
  int64_t invoice_report_next_record = 2;  // INVOIRPT.DAT record 1 (at least 2)
  int gl_account_count = 2;                // GL.DAT record 1, at least 2
};

struct StationContext {
  StationContext(Console& console, FileSystem& fs, Clock& clock, ProgramStarter& starter,
                 std::string data_dir, SharedState state, std::string state_path);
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

  // A data file's path; the name must be a plain file name (BasicError 64 otherwise).
  std::string data_path(std::string_view name) const;
  // Shorthands for the trap.
  void step(int file, std::string tag) { trap.record_file_step(file, std::move(tag)); }
};

}  // namespace till::station
