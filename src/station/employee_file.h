// The employee file EMP.DAT that log-in reads: 128-byte records, record 1 holding the
// number of the record after the last employee, the employees from record 2 on.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "basic/fields.h"
#include "platform/record_file.h"

namespace till::station {

inline constexpr std::string_view kEmployeeFileName = "EMP.DAT";
inline constexpr int kEmployeeRecordLength = 128;

struct EmployeeRecord {
  std::string initials;       // 0   3
  std::string employee_name;  // 44  28
  std::string employee_code;  // 72  7
  // The bytes this system does not use (other programs keep them), as stored.
  std::array<uint8_t, kEmployeeRecordLength> raw{};
};

EmployeeRecord decode_employee(ConstBytes rec);
void encode_employee(const EmployeeRecord& e, Bytes out);

// Record 1: the record number after the last employee (an integer in bytes 0-1).
int read_employee_count(RecordFile& file);
void write_employee_count(RecordFile& file, int count);

// Records 2 up to count - 1 in order, without locks: the first whose initials equal
// `initials` (the three stored characters against the answer padded to three).
std::optional<EmployeeRecord> find_employee(RecordFile& file, std::string_view initials);

}  // namespace till::station
