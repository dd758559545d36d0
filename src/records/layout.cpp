#include "records/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "basic/money.h"
#include "basic/numtext.h"
#include "platform/error.h"

namespace till {

namespace {

// Clears what a number leaves over in a wider field, so no bytes of an earlier value remain behind
// it.
void blank_after(Bytes rec, const FieldSpec& f, size_t used) {
  for (size_t i = used; i < f.width; ++i) rec[f.offset + i] = ' ';
}

}  // namespace

std::string field_text(ConstBytes rec, const FieldSpec& f) {
  return get_text(rec, f.offset, f.width);
}

void set_field_text(Bytes rec, const FieldSpec& f, std::string_view text) {
  put_text(rec, f.offset, f.width, text);
}

int16_t field_int16(ConstBytes rec, const FieldSpec& f) {
  return get_int16(rec, f.offset);
}

void set_field_int16(Bytes rec, const FieldSpec& f, int16_t value) {
  put_int16(rec, f.offset, value);
  blank_after(rec, f, 2);
}

float field_single(ConstBytes rec, const FieldSpec& f) {
  return get_single(rec, f.offset);
}

void set_field_single(Bytes rec, const FieldSpec& f, float value) {
  put_single(rec, f.offset, value);
  blank_after(rec, f, 4);
}

double field_double(ConstBytes rec, const FieldSpec& f) {
  return get_double(rec, f.offset);
}

void set_field_double(Bytes rec, const FieldSpec& f, double value) {
  put_double(rec, f.offset, value);
}

void set_field_from_text(Bytes rec, const FieldSpec& f, std::string_view value) {
  auto bad = [&](const char* why) {
    return std::invalid_argument(std::string(f.name) + ": " + why + " '" + std::string(value) +
                                 "'");
  };
  const std::string v = rtrim(ltrim(value));
  auto number = [&]() -> double {
    // An empty entry is taken as 0, not refused.
    if (v.empty()) return 0;
    size_t used = 0;
    double d = 0;
    try {
      d = std::stod(v, &used);
    } catch (const std::exception&) {
      throw bad("not a number");
    }
    // std::stod stops at the first character it cannot use, so "12abc" would pass as 12 without
    // this test.
    if (used != v.size()) throw bad("not a number");
    return d;
  };
  switch (f.enc) {
    case Enc::text:
      // Text is measured and stored untrimmed, because leading blanks count in right-justified
      // fields; the other encodings use the trimmed v.
      if (value.size() > f.width) throw bad("longer than the field");
      set_field_text(rec, f, value);
      return;
    case Enc::int16: {
      double d = 0;
      // Yes and no are stored as BASIC truth values, -1 and 0.
      if (v == "Y" || v == "y")
        d = -1;
      else if (v == "N" || v == "n")
        d = 0;
      else
        d = number();
      // The range is tested before the cast, since converting a double outside int16_t is
      // undefined.
      if (d != std::floor(d) || d < -32768 || d > 32767) throw bad("not a 16-bit integer");
      set_field_int16(rec, f, static_cast<int16_t>(d));
      return;
    }
    case Enc::single:
      set_field_single(rec, f, static_cast<float>(number()));
      return;
    case Enc::dbl:
      set_field_double(rec, f, number());
      return;
    case Enc::raw:
    case Enc::unused: {
      std::string hex;
      for (char c : v) {
        if (c != ' ') hex += c;
      }
      // Blanks were dropped above, so "0A FF" and "0AFF" both fill a two-byte field.
      if (hex.size() != 2 * f.width) throw bad("needs two hex digits per byte");
      for (size_t i = 0; i < f.width; ++i) {
        const std::string byte = hex.substr(2 * i, 2);
        // Needed before std::stoi, which would accept "+1" or read "1g" as 1.
        if (byte.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
          throw bad("not hex");
        rec[f.offset + i] = static_cast<uint8_t>(std::stoi(byte, nullptr, 16));
      }
      return;
    }
  }
}

std::string format_field(ConstBytes rec, const FieldSpec& f) {
  char hex[8];
  switch (f.enc) {
    case Enc::text: {
      std::string out = "\"";
      for (unsigned char c : field_text(rec, f)) {
        // The backslash is escaped as well, as \x5C, so that an escape in the output cannot be
        // mistaken for stored text.
        if (c >= 0x20 && c <= 0x7E && c != '\\') {
          out += static_cast<char>(c);
        } else {
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        }
      }
      return out + "\"";
    }
    case Enc::int16:
      return std::to_string(field_int16(rec, f));
    case Enc::single:
      return ltrim(str_single(field_single(rec, f)));
    case Enc::dbl:
      return ltrim(str_double(field_double(rec, f)));
    case Enc::raw:
    case Enc::unused: {
      std::string out;
      for (size_t i = 0; i < f.width; ++i) {
        std::snprintf(hex, sizeof hex, "%s%02X", i ? " " : "", rec[f.offset + i]);
        out += hex;
      }
      return out;
    }
  }
  return {};
}

int64_t read_next_record(ConstBytes header, const FieldSpec& counter) {
  int64_t n = 0;
  if (counter.enc == Enc::single) {
    // A single reaches 1.7e38; anything past a file's largest record number is the same
    // damaged counter, and must not overflow the integer.
    constexpr double kBeyondAnyFile = 1e15;
    const double v = round_half_even(field_single(header, counter));
    n = v >= kBeyondAnyFile ? static_cast<int64_t>(kBeyondAnyFile) : static_cast<int64_t>(v);
  } else {
    n = field_int16(header, counter);
  }
  // Record 1 is the header, so the first record that can be appended is 2, even when the counter
  // holds 0.
  return n < 2 ? 2 : n;
}

void store_next_record(Bytes header, const FieldSpec& counter, int64_t n) {
  if (counter.enc == Enc::single) {
    set_field_single(header, counter, static_cast<float>(n));
    return;
  }
  if (n > 32767) throw BasicError(kFileFull, "the file's record counter is full", kFileFullNote);
  set_field_int16(header, counter, static_cast<int16_t>(n));
}

void check_append_room(RecordFile& file, const FieldSpec& counter, int64_t n) {
  const int64_t held = file.record_count();
  // The counter may name at most the record just after the last: with 10 records held, 11 passes
  // and 12 is damage. An empty file counts as holding its header, so 2 passes.
  if (n > std::max<int64_t>(held, 1) + 1)
    throw BasicError(err::kDamagedFile, "the record counter names record " + std::to_string(n) +
                                            " of a file of " + std::to_string(held) + " records");
  // Refused before the record is written, because store_next_record could not hold n + 1
  // afterwards.
  if (counter.enc == Enc::int16 && n + 1 > 32767)
    throw BasicError(kFileFull, "the file's record counter is full", kFileFullNote);
}

int64_t append_record(RecordFile& file, StepLog& log, const AppendPlan& plan,
                      const std::function<void(Bytes record, int64_t n)>& fill,
                      const std::function<void(Bytes header)>& update_header) {
  const int fno = plan.file_number;
  std::vector<uint8_t> header(static_cast<size_t>(file.record_length()));
  std::vector<uint8_t> record(header.size());

  RecordLock header_lock = lock_step(file, log, fno, plan.header_tag, 1);
  log.at(fno, plan.header_tag);
  file.read(1, header);
  const int64_t n = read_next_record(header, plan.counter);
  try {
    check_append_room(file, plan.counter, n);
  } catch (BasicError& e) {
    if (plan.own_file_number != 0) e.about_file(plan.own_file_number);
    throw;
  }
  {
    const std::string_view tag = plan.record_tag.empty() ? plan.header_tag : plan.record_tag;
    RecordLock record_lock = lock_step(file, log, fno, tag, n);
    log.at(fno, tag);
    file.read(n, record);
    fill(record, n);
    file.write(n, record);
  }
  log.at(fno, plan.store_tag);
  file.read(1, header);
  store_next_record(header, plan.counter, n + 1);
  if (update_header) update_header(header);
  file.write(1, header);
  return n;
}

}  // namespace till
