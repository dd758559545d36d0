#include "tools/tilldata/program_data.h"

#include <charconv>
#include <cmath>

#include "basic/mbf.h"
#include "foundation/datetime.h"
#include "platform/device.h"
#include "platform/error.h"
#include "tools/tilldata/checks.h"
#include "tools/tilldata/tool.h"

namespace till::tilldata {

namespace {

std::string shortest(float v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

[[noreturn]] void refuse(const ProgramDataField& f, const std::string& why) {
  throw ToolError(std::string(f.name) + ": " + why);
}

// Any code page 437 character but the control codes, which a printout would obey.
bool printable(std::string_view s) {
  for (unsigned char c : s) {
    if (c < 32 || c == 127) return false;
  }
  return true;
}

bool all_digits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void check_text(const ProgramDataField& f, std::string_view value) {
  if (!printable(value)) refuse(f, "a control code cannot be stored");
  if (value.size() > static_cast<size_t>(f.width)) {
    refuse(f, "at most " + std::to_string(f.width) + " characters (got " +
                  std::to_string(value.size()) + ")");
  }
  const std::string_view name = f.name;
  // The programs take the name up to its full stop and stop with an error without one.
  if (name == "company_name") {
    const size_t stop = value.find('.');
    if (stop == std::string_view::npos || stop >= 29) {
      refuse(f,
             "the name must end with a full stop within 29 characters, e.g. \"CORNER SUPPLY CO.\"");
    }
  }
  if (name == "business_date") {
    // Never blank: both programs take the day from it.
    if (value.empty()) refuse(f, "a date is MM-DD-YY, e.g. 12-22-26");
    if (auto why = date_refusal(value, DateForm::mm_dd_yy)) refuse(f, *why);
  }
}

// The printer fields of record 30 hold one of the suite's ports.
bool is_port_field(const ProgramDataField& f) {
  const std::string_view name = f.name;
  return name == "invoice_printer" || name == "label_printer" || name.starts_with("printer_port_");
}

// A port as the programs store it, upper case with its colon ("lpt2" is "LPT2:"); any
// other name would print into a file named after it, so it is refused.
std::string stored_port(const ProgramDataField& f, std::string_view value) {
  // Settings after the port name are refused too, because only the base and a colon are stored.
  const std::optional<PortName> port = parse_port_name(value);
  if (!port || !port->settings.empty() || value.find(' ') != std::string_view::npos)
    refuse(f, "\"" + std::string(value) + "\" is not a printer port; say one of " +
                  std::string(port_names_text()));
  return port->base + ":";
}

float parse_number(const ProgramDataField& f, std::string_view value) {
  float v = 0;
  const char* end = value.data() + value.size();
  const auto r = std::from_chars(value.data(), end, v);
  // from_chars stops at the first character it cannot use, so without the r.ptr test 12x would
  // pass as 12. It also accepts inf and nan, which isfinite turns away.
  if (value.empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) {
    refuse(f, "'" + std::string(value) + "' is not a number");
  }
  return v;
}

}  // namespace

std::string program_data_value(const ProgramDataField& f, ConstBytes rec) {
  const auto off = static_cast<size_t>(f.offset);
  switch (f.stored_as) {
    case StoredAs::int16:
      return std::to_string(get_int16(rec, off));
    case StoredAs::single:
      return shortest(get_single(rec, off));
    case StoredAs::text:
    case StoredAs::digit_text:
    case StoredAs::switch_y:
    case StoredAs::switch_m:
      return rtrim(get_text(rec, off, static_cast<size_t>(f.width)));
  }
  return {};
}

void set_program_data_value(const ProgramDataField& f, std::string_view value, Bytes rec) {
  const auto off = static_cast<size_t>(f.offset);
  const auto width = static_cast<size_t>(f.width);
  switch (f.stored_as) {
    case StoredAs::text:
      if (is_port_field(f)) {
        put_text(rec, off, width, stored_port(f, value));
        return;
      }
      check_text(f, value);
      put_text(rec, off, width, value);
      return;
    case StoredAs::digit_text:
      if (!all_digits(value) || value.size() > width) {
        refuse(f, "at most " + std::to_string(width) + " digits");
      }
      put_text(rec, off, width, value);
      return;
    case StoredAs::switch_y:
    case StoredAs::switch_m: {
      const char on = f.stored_as == StoredAs::switch_y ? 'Y' : 'M';
      if (value != std::string(1, on) && value != "N" && !value.empty()) {
        refuse(f, std::string("a switch is ") + on + " (on) or N (off)");
      }
      put_text(rec, off, width, value);
      return;
    }
    case StoredAs::int16: {
      int v = 0;
      const char* end = value.data() + value.size();
      const auto r = std::from_chars(value.data(), end, v);
      // An int is wider than the field, so 40000 can be read and then refused by range, and the
      // cast below loses nothing.
      if (value.empty() || r.ec != std::errc() || r.ptr != end || v < -32768 || v > 32767) {
        refuse(f, "a whole number from -32768 to 32767");
      }
      put_int16(rec, off, static_cast<int16_t>(v));
      return;
    }
    case StoredAs::single: {
      const float v = parse_number(f, value);
      try {
        // A BasicError from storing the number becomes a ToolError that names the field, like the
        // other refusals.
        put_single(rec, off, v);
      } catch (const BasicError&) {
        refuse(f, "too large to store");
      }
      return;
    }
  }
}

// The fill is blanks, not zeros: an int16 field that is not set holds 0x2020, which is 8224.
ProgramDataImage::ProgramDataImage()
    : bytes_(static_cast<size_t>(kRecords * kProgramDataRecordLength), uint8_t{' '}) {}

// Gives a view into bytes_, not a copy. Records count from 1: at 128 bytes each, record 30 starts
// at byte 29 * 128 = 3712.
Bytes ProgramDataImage::record(int n) {
  return Bytes(bytes_).subspan(static_cast<size_t>((n - 1) * kProgramDataRecordLength),
                               kProgramDataRecordLength);
}

ProgramDataImage& ProgramDataImage::set(std::string_view name, std::string_view value) {
  const ProgramDataField* f = find_program_data_field(name);
  if (!f) throw ToolError("no program data field " + std::string(name));
  set_program_data_value(*f, value, record(f->record));
  return *this;
}

ProgramDataImage& ProgramDataImage::put(int n, size_t offset, std::string_view bytes) {
  Bytes rec = record(n);
  // The caller must keep offset plus the length of bytes within the record, as std::copy has no
  // limit of its own.
  std::copy(bytes.begin(), bytes.end(), rec.begin() + static_cast<long>(offset));
  return *this;
}

std::string ProgramDataImage::content() const {
  return std::string(bytes_.begin(), bytes_.end());
}

std::string date_banner_of(int month, int day, int year) {
  const NameTables names = load_name_tables();
  // The month is the index itself, so 12 picks entry 12; a month outside 1 to 12 falls back to
  // entry 1.
  const std::string& m =
      names.month_names[static_cast<size_t>(month < 1 || month > 12 ? 1 : month)];
  return m + " " + std::to_string(day) + ", " + std::to_string(2000 + year % 100);
}

}  // namespace till::tilldata
