#include "records/void_log.h"

#include <sstream>

namespace till {

std::string void_log_line(const VoidEntry& e) {
  return e.when + "  station " + e.station_id + "  invoice " + std::to_string(e.invoice_number) +
         (e.business_date.empty() ? "" : " of " + e.business_date) + "  " + e.reason + "\n";
}

std::vector<VoidEntry> parse_void_log(const std::string& text) {
  std::vector<VoidEntry> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // "MM-DD-YYYY HH:MM:SS  station S  invoice N[ of MM-DD-YY]  reason"
    const size_t st = line.find("  station ");
    const size_t inv = line.find("  invoice ", st == std::string::npos ? 0 : st);
    if (st != 19 || inv == std::string::npos) continue;
    VoidEntry e;
    e.when = line.substr(0, 19);
    e.station_id = line.substr(st + 10, inv - (st + 10));
    const size_t num = inv + 10;
    const size_t end = line.find("  ", num);
    std::string number = line.substr(num, end - num);
    if (const size_t of = number.find(" of "); of != std::string::npos) {
      e.business_date = number.substr(of + 4);
      number.resize(of);
    }
    size_t used = 0;
    try {
      e.invoice_number = std::stoi(number, &used);
    } catch (const std::exception&) {
      continue;
    }
    if (used != number.size()) continue;
    e.reason = end == std::string::npos ? "" : line.substr(end + 2);
    out.push_back(std::move(e));
  }
  return out;
}

std::string void_business_date(const VoidEntry& e) {
  if (!e.business_date.empty() || e.when.size() < 10) return e.business_date;
  return e.when.substr(0, 6) + e.when.substr(8, 2);
}

void append_void(FileSystem& fs, const std::string& data_dir, const VoidEntry& e) {
  const std::string text = void_log_line(e);
  // A file of one-byte records: the line goes at its end in one write, and is flushed.
  std::unique_ptr<RecordFile> log = fs.open_records(path_in(data_dir, std::string(kVoidLogName)), 1);
  const int64_t end = log->record_count();
  log->write_range(end + 1, int64_t(text.size()),
                   std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  log->sync();
}

std::vector<VoidEntry> read_void_log(FileSystem& fs, const std::string& data_dir) {
  const std::string path = path_in(data_dir, std::string(kVoidLogName));
  if (!fs.exists(path)) return {};
  return parse_void_log(fs.read_file(path));
}

}  // namespace till
