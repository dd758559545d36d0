// The baseline of the station start-up benchmark (bench/run): a program that only opens
// the files the station's start opens (the register of stations, the program data file
// and the data files it reads at its start; the printers are reached only by their
// jobs), the way the station opens them, and ends. It also takes the two locks every
// start takes by design and writes the one record every start writes: the station's
// running lock on its record in the register (the first station's, record 2), and the
// order counter's record 16 of the program data, locked, read and written back (a start
// takes its order number there). What the station does besides is the difference.
// It links the same libraries as the station, so that loading the program costs the
// same.
//
//   bench_open            data directory from TILL_DATA (or the working directory)

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/record_file.h"

int main() {
  const char* data = std::getenv("TILL_DATA");
  const std::string dir = data && *data ? data : ".";
  // In the order of the station's start-up, with their record lengths.
  const std::pair<const char*, int> files[] = {
      {"STATIONS.DAT", 128}, {"SALES.DAT", 128},   {"#PGM.DAT", 128},     {"I-CUST.DAT", 512},
      {"I-AGING.DAT", 128},  {"HISTORY.DAT", 128}, {"JOURNAL.DAT", 128}, {"INVOIRPT.DAT", 128},
      {"GL.DAT", 512}};
  // Opened for a look at their first record and closed again (the almost-full warnings,
  // the business day), each only when it is there.
  const std::pair<const char*, int> looked_at[] = {
      {"DAYBOOK.DAT", 128}, {"SERIAL.DAT", 128}, {"DEPOSIT.DAT", 64}};
  try {
    auto fs = till::make_posix_file_system();
    std::vector<std::unique_ptr<till::RecordFile>> open;
    for (const auto& [name, length] : files) open.push_back(fs->open_records(till::path_in(dir, name), length));
    till::RecordLock running(*open[0], 2);
    {
      till::RecordFile& program_data = *open[2];
      till::RecordLock counter(program_data, 16);
      std::vector<uint8_t> record(128);
      program_data.read(16, record);
      program_data.write(16, record);
    }
    for (const auto& [name, length] : looked_at) {
      try {
        fs->open_records_for_reading(till::path_in(dir, name), length);
      } catch (const till::BasicError& e) {
        if (e.code() != till::err::kFileNotFound) throw;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_open: %s\n", e.what());
    return 1;
  }
  return 0;
}
