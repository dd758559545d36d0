// The report program's context: its seams, its channels and the closing of its files.
#include "reports/roster_context.h"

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
  log_waits_as_the_environment_says(trap, fs);
  // A printout sent while a run goes on may stop at the printer line: the customers'
  // rows are on the screen before it shows.
  printer.set_before_showing([this] { run.rows.draw(screen); });
  label_device.set_before_showing([this] { run.rows.draw(screen); });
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

}  // namespace till::reports
