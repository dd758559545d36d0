// What every record layout of the station's data files is built from: a field table
// (name, offset, width, encoding) that says where each field lies, records that keep
// their raw bytes so that bytes the station does not write go back exactly as stored,
// and the append of the files that grow with a next-number field in record 1.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "basic/fields.h"
#include "platform/error.h"
#include "platform/record_file.h"

namespace till {

enum class Enc {
  text,    // blank-padded on the right
  int16,   // 2-byte little-endian two's complement in the first bytes of the field
  single,  // 4-byte MBF in the first bytes of the field
  dbl,     // 8-byte MBF
  raw,     // bytes copied as they are
  unused,  // no one here reads or writes these bytes
};

struct FieldSpec {
  const char* name;
  size_t offset;
  size_t width;
  Enc enc;
};

constexpr FieldSpec unused_bytes(size_t offset, size_t width) {
  return FieldSpec{"", offset, width, Enc::unused};
}

// True when the fields follow one another without gap or overlap from offset 0 to
// `length`, and every numeric field is wide enough for its number.
template <size_t K>
constexpr bool layout_covers(const std::array<FieldSpec, K>& fields, size_t length) {
  size_t at = 0;
  for (const FieldSpec& f : fields) {
    if (f.offset != at || f.width == 0) return false;
    if (f.enc == Enc::int16 && f.width < 2) return false;
    if (f.enc == Enc::single && f.width < 4) return false;
    if (f.enc == Enc::dbl && f.width != 8) return false;
    at += f.width;
  }
  return at == length;
}

// Field access over record bytes. A number written into a field wider than the number
// fills the rest of the field with blanks, as every record of the stored files has it.
std::string field_text(ConstBytes rec, const FieldSpec& f);
void set_field_text(Bytes rec, const FieldSpec& f, std::string_view text);
int16_t field_int16(ConstBytes rec, const FieldSpec& f);
void set_field_int16(Bytes rec, const FieldSpec& f, int16_t value);
float field_single(ConstBytes rec, const FieldSpec& f);
void set_field_single(Bytes rec, const FieldSpec& f, float value);
double field_double(ConstBytes rec, const FieldSpec& f);
void set_field_double(Bytes rec, const FieldSpec& f, double value);

// Sets a field from the text a person writes (a CSV cell): texts as they are, numbers
// in decimal (an integer field also takes "Y" as -1 and "N" as 0), raw bytes in hex.
// A value that does not fit its field: std::invalid_argument naming the field.
void set_field_from_text(Bytes rec, const FieldSpec& f, std::string_view value);

// One field as a person reads it: texts in double quotes (bytes outside 0x20-0x7E as
// \xHH), numbers in the number form of basic/numtext (" 12.5"), raw bytes in hex.
std::string format_field(ConstBytes rec, const FieldSpec& f);

// The bytes of one record of length N, and typed access to its fields.
template <size_t N>
struct RecordBytes {
  static constexpr size_t kLength = N;
  std::array<uint8_t, N> raw{};

  RecordBytes() = default;
  // Copies the stored bytes (a shorter span leaves the rest zero).
  explicit RecordBytes(ConstBytes stored) {
    for (size_t i = 0; i < N && i < stored.size(); ++i) raw[i] = stored[i];
  }
  Bytes bytes() { return raw; }
  ConstBytes bytes() const { return raw; }

 protected:
  std::string text(const FieldSpec& f) const { return field_text(raw, f); }
  void set_text(const FieldSpec& f, std::string_view v) { set_field_text(raw, f, v); }
  int16_t int16(const FieldSpec& f) const { return field_int16(raw, f); }
  void set_int16(const FieldSpec& f, int16_t v) { set_field_int16(raw, f, v); }
  float single(const FieldSpec& f) const { return field_single(raw, f); }
  void set_single(const FieldSpec& f, float v) { set_field_single(raw, f, v); }
  double dbl(const FieldSpec& f) const { return field_double(raw, f); }
  void set_dbl(const FieldSpec& f, double v) { set_field_double(raw, f, v); }
};

// Reads record n of `file` into a record value.
template <class R>
R read_record(RecordFile& file, int64_t n) {
  R r;
  file.read(n, r.bytes());
  return r;
}

// The next free record number kept in record 1 of a growing file: an integer or a
// single at the field's offset. Below 2 it is taken as 2; a single is rounded to the
// nearest integer.
int64_t read_next_record(ConstBytes header, const FieldSpec& counter);
// Stores n. An integer counter cannot pass 32767: BasicError 61 (file full), nothing
// stored.
void store_next_record(Bytes header, const FieldSpec& counter, int64_t n);

// Error code of a file whose record counter would pass what its field can hold, and
// the line the error screen shows beside the file's label: 61 is also a full disk.
inline constexpr int kFileFull = 61;
inline constexpr const char* kFileFullNote = "File Is Full: Its Record Counter Is at Its Limit";

// Whether a file can take its next record at n (the counter of record 1, as read): a
// counter past the end of the file (n above the records it holds + 1, the first record
// of a new file aside) is a damaged file, BasicError 72, since appending there would
// leave a stretch of records never written behind the new one; a 16-bit counter that
// cannot hold n + 1 is a full file, BasicError 61. Nothing is written either way.
void check_append_room(RecordFile& file, const FieldSpec& counter, int64_t n);

// Where a routine of this layer stands: the file and tag of the step it runs, and the
// record it is locking. Routines here never decide what a failure leads to: they note
// where they are before each step and let the error go to their caller, which decides
// (the station's error trap, a tool's message, a replay that gives up at once).
class StepLog {
 public:
  virtual ~StepLog() = default;
  void at(int file_number, std::string_view tag) {
    file_number_ = file_number;
    tag_ = tag;
    lock_file_ = nullptr;
    noted(file_number, tag);
  }
  // The step locks records n .. n+count-1 of `file`.
  void locking(RecordFile& file, int64_t n, int64_t count, int file_number, std::string_view tag) {
    at(file_number, tag);
    lock_file_ = &file;
    lock_n_ = n;
    lock_count_ = count;
  }
  int file_number() const { return file_number_; }
  const std::string& tag() const { return tag_; }
  // The lock the last step took, when it was a lock (nullptr otherwise).
  RecordFile* lock_file() const { return lock_file_; }
  int64_t lock_record() const { return lock_n_; }
  int64_t lock_count() const { return lock_count_; }

 protected:
  virtual void noted(int /*file_number*/, std::string_view /*tag*/) {}

 private:
  int file_number_ = 0;
  std::string tag_;
  RecordFile* lock_file_ = nullptr;
  int64_t lock_n_ = 0, lock_count_ = 0;
};

// A lock taken as a noted step.
inline RecordLock lock_step(RecordFile& file, StepLog& log, int file_number, std::string_view tag,
                            int64_t n, int64_t count = 1) {
  log.locking(file, n, count, file_number, tag);
  return RecordLock(file, n, count);
}

// Where an append keeps its counter and which tags it shows.
struct AppendPlan {
  FieldSpec counter;            // the next-number field of record 1
  int file_number = 0;          // for the error screen
  std::string_view header_tag;  // locking and reading record 1 (and the new record)
  std::string_view store_tag;   // storing the next number in record 1
  std::string_view record_tag;  // the new record, when it has a tag of its own
  // The file's own number where its steps are recorded under another file's (SERIAL.DAT
  // under the order file's): a full or damaged counter is reported as this file's.
  int own_file_number = 0;
};

// The append of every file that grows: lock record 1 and read the next number n, lock
// record n and read it, let `fill` change it, write n and unlock n; then read record 1
// again (still locked), store n + 1, let `update_header` change record 1 further, write
// record 1 and unlock it. Record n is always released before record 1, so every
// station takes and drops these locks in the same order. Returns n.
//
// A full or damaged counter (check_append_room) is found in the step that reads record
// 1, before anything is written. When a step fails, the locks taken so far are released
// on the way out.
int64_t append_record(RecordFile& file, StepLog& log, const AppendPlan& plan,
                      const std::function<void(Bytes record, int64_t n)>& fill,
                      const std::function<void(Bytes header)>& update_header = {});

}  // namespace till
