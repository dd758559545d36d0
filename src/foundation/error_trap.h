// The one error handler of each program: what a numbered run-time error leads to (skip
// the step, try it again, go on at a known point of the flow, or leave), the retry line on
// row 25 for printers and records in use, and the error screen.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/input.h"
#include "foundation/program.h"
#include "foundation/screen.h"
#include "foundation/shared_state.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/record_file.h"

namespace till {

// The label shown with a file error for a recorded file number; empty when the program
// has none for it (the previous label then stays).
std::string_view file_label(ProgramKind kind, int file_number);

// The station's file number for the files it names after a station (its redo file
// N.RDO, and another station's that it completes): no one label fits them, so a failure
// of one is shown with the name of the file it failed on, "(2.RDO)".
inline constexpr int kStationFileNamedByItself = 22;

// Steps that the tables treat apart from an ordinary step of the same error.
enum class StepKind {
  ordinary,
  line_entry_conversion,  // station: the typed text turned into a number
  receivable_fill,        // station: filling the A/R record of a sale
  inventory_hash,         // station: placing a part number in the inventory hash
  card_reply_read,        // station: reading the card authorization reply file
  hold_file_delete,       // station: deleting the hold file of a posted order
  inventory_write_back,   // station: writing an inventory record back
  serial_lines_print,     // station: the serial-number and superseded-part lines
  config_tail_read,       // report program: program data from record 8 on, customer file name
  printer_job,            // both: delivering a print job to its printer
};

// The row of a program's table that applies to one error.
enum class TrapCase {
  skip_step,
  inventory_repair,        // station: repair message, then restart the station
  continue_payment_entry,  // station: back to the payment-type entry
  device_retry_line,       // printer not ready
  file_retry_line,         // file or record in use, path error
  bad_file_name,           // report program
  drive_malfunction,       // report program
  error_screen,
};

// The tables, one per program, each case in its order (the first match applies).
TrapCase station_case(int code, StepKind step);
TrapCase roster_case(int code, StepKind step);
inline TrapCase trap_case(ProgramKind kind, int code, StepKind step) {
  return kind == ProgramKind::Station ? station_case(code, step) : roster_case(code, step);
}

// Named points of a flow that the trap can send it back to.
enum class ContinuePoint { payment_type_entry };

// Thrown by ErrorTrap::attempt when the flow goes on at a named point; the routine that
// owns the point catches it.
struct ContinueAt {
  ContinuePoint point;
};

// The ways out that the trap asks the program for. The program's leave routine sets what
// its own exit sets and throws ChainTo; main closes the files and starts the next program.
enum class LeaveWay {
  main_menu,           // station: leave_to_main_menu; report program: to MAINHUB
  after_error_screen,  // station: leave_to_main_menu; report program: printer reset, MAINHUB
  restart_station,     // station: restart_station
  report_exit,         // report program: its normal exit (PATRONS)
};

struct Decision {
  enum class Kind { retry, skip, continue_at, leave };
  Kind kind = Kind::leave;
  ContinuePoint point = ContinuePoint::payment_type_entry;
  LeaveWay way = LeaveWay::after_error_screen;
};

class ErrorTrap {
 public:
  // Must not return: it throws ChainTo. Without one the trap throws ChainTo{"MAINHUB"}.
  using LeaveRoutine = std::function<void(LeaveWay)>;

  // While a hold is out, the leave key at a retry line (Ctrl+Z, Esc) is a key like any
  // other: the step is tried again. A flow that must not be given up half-way (a card
  // already charged for a sale that is not yet on disk) waits for the file or the
  // printer instead; the error screen still leaves. Movable; an empty hold holds nothing.
  class LeaveHold {
   public:
    LeaveHold() = default;
    explicit LeaveHold(ErrorTrap& trap) : trap_(&trap) { ++trap.leave_holds_; }
    LeaveHold(LeaveHold&& o) noexcept : trap_(std::exchange(o.trap_, nullptr)) {}
    LeaveHold& operator=(LeaveHold&& o) noexcept {
      if (this != &o) {
        release();
        trap_ = std::exchange(o.trap_, nullptr);
      }
      return *this;
    }
    ~LeaveHold() { release(); }
    bool held() const { return trap_ != nullptr; }
    void release() noexcept {
      if (trap_) --trap_->leave_holds_;
      trap_ = nullptr;
    }

   private:
    ErrorTrap* trap_ = nullptr;
  };

  ErrorTrap(ProgramKind kind, Screen& screen, Input& input, SharedState& state);

  void set_leave_routine(LeaveRoutine leave) { leave_ = std::move(leave); }

  // Before each file operation that can fail: which file, and the tag for the retry line.
  void record_file_step(int file, std::string tag);
  int failing_file() const { return failing_file_; }
  const std::string& location_tag() const { return location_tag_; }
  // The label of the last file error (kept when a file number has none).
  const std::string& file_label_shown() const { return label_; }

  // Runs one step under the trap. On a BasicError the program's table decides: a retry
  // runs the step again (after the retry line), a skip returns false, a named point
  // throws ContinueAt, leaving calls the leave routine. True when the step ran through.
  //
  // A record or file in use (70) is tried again by itself, with a pause between two tries
  // that grows with the wait (retry_pause_ms): for half a second without a word, then
  // with the retry line showing, so a station goes on without a key once the other
  // station lets go. A key at the line is answered at once: any key tries again, Ctrl+Z
  // or Esc leaves. The program waits in this one loop (once the line shows, each pause is
  // a wait for a key); nothing runs beside it.
  bool attempt(int location, StepKind kind, const std::function<void()>& step);
  bool attempt(int location, const std::function<void()>& step) {
    return attempt(location, StepKind::ordinary, step);
  }

  // Shows what the table says for one error and waits where it says; returns what
  // becomes of the failing step. Used by attempt(); code 70 here waits for a key only.
  Decision handle_error(int code, int location, StepKind kind = StepKind::ordinary);

  // An error outside any step (main's last resort): the error screen, a key, and out.
  [[noreturn]] void fail(int code, int location);

  // The pieces, drawn exactly as the operator knows them.
  void show_error_screen(int code, int location);
  // The row-25 lines; each returns the key that ended it (the line is cleared again and
  // the cursor put back before it returns). The device line shows the failing step's
  // note (what the printer said) on row 24 while it stands, and puts row 24 back after.
  Key device_retry_line(int code);
  Key file_retry_line(int code);
  void draw_file_retry_line(int code);
  void clear_retry_line();

  [[noreturn]] void leave(LeaveWay way);

  ProgramKind kind() const { return kind_; }

  // How long a record in use is tried again before the line shows.
  static constexpr int kQuietRetryMs = 500;
  // The pause before the next try of a record in use, by how long the station has waited
  // for it so far: a millisecond for the first ten, then a tenth of the wait, at most
  // half a second. A record is mostly held for a few milliseconds (daily sales record 1
  // for one posting), so a short wait ends within a millisecond of the release; a long
  // one is tried at most 20 times a second once it has lasted half a second, and twice a
  // second from five seconds on, since on a file server every try is a request to the
  // server. A release is noticed at most a tenth of the wait late.
  static constexpr int kLongestRetryPauseMs = 500;
  static constexpr int retry_pause_ms(int64_t waited_ms) {
    const int64_t tenth = waited_ms / 10;
    return int(tenth < 1 ? 1 : tenth > kLongestRetryPauseMs ? kLongestRetryPauseMs : tenth);
  }

  // Tests wait in a time of their own (the real steady clock otherwise). The clock must
  // outlive the trap.
  void set_wait_clock(WaitClock& clock) { wait_clock_ = &clock; }

  // Gets one line for every wait for a record in use, once it is over (see
  // log_waits_as_the_environment_says); unset, waits are not told of.
  using WaitLog = std::function<void(const std::string& line)>;
  void set_wait_log(WaitLog log) { wait_log_ = std::move(log); }

 private:
  // 0 when the step ran through, otherwise its error code (its note kept).
  int try_step(const std::function<void()>& step);
  // The label of `file`, or the name of the failing file for a file named by itself.
  std::string label_for(int file) const;
  void show_note_line();
  int wait_while_in_use(const std::function<void()>& step);
  void log_wait(int64_t started_us, int tries, const std::string& what, std::string_view end);
  bool is_leave_key(const Key& k) const;
  void face_message(int clear_row, int row, int column, std::string_view text);

  ProgramKind kind_;
  Screen& screen_;
  Input& input_;
  SharedState& state_;
  LeaveRoutine leave_;
  WaitClock* wait_clock_ = &system_wait_clock();
  WaitLog wait_log_;
  int failing_file_ = 0;
  std::string location_tag_;
  std::string label_;
  std::string note_;     // the note of the last failing step
  std::string detail_;   // and what its error said
  std::string failing_path_;  // the file its failure named
  int about_file_ = 0;   // the file it named as its own (0: the recorded one)
  int leave_holds_ = 0;  // LeaveHold values out
  int saved_row_ = 1, saved_col_ = 1;
};

// TILL_WAIT_LOG, when set, names a file to which every wait for a record in use adds a
// line as it ends, in one write (stations share the file):
//   wait station=ID file=N tag=TAG started_us=T waited_us=W tries=K end=got|other|left what=...
// T is the machine's monotonic clock in microseconds (the same for every program), W how
// long the record was waited for, K the tries after the first refusal, `end` whether
// the record was had, the step met another error or the operator left the line, and
// `what` the first refusal as the record file said it (which record of which file). The
// benchmarks read it; a line that cannot be written is let go.
void log_waits_as_the_environment_says(ErrorTrap& trap, FileSystem& fs);

// One entry of a program's list of error locations (station/locations.h,
// reports/locations.h): a step's number, or the numbers of a step per record.
struct LocationEntry {
  int first, last;
  std::string_view step;
};
// A list is written once, as X(name, first, last, step) lines; these turn it into the
// named numbers the steps use and into the list of entries.
#define TILL_LOCATION_CONSTANT(name, first, last, step) inline constexpr int name = first;
#define TILL_LOCATION_ENTRY(name, first, last, step) LocationEntry{first, last, step},

// One entry of a program's list of step tags (beside its error locations): the text the
// retry line and the error screen show before the file's name, under the name the steps
// use. A list is written once, as X(name, text, step) lines, like the locations.
struct TagEntry {
  std::string_view name, text, step;
};
#define TILL_TAG_CONSTANT(name, text, step) inline constexpr char name[] = text;
#define TILL_TAG_ENTRY(name, text, step) TagEntry{#name, text, step},

// The version text both programs show on the error screen.
inline constexpr std::string_view kVersionText = "6.0";

}  // namespace till
