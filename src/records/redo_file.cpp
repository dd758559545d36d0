// The redo file's bytes and the two ways a plan reaches the data files: applied by the
// station that made it, or replayed by the next station from the redo file it left.
//
// Record 1, the state block (all numbers little-endian):
//   0  8  "TILLREDO"
//   8  8  identity of the plan last marked applied
//  16  8  that plan's hand-over token
//  24  4  that plan's invoice number
//  32  8  checksum of bytes 0-31
// Records 2 on, the plan:
//   0  8  "SALEPLAN"
//   8  4  length of the plan in bytes, this header included
//  12  4  number of entries
//  16  8  hand-over token
//  24  4  invoice number
//  28  8  checksum of the entries
//  36  1  1: the plan was made durable before the sale's print job was sent
//         (a file of a program that left these bytes zero reads as 0)
//  56  8  checksum of bytes 0-55: the plan's identity
//  64     the entries: "W", name length (1 byte), name, record length (2), record
//         number (4), the record's bytes; or "R", name length, name (a file to remove)
#include "records/redo_file.h"

#include <algorithm>
#include <cstring>

#include "platform/error.h"

namespace till {

namespace {

constexpr std::string_view kStateMagic = "TILLREDO";
constexpr std::string_view kPlanMagic = "SALEPLAN";
constexpr size_t kPlanHeader = 64;
// No sale comes near this (179 lines make about 100 KB); a length beyond it is damage.
constexpr size_t kMaxPlanBytes = size_t{64} << 20;

void put_u(std::vector<uint8_t>& b, size_t at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
uint64_t get_u(std::span<const uint8_t> b, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t(b[at + size_t(i)]) << (8 * i);
  return v;
}
void append_u(std::vector<uint8_t>& b, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void append_name(std::vector<uint8_t>& b, const std::string& name) {
  if (name.empty() || name.size() > 255)
    throw BasicError(err::kBadFileName, "file name \"" + name + "\" in a sale's plan");
  b.push_back(uint8_t(name.size()));
  b.insert(b.end(), name.begin(), name.end());
}

uint64_t checksum(std::span<const uint8_t> bytes) {
  Checksum c;
  c.add(bytes);
  return c.value();
}

bool has_magic(std::span<const uint8_t> b, std::string_view magic) {
  return b.size() >= magic.size() && std::memcmp(b.data(), magic.data(), magic.size()) == 0;
}

struct PlanHeader {
  size_t length = 0;
  uint64_t id = 0;
};

// The header of the plan in `b` when it is whole and sane.
std::optional<PlanHeader> plan_header(std::span<const uint8_t> b) {
  if (b.size() < kPlanHeader || !has_magic(b, kPlanMagic)) return std::nullopt;
  const uint64_t id = get_u(b, 56, 8);
  if (checksum(b.subspan(0, 56)) != id) return std::nullopt;
  const size_t length = size_t(get_u(b, 8, 4));
  if (length < kPlanHeader || length > kMaxPlanBytes) return std::nullopt;
  return PlanHeader{length, id};
}

size_t blocks_for(size_t bytes) {
  return (bytes + kRedoBlockLength - 1) / kRedoBlockLength;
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

RedoPlan redo_plan_of(const WritePlan& plan, uint64_t token, int invoice_number) {
  RedoPlan out;
  out.token = token;
  out.invoice_number = invoice_number;
  for (const WritePlan::Image* image : plan.images_in_order())
    out.writes.push_back({plan.files()[image->file].name, image->record, image->bytes});
  for (const WritePlan::Removal& r : plan.removals()) out.removals.push_back(r.name);
  return out;
}

std::vector<uint8_t> encode_redo_plan(const RedoPlan& plan) {
  std::vector<uint8_t> b(kPlanHeader, 0);
  for (const RedoPlan::Write& w : plan.writes) {
    if (w.bytes.size() > 0xFFFF || w.record < 1 || w.record > 0xFFFFFFFF)
      throw BasicError(err::kBadRecordNumber, "record " + std::to_string(w.record) + " of " +
                                                  w.file + " in a sale's plan");
    b.push_back('W');
    append_name(b, w.file);
    append_u(b, w.bytes.size(), 2);
    append_u(b, uint64_t(w.record), 4);
    b.insert(b.end(), w.bytes.begin(), w.bytes.end());
  }
  for (const std::string& name : plan.removals) {
    b.push_back('R');
    append_name(b, name);
  }
  std::memcpy(b.data(), kPlanMagic.data(), kPlanMagic.size());
  put_u(b, 8, b.size(), 4);
  put_u(b, 12, plan.writes.size() + plan.removals.size(), 4);
  put_u(b, 16, plan.token, 8);
  put_u(b, 24, uint32_t(plan.invoice_number), 4);
  put_u(b, 28, checksum(std::span<const uint8_t>(b).subspan(kPlanHeader)), 8);
  b[36] = plan.before_print ? 1 : 0;
  put_u(b, 56, checksum(std::span<const uint8_t>(b).subspan(0, 56)), 8);
  b.resize(blocks_for(b.size()) * kRedoBlockLength, 0);
  return b;
}

std::optional<RedoPlan> decode_redo_plan(std::span<const uint8_t> b, uint64_t* id) {
  const std::optional<PlanHeader> h = plan_header(b);
  if (!h || b.size() < h->length) return std::nullopt;
  const std::span<const uint8_t> entries = b.subspan(kPlanHeader, h->length - kPlanHeader);
  if (checksum(entries) != get_u(b, 28, 8)) return std::nullopt;
  RedoPlan plan;
  plan.token = get_u(b, 16, 8);
  plan.invoice_number = int(int32_t(get_u(b, 24, 4)));
  plan.before_print = b[36] == 1;
  const uint64_t count = get_u(b, 12, 4);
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
    if (kind != 'W' || !need(6)) return std::nullopt;
    const size_t length = size_t(get_u(entries, at, 2));
    const int64_t record = int64_t(get_u(entries, at + 2, 4));
    at += 6;
    if (!need(length)) return std::nullopt;
    plan.writes.push_back(
        {std::move(name), record,
         std::vector<uint8_t>(entries.begin() + long(at), entries.begin() + long(at + length))});
    at += length;
  }
  if (at != entries.size()) return std::nullopt;
  if (id) *id = h->id;
  return plan;
}

RedoState RedoFile::read() {
  RedoState state;
  std::vector<uint8_t> first(2 * kRedoBlockLength);
  file_.read_range(1, 2, first);
  const std::span<const uint8_t> block(first.data(), kRedoBlockLength);
  uint64_t applied_id = 0;
  if (has_magic(block, kStateMagic) && checksum(block.subspan(0, 32)) == get_u(block, 32, 8)) {
    applied_id = get_u(block, 8, 8);
    state.applied_token = get_u(block, 16, 8);
    state.applied_invoice = int(int32_t(get_u(block, 24, 4)));
  }
  const std::span<const uint8_t> plan_start(first.data() + kRedoBlockLength, kRedoBlockLength);
  const std::optional<PlanHeader> h = plan_header(plan_start);
  if (!h) return state;
  plan_id_ = h->id;
  if (h->id == applied_id) return state;
  const size_t blocks = blocks_for(h->length);
  std::vector<uint8_t> bytes(blocks * kRedoBlockLength);
  file_.read_range(2, int64_t(blocks), bytes);
  state.plan = decode_redo_plan(bytes);
  state.pending = state.plan.has_value();
  return state;
}

void RedoFile::write_plan(const RedoPlan& plan) {
  const std::vector<uint8_t> bytes = encode_redo_plan(plan);
  file_.write_range(2, int64_t(bytes.size() / kRedoBlockLength), bytes);
  file_.sync();
  plan_id_ = get_u(bytes, 56, 8);
}

void RedoFile::discard_plan() noexcept {
  try {
    file_.write(2, std::vector<uint8_t>(kRedoBlockLength, 0));
    file_.sync();
  } catch (...) {
  }
}

void RedoFile::mark_applied(uint64_t token, int invoice_number) {
  std::vector<uint8_t> block(kRedoBlockLength, 0);
  std::memcpy(block.data(), kStateMagic.data(), kStateMagic.size());
  put_u(block, 8, plan_id_, 8);
  put_u(block, 16, token, 8);
  put_u(block, 24, uint32_t(invoice_number), 4);
  put_u(block, 32, checksum(std::span<const uint8_t>(block).subspan(0, 32)), 8);
  file_.write(1, block);
  file_.sync();
}

void apply_plan(WritePlan& plan, RedoTarget& target, FileSteps& steps, std::string_view tag) {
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
    for (size_t k = i; k < j; ++k) run.insert(run.end(), images[k]->bytes.begin(), images[k]->bytes.end());
    steps.run(f.file_number, tag,
              [&] { f.base->write_range(images[i]->record, int64_t(j - i), run); });
    written[images[i]->file] = true;
    i = j;
  }
  for (size_t n = 0; n < written.size(); ++n) {
    if (!written[n]) continue;
    const WritePlan::File& f = plan.files()[n];
    steps.run(f.file_number, tag, [&] { f.base->sync(); });
  }
  for (const WritePlan::Removal& r : plan.removals())
    steps.run(target.redo_file_number(), tag, [&] { target.remove(r.name); });
  // A data file this sale created (the first serial number, the first card deposit)
  // is there after a power cut only once its directory entry is.
  steps.run(target.redo_file_number(), tag, [&] { target.sync_directory(); });
}

std::vector<ReplayedPlan> replay_pending_plans(FileSystem& fs, const std::string& data_dir,
                                               const std::vector<std::string>& names,
                                               RedoTarget& target, FileSteps& steps,
                                               std::string_view tag) {
  std::vector<ReplayedPlan> replayed;
  for (const std::string& name : names) {
    if (name.size() <= kRedoSuffix.size() || !name.ends_with(kRedoSuffix)) continue;
    std::unique_ptr<RecordFile> file;
    steps.run(target.redo_file_number(), tag,
              [&] { file = fs.open_records(path_in(data_dir, name), kRedoBlockLength); });
    if (!file) continue;
    RedoFile redo(*file);
    RedoState state;
    steps.run(target.redo_file_number(), tag, [&] { state = redo.read(); });
    if (!state.pending) continue;
    WritePlan plan;
    for (const RedoPlan::Write& w : state.plan->writes) {
      RecordFile& base = target.file(w.file, int(w.bytes.size()));
      const int number = target.file_number(w.file);
      RecordFile& f = plan.over(base, w.file, number);
      if (!target.holds(w.file, w.record)) {
        steps.run(number, tag, [&] { f.lock(w.record); });
        plan.keep_locked(f, w.record);
      }
      f.write(w.record, w.bytes);
    }
    for (const std::string& removal : state.plan->removals)
      plan.remove_when_applied(path_in(data_dir, removal), removal);
    apply_plan(plan, target, steps, tag);
    steps.run(target.redo_file_number(), tag,
              [&] { redo.mark_applied(state.plan->token, state.plan->invoice_number); });
    plan.release_locks();
    replayed.push_back({name.substr(0, name.size() - kRedoSuffix.size()),
                        state.plan->invoice_number, state.plan->before_print});
  }
  return replayed;
}

}  // namespace till
