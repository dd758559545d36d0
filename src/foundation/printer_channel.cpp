// Print jobs delivered under the error trap, the wait said on row 25, and the log.
#include "foundation/printer_channel.h"

#include <cstdio>
#include <utility>

namespace till {

namespace {

// A printout that takes less than this is a printer at work, not one to tell the
// operator about.
constexpr std::chrono::milliseconds kSayWaitingAfter{1000};

std::string whole_seconds(std::chrono::milliseconds ms) {
  return std::to_string((ms.count() + 500) / 1000);
}

// A printout's piece as the log names it: "customer report" for its first, "customer
// report after 131,072 bytes" for one after the pieces printed before it.
std::string piece_name(std::string_view what, size_t sent_before) {
  if (sent_before == 0) return std::string(what);
  return std::string(what) + " after " + count_text(sent_before) + " bytes";
}

// The printer's own words, and after them that the log could not be written and why,
// within the row the printer line shows them on: the operator needs the printer's words
// to put the printer right, so the reason goes first when both do not fit, and the
// printer's words are cut only to keep "PRINTER.LOG not written" itself.
std::string note_with_unlogged(const std::string& note, const std::string& unlogged) {
  constexpr size_t kRoom = 69;
  if (note.empty()) return unlogged;
  const std::string tail = "; " + unlogged;
  if (note.size() + tail.size() <= kRoom) return note + tail;
  const std::string short_tail = "; " + std::string(kPrinterLogName) + " not written";
  if (note.size() + short_tail.size() <= kRoom) return note + short_tail;
  return note.substr(0, kRoom - short_tail.size() - 3) + "..." + short_tail;
}

}  // namespace

std::string printer_log_line(const DateTime& t, std::string_view station_id,
                             std::string_view text) {
  char when[32];
  std::snprintf(when, sizeof when, "%02d-%02d-%04d %02d:%02d:%02d", t.month, t.day, t.year,
                t.hour, t.minute, t.second);
  return std::string(when) + "  station " + std::string(station_id) + "  " + std::string(text) +
         "\n";
}

void append_printer_log(FileSystem& fs, const std::string& path, const DateTime& t,
                        std::string_view station_id, std::string_view text) noexcept {
  try {
    fs.append_file(path, printer_log_line(t, station_id, text));
  } catch (...) {
  }
}

void PrinterChannel::end_job(int location, std::string_view what) {
  const size_t sent_before = std::exchange(sent_in_pieces_, 0);
  takes_pieces_.reset();
  if (job_.data.empty()) return;
  // The job leaves the channel before its first delivery: whether it goes through, is
  // given up or left at the printer line, it is never sent a second time by a close.
  PrintJob job{std::exchange(job_.data, {}), 0};
  deliver_under_trap(job, location, piece_name(what, sent_before));
}

bool PrinterChannel::takes_pieces() {
  if (!takes_pieces_) takes_pieces_ = seams_.printers.takes_pieces(port_);
  return *takes_pieces_;
}

void PrinterChannel::send_piece(int location, std::string_view what) {
  // Like a whole job, the piece leaves the channel before it is delivered.
  PrintJob piece{std::exchange(job_.data, {}), 0};
  const size_t sent_before = sent_in_pieces_;
  deliver_under_trap(piece, location, piece_name(what, sent_before));
  sent_in_pieces_ = sent_before + piece.bytes.size();
  // The next piece is built in the same room: a long printout touches no fresh memory
  // for each piece.
  piece.bytes.clear();
  job_.data = std::move(piece.bytes);
}

void PrinterChannel::deliver_under_trap(PrintJob& job, int location, std::string_view what) {
  const std::string name(what);
  seams_.trap.attempt(location, StepKind::printer_job, [&] {
    try {
      deliver(job);
    } catch (const BasicError& e) {
      // A failure the log did not take is said on the printer line with the printer's
      // words: the supervisor would otherwise look in the log for it in vain.
      const std::string unlogged = log_failure(e, name);
      draw_before_showing();  // the trap shows the printer line next
      if (unlogged.empty()) throw;
      BasicError told(e.code(), e.what(), note_with_unlogged(e.note(), unlogged));
      throw told.about_file(e.file());
    }
  });
}

void PrinterChannel::send_job(std::string_view bytes, int location, std::string_view what) {
  job_.write(bytes);
  end_job(location, what);
}

void PrinterChannel::end_job_once(std::string_view what) noexcept {
  const size_t sent_before = std::exchange(sent_in_pieces_, 0);
  takes_pieces_.reset();
  if (job_.data.empty()) return;
  PrintJob job{std::exchange(job_.data, {}), 0};
  try {
    deliver(job);
  } catch (const BasicError& e) {
    try {
      log_failure(e, piece_name(what, sent_before));
    } catch (...) {
    }
  } catch (...) {
  }
}

void PrinterChannel::close() noexcept {
  end_job_once("the rest of a printout at close");
  stream_ = PrintStream(job_);
}

void PrinterChannel::deliver(PrintJob& job) {
  try {
    seams_.printers.deliver(port_, job, [this](const JobWait& w) { show_waiting(w); });
  } catch (...) {
    clear_waiting();
    throw;
  }
  clear_waiting();
}

void PrinterChannel::draw_before_showing() {
  if (before_showing_) before_showing_();
}

std::string PrinterChannel::log_failure(const BasicError& e, std::string_view what) noexcept {
  try {
    seams_.fs.append_file(
        seams_.log_path,
        printer_log_line(seams_.clock.now(), seams_.state.station_id,
                         seams_.printers.describe(port_) + "  " + std::string(what) + "  error " +
                             std::to_string(e.code()) + ": " + e.what()));
    return {};
  } catch (const BasicError& log_error) {
    // The system's reason ("Permission denied") closes the detail.
    const std::string detail = log_error.what();
    const size_t colon = detail.rfind(": ");
    return std::string(kPrinterLogName) + " not written: " +
           (colon == std::string::npos ? "error " + std::to_string(log_error.code())
                                       : detail.substr(colon + 2));
  } catch (...) {
    return std::string(kPrinterLogName) + " not written";
  }
}

// "Waiting for Printer LPT1:  5 of 30 sec." where the printer line would stand, so a
// printer that keeps the program waiting never looks like a program that hangs. The
// seconds count from the last byte the printer took: a slow printer that keeps taking
// them shows 0 for as long as it prints, one that has stopped counts up to the limit.
void PrinterChannel::show_waiting(const JobWait& wait) {
  if (wait.lasted < kSayWaitingAfter) return;
  Screen& s = seams_.screen;
  if (!waiting_shown_) {
    draw_before_showing();
    row_25_ = s.row_cells(25);
    waiting_shown_ = true;
  }
  const int fg = s.fg(), bg = s.bg(), row = s.row(), col = s.col();
  const bool station = s.kind() == ProgramKind::Station;
  const std::optional<PortName> port = parse_port_name(port_);
  s.at(25, 2, 7, std::string(station ? 78 : 77, ' '));
  s.at(25, station ? 11 : 5, 6, "Waiting for Printer ");
  s.screen_function(7);
  s.print(port ? port->base + ":" : port_);
  s.screen_function(6);
  s.print("  ");
  s.screen_function(7);
  s.print(whole_seconds(wait.waited));
  s.screen_function(6);
  s.print(" of ");
  s.screen_function(7);
  s.print(whole_seconds(wait.limit));
  s.screen_function(6);
  s.print(" sec. ");
  s.set_colour(fg, bg);
  s.move_cursor(row, col);
  s.present();
}

void PrinterChannel::clear_waiting() {
  if (!waiting_shown_) return;
  waiting_shown_ = false;
  seams_.screen.put_back_row(25, row_25_);
  seams_.screen.present();
}

}  // namespace till
