// The station context and its table of open files.
#include "station/station_context.h"

#include <stdexcept>

namespace till::station {

namespace {
constexpr int kBadFileNumber = 52;
}

// Slot 2 lives in `customers`, and its place in files_ stays null because open() diverts it and
// adopt() refuses it. An unopened customer file therefore falls through to the same error as any
// empty slot.
RecordFile& StationFiles::operator[](int n) {
  if (n == file_no::customer && customers) return customers->records();
  if (n < 0 || n >= int(files_.size()) || !files_[size_t(n)])
    throw BasicError(kBadFileNumber, "file " + std::to_string(n) + " is not open");
  return *files_[size_t(n)];
}

bool StationFiles::is_open(int n) const {
  if (n == file_no::customer) return customers.has_value();
  return n >= 0 && n < int(files_.size()) && files_[size_t(n)] != nullptr;
}

void StationFiles::open(int n, FileSystem& fs, const std::string& path, int record_length) {
  open_as(n, path, [&] { return fs.open_records(path, record_length); });
}

void StationFiles::open_existing(int n, FileSystem& fs, const std::string& path,
                                 int record_length) {
  open_as(n, path, [&] { return fs.open_existing_records(path, record_length); });
}

bool StationFiles::open_made(int n, FileSystem& fs, const std::string& path, int record_length) {
  bool made = false;
  open_as(n, path, [&] { return fs.open_records_made(path, record_length, made); });
  return made;
}

void StationFiles::open_as(int n, const std::string& path,
                           const std::function<std::unique_ptr<RecordFile>()>& open) {
  if (n < 0 || n >= int(files_.size()) || n == file_no::printer)
    throw BasicError(kBadFileNumber, "no file number " + std::to_string(n));
  if (is_open(n)) {
    if (paths_[size_t(n)] == path) return;
    throw std::logic_error("file slot " + std::to_string(n) + " holds " + paths_[size_t(n)] +
                           ", not " + path);
  }
  if (n == file_no::customer)
    customers.emplace(open());
  else
    files_[size_t(n)] = open();
  paths_[size_t(n)] = path;
}

void StationFiles::adopt(int n, std::unique_ptr<RecordFile> file) {
  if (n < 0 || n >= int(files_.size()) || n == file_no::customer || n == file_no::printer)
    throw BasicError(kBadFileNumber, "no file number " + std::to_string(n));
  if (is_open(n)) throw std::logic_error("file slot " + std::to_string(n) + " is in use");
  files_[size_t(n)] = std::move(file);
  // This marker is no real path, so a later open() of the slot with a file's path throws instead
  // of replacing the adopted file.
  paths_[size_t(n)] = "(adopted)";
}

int StationFiles::close_all() {
  int kept = 0;
  if (customers) {
    if (customers->records().locks_out() == 0)
      customers.reset();
    else
      ++kept;
  }
  for (size_t n = 0; n < files_.size(); ++n) {
    if (!files_[n]) continue;
    if (files_[n]->locks_out() > 0) {
      ++kept;
      continue;
    }
    files_[n].reset();
    paths_[n].clear();
  }
  // The loop skips slot 2, whose files_ entry is null. A customer file kept for its lock keeps its
  // path too, so open() still recognises it.
  if (!customers) paths_[file_no::customer].clear();
  return kept;
}

StationContext::StationContext(Console& console, FileSystem& file_system, Clock& the_clock,
                               ProgramStarter& program_starter, Printers& the_printers,
                               std::string data_directory, SharedState shared,
                               std::string shared_state_path)
    : screen(console, ProgramKind::Station),
      input(screen),
      state(std::move(shared)),
      trap(ProgramKind::Station, screen, input, state),
      fs(file_system),
      clock(the_clock),
      starter(program_starter),
      data_dir(std::move(data_directory)),
      state_path(std::move(shared_state_path)),
      printers(the_printers),
      printer(printer_seams()),
      lpt1(printer_seams()) {
  log_waits_as_the_environment_says(trap, fs);
}

PrinterSeams StationContext::printer_seams() {
  return PrinterSeams{
      printers, trap, screen, clock, fs, path_in(data_dir, std::string(kPrinterLogName)), state};
}

std::string StationContext::data_path(std::string_view name) const {
  return path_in(data_dir, std::string(name));
}

}  // namespace till::station
