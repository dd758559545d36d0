// The printer channel of both programs: a print job is built from print statements and
// delivered whole at the moment the flow says it has printed, under the error trap; a
// long printout of the report program may go to a file or a device in pieces while it is
// built. A printer that fails or stalls gets the printer line with what it said; a retry
// delivers the same job again, leaving drops it; every failure is logged in the data
// directory; and a printer that keeps the program waiting is said to on row 25.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "basic/print_stream.h"
#include "foundation/error_trap.h"
#include "foundation/screen.h"
#include "foundation/shared_state.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/record_file.h"

namespace till {

// The log of printer failures: one line per failed delivery, with the time, the
// station, the port and what it leads to, the job and what went wrong.
inline constexpr std::string_view kPrinterLogName = "PRINTER.LOG";

// One line of the log: "MM-DD-YYYY HH:MM:SS  station S  " and `text`, and the line end.
std::string printer_log_line(const DateTime& when, std::string_view station_id,
                             std::string_view text);

// Appends one line to the log at `path`. A log that cannot be written is let be (it is
// for the supervisor afterwards); a printout's failure the log does not take is said on
// the printer line instead.
void append_printer_log(FileSystem& fs, const std::string& path, const DateTime& when,
                        std::string_view station_id, std::string_view text) noexcept;

// What every channel of a program shares: the seams and where failures are logged.
struct PrinterSeams {
  Printers& printers;
  ErrorTrap& trap;
  Screen& screen;
  Clock& clock;
  FileSystem& fs;
  std::string log_path;      // PRINTER.LOG in the data directory
  const SharedState& state;  // the station identifier for the log
};

class PrinterChannel {
 public:
  explicit PrinterChannel(const PrinterSeams& seams) : seams_(seams), stream_(job_) {}
  PrinterChannel(const PrinterChannel&) = delete;
  PrinterChannel& operator=(const PrinterChannel&) = delete;

  // The port by its name, with a serial port's line settings ("COM1:9600,N,8,1,LF").
  void set_port(std::string name) {
    port_ = std::move(name);
    takes_pieces_.reset();
  }
  const std::string& port() const { return port_; }

  // The job being built.
  PrintStream& out() { return stream_; }
  bool has_pending() const { return !job_.data.empty(); }

  // What the program must draw before the channel shows anything (the printer line, the
  // wait on row 25), so that the screen is whole when it is shown: the report's customer
  // rows kept undrawn. None by default.
  void set_before_showing(std::function<void()> draw) { before_showing_ = std::move(draw); }

  // The printout being built, sent as it gathers: once kPieceBytes or more have
  // gathered and the port takes a printout in pieces (a file or a device), they are
  // delivered as end_job delivers them (under the trap at `location`, a failure logged
  // and shown on the printer line, a key going on where the device stopped, leaving
  // dropping the rest of the piece; the caller then builds no more of the printout), and
  // the printout goes on in the same room. A command gets nothing before end_job: the
  // printout stays one job. end_job sends the printout's last piece.
  void send_gathered(int location, std::string_view what) {
    if (piece_due()) send_piece(location, what);
  }
  // Whether send_gathered would send a piece now (the caller may record its step first).
  bool piece_due() { return job_.data.size() >= kPieceBytes && takes_pieces(); }
  static constexpr size_t kPieceBytes = 256 * 1024;

  // Ends the job: what was built since the last end (or since the last piece) goes to
  // the printer as one job, under the trap at `location` (the caller has recorded the
  // file step). A failure is logged and shown on the printer line; a key delivers the job
  // again (a file or device goes on where it stopped, a command gets all of it), leaving
  // drops it. `what` names the job in the log ("invoice 12"). Nothing built: nothing is
  // sent.
  void end_job(int location, std::string_view what);
  // The same for a job built elsewhere: `bytes` after whatever was built here.
  void send_job(std::string_view bytes, int location, std::string_view what);
  // One delivery outside the trap, a failure only logged: the way out after the error
  // screen, where the printer may be what failed.
  void end_job_once(std::string_view what) noexcept;
  // Closes the device: the job being built is delivered once (failures logged) and the
  // column counts from 1 again.
  void close() noexcept;

 private:
  // Asked of the seam once a printout: the port's mapping does not change while it runs.
  bool takes_pieces();
  void send_piece(int location, std::string_view what);
  // Delivers `job` under the trap; the failures logged as `what`.
  void deliver_under_trap(PrintJob& job, int location, std::string_view what);
  void deliver(PrintJob& job);
  // Logs a failed delivery; what to tell the operator when the log did not take it
  // (empty: logged).
  std::string log_failure(const BasicError& e, std::string_view what) noexcept;
  void draw_before_showing();
  void show_waiting(const JobWait& wait);
  void clear_waiting();

  PrinterSeams seams_;
  std::string port_ = "LPT1:";
  MemorySink job_;
  PrintStream stream_;
  size_t sent_in_pieces_ = 0;  // bytes of the printout being built sent as pieces
  std::optional<bool> takes_pieces_;  // of the printout being built, once asked
  std::function<void()> before_showing_;
  bool waiting_shown_ = false;
  Screen::Row row_25_{};
};

}  // namespace till
