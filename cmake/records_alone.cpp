// A program of the records library alone: it links only when src/records needs nothing of
// the layers above it (the error trap among them). It replays an empty plan and appends
// one record in memory, so that the routines that once ran under the trap are linked in.
#include <cstdio>

#include "records/redo_file.h"
#include "records/station_register.h"
#include "records/void_log.h"

int main() {
  till::RedoPlan plan;
  const std::vector<uint8_t> bytes = till::encode_redo_plan(plan);
  if (!till::decode_redo_plan(bytes)) return 1;
  std::vector<uint8_t> header(128, 0);
  till::store_next_record(header, till::FieldSpec{"n", 0, 2, till::Enc::int16}, 5);
  if (till::read_next_record(header, till::FieldSpec{"n", 0, 2, till::Enc::int16}) != 5) return 1;
  std::puts(till::parse_void_log("01-15-2024 10:30:00  station 1  invoice 7  why\n").size() == 1
                ? "records stand alone"
                : "void log unread");
  return 0;
}
