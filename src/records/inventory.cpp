#include "records/inventory.h"

#include <algorithm>

#include <cmath>

#include "platform/error.h"

namespace till {

InventoryRecord InventoryRecord::empty_slot() {
  InventoryRecord r;
  // Blanks go in first; filling after the mark would wipe it out.
  r.raw.fill(' ');
  r.set_part_number(kEmptySlotMark);
  return r;
}

SupersedeRecord SupersedeRecord::empty_slot() {
  SupersedeRecord r;
  r.raw.fill(' ');
  r.set_old_part_number(kEmptySlotMark);
  return r;
}

double InventoryRecord::price(std::string_view level) const {
  switch (level.empty() ? 'A' : level[0]) {
    case 'B':
      return dbl(F::price_b);
    case 'C':
      return dbl(F::price_c);
    case 'D':
      return dbl(F::price_d);
    default:
      return dbl(F::price_a);
  }
}

// A level other than B, C or D, a lower-case "b" included, overwrites price A.
void InventoryRecord::set_price(char level, double v) {
  switch (level) {
    case 'B':
      set_dbl(F::price_b, v);
      break;
    case 'C':
      set_dbl(F::price_c, v);
      break;
    case 'D':
      set_dbl(F::price_d, v);
      break;
    default:
      set_dbl(F::price_a, v);
      break;
  }
}

std::string part_key(std::string_view part_number) {
  std::string number = rtrim(part_number);
  if (number.size() >= 16) return number.substr(0, 16);
  // "AB12" becomes twelve blanks and "AB12".
  return std::string(16 - number.size(), ' ') + number;
}

float part_hash(std::string_view key) {
  float h = 0.0f;
  for (int i = 16; i >= 2; i -= 2) {
    // Positions count from 1; one past the end of a short key adds 0.
    auto code = [&](int pos) -> int {
      return pos <= static_cast<int>(key.size()) ? static_cast<unsigned char>(key[pos - 1]) : 0;
    };
    int w = (code(i - 1) * 512) % 65536;
    // Codes from 64 to 127 turn negative: "A" is 65, 65 * 512 = 33280, less 65536 gives -32256. A
    // digit stays positive: "1" gives 25088.
    if (w >= 32768) w -= 65536;
    // Right character first, then the left one, each sum rounded to single precision:
    // the parts already in the inventory file sit at the slots these exact sums give.
    h = h + static_cast<float>(code(i));
    h = h + static_cast<float>(w);
  }
  return h;
}

int64_t inventory_slot(float h, float table_size) {
  if (table_size == 0.0f) throw BasicError(err::kDivisionByZero, "inventory table size is 0");
  // Rounding down, not toward zero, keeps the slot from going negative: h = -5 with size 7 gives
  // quotient -1 and slot 2.
  const float quotient = std::floor(h / table_size);
  const float s = h - quotient * table_size;
  const auto slot = static_cast<int64_t>(s);
  return slot == 0 ? 1 : slot;
}

int64_t supersede_slot(float h, int table_size) {
  if (table_size == 0) throw BasicError(err::kDivisionByZero, "supersede table size is 0");
  const auto m = static_cast<float>(table_size);
  const float t = h - std::floor(h / m) * m;
  // Rounds to the nearest whole number where inventory_slot cuts the fraction off; the two must
  // not be merged.
  const auto slot = static_cast<int64_t>(std::nearbyint(t));
  return slot == 0 ? 1 : slot;
}

void next_probe(int64_t& slot, int64_t& step, double table_size) {
  slot += step;
  step += 2;
  const auto n = static_cast<int64_t>(table_size);
  if (slot > table_size) {
    slot -= n;
    // Only a step beyond the size (an even table probed past its first round) gets here.
    while (slot > table_size) slot -= n;
    // A slot of exactly twice the size lands on the size and wraps to 1 as well: 14 in a table of
    // 7 gives 7, then 1.
    if (slot == n) slot = 1;
  } else if (slot == table_size) {
    slot = 1;
  }
}

ProbeResult probe_slots(int64_t home, double table_size,
                        const std::function<SlotVerdict(int64_t slot)>& visit) {
  ProbeResult result;
  int64_t slot = home;
  int64_t step = 1;
  for (;;) {
    ++result.probes;
    switch (visit(slot)) {
      case SlotVerdict::match:
        result.kind = ProbeResult::Kind::found;
        result.slot = slot;
        return result;
      case SlotVerdict::empty:
        result.kind = ProbeResult::Kind::empty;
        result.slot = slot;
        return result;
      case SlotVerdict::other:
        break;
    }
    next_probe(slot, step, table_size);
    // Tested after the move, so the slot just computed is not read. With size 7 and home 5 the
    // walk reads 5, 6 and 2; the step is then 7 and the probe ends.
    if (static_cast<double>(step) == table_size || result.probes >= table_size) {
      result.kind = ProbeResult::Kind::exhausted;
      result.slot = 0;
      return result;
    }
  }
}

namespace {

bool probe_for(RecordFile& inventory, float table_size, const std::string& key, PartPlace& out) {
  const std::string wanted = stored_part_number(key);
  InventoryRecord rec;
  const ProbeResult r =
      probe_slots(inventory_slot(part_hash(key), table_size), table_size, [&](int64_t slot) {
        inventory.read(slot, rec.bytes());
        if (rec.part_number() == wanted) return SlotVerdict::match;
        return rec.is_empty_slot() ? SlotVerdict::empty : SlotVerdict::other;
      });
  out.probes += r.probes;
  // On a match rec still holds the record of r.slot, the last one read. A deleted part ends the
  // probe but counts as not found, which lets locate_part go on to the supersede file.
  if (r.kind != ProbeResult::Kind::found || rec.is_deleted()) return false;
  out.slot = r.slot;
  out.record = rec;
  out.part_number = rec.part_number();
  return true;
}

}  // namespace

PartPlace locate_part(RecordFile& inventory, RecordFile& supersede, float table_size,
                      int supersede_size, std::string_view part_number) {
  PartPlace place;
  const std::string key = part_key(part_number);
  if (probe_for(inventory, table_size, key, place)) return place;
  const std::string wanted = stored_part_number(key);
  SupersedeRecord rec;
  const ProbeResult r = probe_slots(
      supersede_slot(part_hash(key), supersede_size), supersede_size, [&](int64_t slot) {
        supersede.read(slot, rec.bytes());
        if (rec.old_part_number() == wanted) return SlotVerdict::match;
        return rec.is_empty_slot() ? SlotVerdict::empty : SlotVerdict::other;
      });
  if (r.kind != ProbeResult::Kind::found) return place;
  // One replacement is followed, no chain: if the new number is missing or deleted too, the slot
  // stays 0.
  if (probe_for(inventory, table_size, part_key(rec.new_part_number()), place)) {
    place.part_number = rec.new_part_number();
    place.superseded = true;
  }
  return place;
}

bool ProbeRuns::needs_run(int64_t slot) {
  if (slot >= first_ && slot < first_ + count_) return false;
  const int64_t last = std::max<int64_t>(slot, int64_t(table_size_) - 1);
  first_ = slot;
  count_ = std::min(next_, last - slot + 1);
  next_ = std::min(next_ * 2, kLongestProbeRun);
  ++runs_;
  return true;
}

}  // namespace till
