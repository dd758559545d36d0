// EMP.DAT, field by field.
#include "station/employee_file.h"

namespace till::station {

// Converts between 128-byte records and EmployeeRecord, and keeps the count in record 1 that
// bounds the linear search by initials. The raw copy taken while decoding carries the bytes
// outside the three fields through to encoding.
EmployeeRecord decode_employee(ConstBytes rec) {
  EmployeeRecord e;
  std::copy(rec.begin(), rec.begin() + kEmployeeRecordLength, e.raw.begin());
  e.initials = get_text(rec, 0, 3);
  e.employee_name = get_text(rec, 44, 28);
  e.employee_code = get_text(rec, 72, 7);
  return e;
}

// The raw image goes down first and the fields over it; in reverse order the old field values
// would come back.
void encode_employee(const EmployeeRecord& e, Bytes out) {
  std::copy(e.raw.begin(), e.raw.end(), out.begin());
  put_text(out, 0, 3, e.initials);
  put_text(out, 44, 28, e.employee_name);
  put_text(out, 72, 7, e.employee_code);
}

int read_employee_count(RecordFile& file) {
  std::array<uint8_t, kEmployeeRecordLength> rec{};
  file.read(1, rec);
  return get_int16(rec, 0);
}

void write_employee_count(RecordFile& file, int count) {
  std::array<uint8_t, kEmployeeRecordLength> rec{};
  // Read first so that only bytes 0-1 change.
  file.read(1, rec);
  put_int16(rec, 0, static_cast<int16_t>(count));
  file.write(1, rec);
}

std::optional<EmployeeRecord> find_employee(RecordFile& file, std::string_view initials) {
  const std::string wanted = pad(initials, 3);
  const int count = read_employee_count(file);
  std::array<uint8_t, kEmployeeRecordLength> rec{};
  // A count of 5 searches records 2 to 4; a count of 2 or less reads none.
  for (int r = 2; r <= count - 1; ++r) {
    file.read(r, rec);
    if (get_text(rec, 0, 3) == wanted) return decode_employee(rec);
  }
  return std::nullopt;
}

}  // namespace till::station
