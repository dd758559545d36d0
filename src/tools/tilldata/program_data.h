// Reading and writing single named fields of #PGM.DAT for the tool, with every value
// checked before a byte is written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "basic/fields.h"
#include "foundation/config.h"

namespace till::tilldata {

// The field as a person reads it: texts without trailing blanks, switches as their one
// character, numbers as decimal text.
std::string program_data_value(const ProgramDataField& field, ConstBytes record);

// Checks `value` for the field and stores it in the field's bytes of `record` (and no
// other byte). A value that does not fit: ToolError saying why.
void set_program_data_value(const ProgramDataField& field, std::string_view value, Bytes record);

// A whole #PGM.DAT being built in memory: 80 records of blanks.
class ProgramDataImage {
 public:
  static constexpr int kRecords = 80;
  ProgramDataImage();
  // Sets a field by name (checked as above).
  ProgramDataImage& set(std::string_view name, std::string_view value);
  // Raw bytes, for the parts of the file no field names (the stored pitch strings).
  ProgramDataImage& put(int record, size_t offset, std::string_view bytes);
  std::string content() const;

 private:
  Bytes record(int n);
  std::vector<uint8_t> bytes_;
};

// The date banner for an MM-DD-YY date ("December 22, 2026"); the century is 2000.
std::string date_banner_of(int month, int day, int year);

}  // namespace till::tilldata
