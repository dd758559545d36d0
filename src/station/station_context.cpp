// The station context and its table of open files.
#include "station/station_context.h"

namespace till::station {

namespace {
constexpr int kBadFileNumber = 52;
}

RecordFile& StationFiles::operator[](int n) {
  if (n == file_no::customer && customers) return customers->records();
  if (n < 0 || n >= int(files_.size()) || !files_[size_t(n)])
    throw BasicError(kBadFileNumber, "file " + std::to_string(n) + " is not open");
  return *files_[size_t(n)];
}

bool StationFiles::is_open(int n) const {
  if (n == file_no::customer) return customers.has_value();
  if (n == file_no::printer) return printer != nullptr;
  return n >= 0 && n < int(files_.size()) && files_[size_t(n)] != nullptr;
}

void StationFiles::open(int n, FileSystem& fs, const std::string& path, int record_length) {
  if (n < 0 || n >= int(files_.size()))
    throw BasicError(kBadFileNumber, "no file number " + std::to_string(n));
  close(n);
  if (n == file_no::customer)
    customers.emplace(fs.open_records(path, record_length));
  else
    files_[size_t(n)] = fs.open_records(path, record_length);
}

void StationFiles::adopt(int n, std::unique_ptr<RecordFile> file) {
  if (n < 0 || n >= int(files_.size()) || n == file_no::customer)
    throw BasicError(kBadFileNumber, "no file number " + std::to_string(n));
  close(n);
  files_[size_t(n)] = std::move(file);
}

void StationFiles::close(int n) {
  if (n == file_no::customer) customers.reset();
  if (n == file_no::printer && printer) {
    // A closed print channel sends what it still holds; a printer that refuses now has
    // already had its chance on the retry line while the invoice printed.
    try {
      printer->flush();
    } catch (const BasicError&) {
    }
    printer.reset();
  }
  if (n >= 0 && n < int(files_.size())) files_[size_t(n)].reset();
}

void StationFiles::close_all() {
  for (int n = 0; n < int(files_.size()); ++n) close(n);
}

StationContext::StationContext(Console& console, FileSystem& file_system, Clock& the_clock,
                               ProgramStarter& program_starter, std::string data_directory,
                               SharedState shared, std::string shared_state_path)
    : screen(console, ProgramKind::Station),
      input(screen),
      state(std::move(shared)),
      trap(ProgramKind::Station, screen, input, state),
      fs(file_system),
      clock(the_clock),
      starter(program_starter),
      data_dir(std::move(data_directory)),
      state_path(std::move(shared_state_path)) {}

std::string StationContext::data_path(std::string_view name) const {
  return path_in(data_dir, std::string(name));
}

}  // namespace till::station
