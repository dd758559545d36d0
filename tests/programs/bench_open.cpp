// The baseline of the station start-up benchmark (bench/run): a program that only opens
// the files the station opens when it starts (the program data file and the data files
// of its file table; the printers are reached only by their jobs), the way the station
// opens them, and ends.
// It links the same libraries as the station, so that loading the program costs the
// same and the difference is what the station does besides opening files.
//
//   bench_open            data directory from TILL_DATA (or the working directory)

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/record_file.h"

int main() {
  const char* data = std::getenv("TILL_DATA");
  const std::string dir = data && *data ? data : ".";
  // In the order of the station's start-up, with their record lengths.
  const std::pair<const char*, int> files[] = {
      {"#PGM.DAT", 128},    {"I-CUST.DAT", 512}, {"#INV.DAT", 384},   {"SALES.DAT", 128},
      {"I-AGING.DAT", 128}, {"GLTABLE.DAT", 32}, {"HISTORY.DAT", 128}, {"JOURNAL.DAT", 128},
      {"INVOIRPT.DAT", 128}, {"GL.DAT", 512},    {"#USE.DAT", 30}};
  try {
    auto fs = till::make_posix_file_system();
    std::vector<std::unique_ptr<till::RecordFile>> open;
    for (const auto& [name, length] : files) open.push_back(fs->open_records(till::path_in(dir, name), length));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_open: %s\n", e.what());
    return 1;
  }
  return 0;
}
