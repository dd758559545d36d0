// A program of the records library alone, with the routines that once ran under the
// station's error trap (the side file's plans, the append counters, the void log) linked
// in: they need nothing of the trap.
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
                ? "records stand without the error trap"
                : "void log unread");
  return 0;
}
