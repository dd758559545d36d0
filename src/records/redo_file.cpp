// The side file's bytes and the way its images reach the data files.
//
// An intent, from block 1 (numbers little-endian):
//   0  8  "SALEINTN"
//   8  4  length in bytes, this header included
//   12 8  the data set's number (the register's)
//   20 8  checksum of the sale's bytes
//   56 8  checksum of bytes 0-55: the intent's identity
//   64    the sale's bytes
// A plan, from the block after the intent:
//   0  8  "SALEPLAN"
//   8  4  length in bytes, this header included
//   12 4  number of entries
//   16 8  the data set's number
//   24 4  invoice number
//   28 8  checksum of the entries
//   36 8  identity of the intent the images were made from
//   56 8  checksum of bytes 0-55: the plan's identity
//   64    the entries: "W", the file name's length (1 byte) and the name, the record
//         length (2), the record number (4) and the record's bytes; "B", the same for the
//         record as read before; or "R", name length, name (a file to remove)
#include "records/redo_file.h"

#include <algorithm>
#include <cstring>

#include "platform/error.h"

namespace till {

namespace {

constexpr std::string_view kIntentMagic = "SALEINTN";
constexpr std::string_view kPlanMagic = "SALEPLAN";
constexpr size_t kHeader = 64;
// No sale comes near this (179 lines make about 100 KB); a length beyond it is damage.
constexpr size_t kMaxBytes = size_t{64} << 20;

void append_u(std::vector<uint8_t>& b, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void append_name(std::vector<uint8_t>& b, const std::string& name) {
  if (name.empty() || name.size() > 255)
    throw BasicError(err::kBadFileName, "file name \"" + name + "\" in a sale's plan");
  b.push_back(uint8_t(name.size()));
  b.insert(b.end(), name.begin(), name.end());
}
void append_write(std::vector<uint8_t>& b, char kind, const RedoPlan::Write& w) {
  if (w.bytes.size() > 0xFFFF || w.record < 1 || w.record > 0xFFFFFFFF)
    throw BasicError(err::kBadRecordNumber,
                     "record " + std::to_string(w.record) + " of " + w.file + " in a sale's plan");
  b.push_back(uint8_t(kind));
  append_name(b, w.file);
  append_u(b, w.bytes.size(), 2);
  append_u(b, uint64_t(w.record), 4);
  b.insert(b.end(), w.bytes.begin(), w.bytes.end());
}

bool has_magic(std::span<const uint8_t> b, std::string_view magic) {
  return b.size() >= magic.size() && std::memcmp(b.data(), magic.data(), magic.size()) == 0;
}

size_t blocks_for(size_t bytes) {
  return (bytes + kRedoBlockLength - 1) / kRedoBlockLength;
}

// The length a header whole and sane gives, 0 otherwise.
size_t whole_length(std::span<const uint8_t> b, std::string_view magic) {
  if (b.size() < kHeader || !has_magic(b, magic)) return 0;
  if (checksum_of(b.subspan(0, 56)) != get_le(b, 56, 8)) return 0;
  const size_t length = size_t(get_le(b, 8, 4));
  return length < kHeader || length > kMaxBytes ? 0 : length;
}

// The header sealed: the checksum of its first 56 bytes in 56-63, and the bytes made
// whole blocks.
void seal(std::vector<uint8_t>& b) {
  put_le(b, 56, 8, checksum_of(std::span<const uint8_t>(b).subspan(0, 56)));
  b.resize(blocks_for(b.size()) * kRedoBlockLength, 0);
}

}  // namespace

std::string redo_file_name(std::string_view station_id) {
  return std::string(station_id) + std::string(kRedoSuffix);
}

void Checksum::add(std::span<const uint8_t> bytes) {
  for (uint8_t b : bytes) {
    h_ ^= b;
    h_ *= 1099511628211ull;
  }
}

void Checksum::add(std::string_view text) {
  add(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

uint64_t checksum_of(std::span<const uint8_t> bytes) {
  Checksum c;
  c.add(bytes);
  return c.value();
}

void put_le(std::span<uint8_t> b, size_t at, size_t width, uint64_t v) {
  for (size_t i = 0; i < width; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

uint64_t get_le(std::span<const uint8_t> b, size_t at, size_t width) {
  uint64_t v = 0;
  for (size_t i = 0; i < width; ++i) v |= uint64_t(b[at + i]) << (8 * i);
  return v;
}

RedoPlan redo_plan_of(const WritePlan& plan, int invoice_number) {
  RedoPlan out;
  out.invoice_number = invoice_number;
  for (const WritePlan::Image* image : plan.images_in_order())
    out.writes.push_back({plan.files()[image->file].name, image->record, image->bytes});
  for (const WritePlan::Removal& r : plan.removals()) out.removals.push_back(r.name);
  return out;
}

uint64_t redo_identity(std::span<const uint8_t> encoded) {
  return get_le(encoded, 56, 8);
}

std::vector<uint8_t> encode_redo_intent(const RedoIntent& intent) {
  std::vector<uint8_t> b(kHeader + intent.sale.size(), 0);
  std::copy(intent.sale.begin(), intent.sale.end(), b.begin() + long(kHeader));
  std::memcpy(b.data(), kIntentMagic.data(), kIntentMagic.size());
  put_le(b, 8, 4, b.size());
  put_le(b, 12, 8, intent.data_set);
  put_le(b, 20, 8, checksum_of(intent.sale));
  seal(b);
  return b;
}

std::optional<RedoIntent> decode_redo_intent(std::span<const uint8_t> b, uint64_t* id) {
  const size_t length = whole_length(b, kIntentMagic);
  if (length == 0 || b.size() < length) return std::nullopt;
  const std::span<const uint8_t> sale = b.subspan(kHeader, length - kHeader);
  if (checksum_of(sale) != get_le(b, 20, 8)) return std::nullopt;
  RedoIntent intent;
  intent.data_set = get_le(b, 12, 8);
  intent.sale.assign(sale.begin(), sale.end());
  if (id) *id = get_le(b, 56, 8);
  return intent;
}

std::vector<uint8_t> encode_redo_plan(const RedoPlan& plan) {
  std::vector<uint8_t> b(kHeader, 0);
  size_t entries = 0;
  for (const RedoPlan::Write& w : plan.writes) {
    append_write(b, 'W', w);
    ++entries;
  }
  if (!plan.before.file.empty()) {
    append_write(b, 'B', plan.before);
    ++entries;
  }
  for (const std::string& name : plan.removals) {
    b.push_back('R');
    append_name(b, name);
    ++entries;
  }
  std::memcpy(b.data(), kPlanMagic.data(), kPlanMagic.size());
  put_le(b, 8, 4, b.size());
  put_le(b, 12, 4, entries);
  put_le(b, 16, 8, plan.data_set);
  put_le(b, 24, 4, uint32_t(plan.invoice_number));
  put_le(b, 28, 8, checksum_of(std::span<const uint8_t>(b).subspan(kHeader)));
  put_le(b, 36, 8, plan.intent);
  seal(b);
  return b;
}

std::optional<RedoPlan> decode_redo_plan(std::span<const uint8_t> b, uint64_t* id) {
  const size_t length = whole_length(b, kPlanMagic);
  if (length == 0 || b.size() < length) return std::nullopt;
  const std::span<const uint8_t> entries = b.subspan(kHeader, length - kHeader);
  if (checksum_of(entries) != get_le(b, 28, 8)) return std::nullopt;
  RedoPlan plan;
  plan.data_set = get_le(b, 16, 8);
  plan.invoice_number = int(int32_t(get_le(b, 24, 4)));
  plan.intent = get_le(b, 36, 8);
  const uint64_t count = get_le(b, 12, 4);
  size_t at = 0;
  auto need = [&](size_t n) { return at + n <= entries.size(); };
  for (uint64_t i = 0; i < count; ++i) {
    if (!need(2)) return std::nullopt;
    const uint8_t kind = entries[at];
    const size_t name_length = entries[at + 1];
    at += 2;
    if (!need(name_length)) return std::nullopt;
    std::string name(reinterpret_cast<const char*>(entries.data() + at), name_length);
    at += name_length;
    if (kind == 'R') {
      plan.removals.push_back(std::move(name));
      continue;
    }
    if ((kind != 'W' && kind != 'B') || !need(6)) return std::nullopt;
    const size_t rec_length = size_t(get_le(entries, at, 2));
    const int64_t record = int64_t(get_le(entries, at + 2, 4));
    at += 6;
    if (!need(rec_length)) return std::nullopt;
    RedoPlan::Write w{std::move(name), record,
                      std::vector<uint8_t>(entries.begin() + long(at),
                                           entries.begin() + long(at + rec_length))};
    at += rec_length;
    if (kind == 'B')
      plan.before = std::move(w);
    else
      plan.writes.push_back(std::move(w));
  }
  if (at != entries.size()) return std::nullopt;
  if (id) *id = get_le(b, 56, 8);
  return plan;
}

int64_t RedoFile::intent_blocks() {
  std::vector<uint8_t> head(kRedoBlockLength);
  file_.read(1, head);
  const size_t length = whole_length(head, kIntentMagic);
  return int64_t(blocks_for(length));
}

uint64_t RedoFile::write_intent(const RedoIntent& intent, int64_t* blocks) {
  const std::vector<uint8_t> bytes = encode_redo_intent(intent);
  file_.write_range(1, int64_t(bytes.size() / kRedoBlockLength), bytes);
  file_.sync();
  if (blocks) *blocks = int64_t(bytes.size() / kRedoBlockLength);
  return redo_identity(bytes);
}

void RedoFile::write_plan(const RedoPlan& plan, int64_t known_intent_blocks) {
  const int64_t after = known_intent_blocks > 0 ? known_intent_blocks : intent_blocks();
  if (after == 0) throw BasicError(err::kDamagedFile, "a sale's plan with no intent before it");
  const std::vector<uint8_t> bytes = encode_redo_plan(plan);
  file_.write_range(1 + after, int64_t(bytes.size() / kRedoBlockLength), bytes);
  file_.sync();
}

std::optional<RedoIntent> RedoFile::read_intent(uint64_t id) {
  std::vector<uint8_t> head(kRedoBlockLength);
  file_.read(1, head);
  const size_t length = whole_length(head, kIntentMagic);
  if (length == 0 || get_le(head, 56, 8) != id) return std::nullopt;
  std::vector<uint8_t> bytes(blocks_for(length) * kRedoBlockLength);
  file_.read_range(1, int64_t(blocks_for(length)), bytes);
  return decode_redo_intent(bytes);
}

std::optional<RedoPlan> RedoFile::read_plan(uint64_t intent) {
  const int64_t after = intent_blocks();
  if (after == 0) return std::nullopt;
  std::vector<uint8_t> head(kRedoBlockLength);
  file_.read(1 + after, head);
  const size_t length = whole_length(head, kPlanMagic);
  if (length == 0 || get_le(head, 36, 8) != intent) return std::nullopt;
  std::vector<uint8_t> bytes(blocks_for(length) * kRedoBlockLength);
  file_.read_range(1 + after, int64_t(blocks_for(length)), bytes);
  return decode_redo_plan(bytes);
}

void RedoFile::clear() {
  file_.write(1, std::vector<uint8_t>(kRedoBlockLength, 0));
}

void apply_plan(WritePlan& plan, RedoTarget& target, StepLog& log, std::string_view tag,
                bool directory_changed) {
  const std::vector<const WritePlan::Image*> images = plan.images_in_order();
  std::vector<bool> written(plan.files().size(), false);
  // Runs of neighbouring records of one file go in one write: the history lines of a
  // long invoice are one call, not one per line.
  for (size_t i = 0; i < images.size();) {
    size_t j = i + 1;
    while (j < images.size() && images[j]->file == images[i]->file &&
           images[j]->record == images[j - 1]->record + 1)
      ++j;
    const WritePlan::File& f = plan.files()[images[i]->file];
    std::vector<uint8_t> run;
    run.reserve((j - i) * size_t(f.record_length));
    for (size_t k = i; k < j; ++k)
      run.insert(run.end(), images[k]->bytes.begin(), images[k]->bytes.end());
    log.at(f.file_number, tag);
    f.base->write_range(images[i]->record, int64_t(j - i), run);
    written[images[i]->file] = true;
    i = j;
  }
  // Every file's writes set going first, then each waited for.
  for (size_t n = 0; n < written.size(); ++n)
    if (written[n]) plan.files()[n].base->start_sync();
  for (size_t n = 0; n < written.size(); ++n) {
    if (!written[n]) continue;
    const WritePlan::File& f = plan.files()[n];
    log.at(f.file_number, tag);
    f.base->sync();
  }
  log.at(target.redo_file_number(), tag);
  for (const WritePlan::Removal& r : plan.removals()) target.remove(r.name);
  // A data file this sale created (the first serial number, the first card deposit), or
  // the hold file it removed, is so after a power cut only once the directory is.
  if (directory_changed || !plan.removals().empty()) target.sync_directory();
}

void replay_plan(const RedoPlan& redo, RedoTarget& target, StepLog& log, std::string_view tag) {
  WritePlan plan;
  bool created = false;
  for (const RedoPlan::Write& w : redo.writes) {
    RecordFile& base = target.file(w.file, int(w.bytes.size()));
    const int number = target.file_number(w.file);
    RecordFile& f = plan.over(base, w.file, number);
    if (!target.holds(w.file, w.record)) {
      log.at(number, tag);
      f.lock(w.record);
      plan.keep_locked(f, w.record);
    }
    f.write(w.record, w.bytes);
  }
  for (const std::string& removal : redo.removals) plan.remove_when_applied(removal, removal);
  created = !redo.writes.empty();
  apply_plan(plan, target, log, tag, created);
  plan.release_locks();
}

}  // namespace till
