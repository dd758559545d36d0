// The report program's context and the small screen helpers that every screen of the
// program draws with.
#include "reports/roster.h"

namespace till::reports {

RosterContext::RosterContext(Console& console, FileSystem& file_system, Clock& the_clock,
                             Printers& the_printers, std::string data_directory, SharedState shared,
                             std::string shared_state_path)
    : screen(console, ProgramKind::Roster),
      input(screen),
      state(std::move(shared)),
      trap(ProgramKind::Roster, screen, input, state),
      fs(file_system),
      clock(the_clock),
      printers(the_printers),
      data_dir(std::move(data_directory)),
      state_path(std::move(shared_state_path)),
      printer(printer_seams()),
      label_device(printer_seams()) {
  trap.set_leave_routine([this](LeaveWay way) { leave_after_trap(*this, way); });
}

std::string RosterContext::data_path(std::string_view name) const {
  return path_in(data_dir, std::string(name));
}

PrinterSeams RosterContext::printer_seams() {
  return PrinterSeams{
      printers, trap, screen, clock, fs, path_in(data_dir, std::string(kPrinterLogName)), state};
}

void RosterContext::close_files() noexcept {
  // A file with a RecordLock still out on it stays open for the lock to release.
  if (customers && customers->records().locks_out() == 0) customers.reset();
  if (index && index->locks_out() == 0) index.reset();
  if (letter_file && letter_file->locks_out() == 0) letter_file.reset();
  label_device.close();
  printer.close();
}

void print_screen_line(Screen& screen, std::string_view text) {
  if (text.size() > static_cast<size_t>(kCols)) text = text.substr(0, kCols);
  const int row = screen.row();
  screen.print(text);
  // A full row already moved the cursor to the next one, as the old console did.
  if (screen.row() == row || screen.col() != 1) screen.line_end();
}

void show_default(Screen& screen, int row, int col, std::string_view text) {
  screen.at(row, col, text);
  screen.move_cursor(row, col);
}

void clear_row(Screen& screen, int row, int col) {
  screen.move_cursor(row, col);
  screen.screen_function(2);
}

void clear_from(Screen& screen, int row, int col) {
  screen.move_cursor(row, col);
  screen.screen_function(3);
}

}  // namespace till::reports
