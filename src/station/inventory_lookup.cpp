// The probes read slots without a lock; the sale locks what they found, in the order of
// the slots, and reads it again under the lock (sale_plan.cpp).
#include "station/inventory_lookup.h"

#include <algorithm>
#include <vector>

#include "basic/money.h"
#include "station/locations.h"
#include "station/station_context.h"

namespace till::station {

namespace {

// Turns a part number into a locked inventory record, copies its details onto the order line and
// subtracts the sale. find_part hashes the key to a home slot, probes from there, and on a miss
// tries the supersede file. The FoundPart it returns carries the lock through
// refresh_line_from_inventory to apply_sale_update, which writes the record and releases it. Each
// inventory read also reports its history code, so a probed record that did not match can be the
// last one noted.
void note_read(InventoryFiles& f, const InventoryRecord& rec) {
  if (f.last_history_code) *f.last_history_code = rec.history_code();
}

// The home slot of a key; a table size of 0 is the file in need of repair.
int64_t home_slot(InventoryFiles& f, const std::string& key, float& hash) {
  int64_t slot = 0;
  f.steps.run(
      file_no::inventory, tag::inventory_read,
      [&] {
        hash = part_hash(key);
        slot = inventory_slot(hash, f.table_size);
      },
      StepKind::inventory_hash);
  return slot;
}

// The slots a probe reads, a run of neighbouring slots at a time: the probe's steps from
// its home slot (+1, +4, +9, ...) mostly fall in one run, read in one request instead of
// one request per slot. Nothing is locked: a slot read here is read again under its lock
// before the sale uses it.
class SlotRuns {
 public:
  static constexpr int64_t kRun = 256;  // 96 KB of slots: steps up to +225
  SlotRuns(InventoryFiles& f) : f_(f) {}

  void read(int64_t slot, InventoryRecord& rec) {
    if (slot < first_ || slot >= first_ + count_) {
      // The run stops at the table's last slot: the probe wraps to slot 1 from there.
      const int64_t last = std::max<int64_t>(slot, int64_t(f_.table_size) - 1);
      first_ = slot;
      count_ = std::min(kRun, last - slot + 1);
      bytes_.resize(size_t(count_) * InventoryRecord::kLength);
      f_.steps.run(file_no::inventory, tag::inventory_read,
                   [&] { f_.inventory.read_range(first_, count_, bytes_); });
    }
    const size_t at = size_t(slot - first_) * InventoryRecord::kLength;
    std::copy(bytes_.begin() + long(at), bytes_.begin() + long(at + InventoryRecord::kLength),
              rec.raw.begin());
  }

 private:
  InventoryFiles& f_;
  int64_t first_ = 0, count_ = 0;
  std::vector<uint8_t> bytes_;
};

// The inventory probe of one key.
bool probe_inventory(InventoryFiles& f, const std::string& key, int64_t home, FoundPart& out) {
  const std::string wanted = stored_part_number(key);
  InventoryRecord rec;
  SlotRuns runs(f);
  ProbeResult probe = probe_slots(home, f.table_size, [&](int64_t slot) {
    runs.read(slot, rec);
    note_read(f, rec);
    if (rec.part_number() == wanted) return SlotVerdict::match;
    if (rec.is_empty_slot()) return SlotVerdict::empty;
    return SlotVerdict::other;
  });
  if (probe.kind != ProbeResult::Kind::found || rec.is_deleted()) return false;
  out.slot = probe.slot;
  out.record = rec;
  return true;
}

}  // namespace

FoundPart find_part(InventoryFiles& f, std::string_view part_number) {
  FoundPart result;
  const std::string key = part_key(part_number);
  float hash = 0;
  const int64_t home = home_slot(f, key, hash);
  if (probe_inventory(f, key, home, result)) {
    result.part_number = result.record.part_number();
    return result;
  }

  int64_t first = 0;
  f.steps.run(file_no::supersede, tag::supersede_read,
              [&] { first = supersede_slot(hash, f.supersede_size); });
  const std::string wanted = stored_part_number(key);
  SupersedeRecord rec;
  ProbeResult probe = probe_slots(first, f.supersede_size, [&](int64_t slot) {
    f.steps.run(file_no::supersede, tag::supersede_read,
                [&] { f.supersede.read(slot, rec.bytes()); });
    if (rec.old_part_number() == wanted) return SlotVerdict::match;
    if (rec.is_empty_slot()) return SlotVerdict::empty;
    return SlotVerdict::other;
  });
  if (probe.kind != ProbeResult::Kind::found) return result;

  const std::string new_key = part_key(rec.new_part_number());
  const int64_t new_home = home_slot(f, new_key, hash);
  if (probe_inventory(f, new_key, new_home, result)) result.part_number = rec.new_part_number();
  return result;
}

bool looked_up_in_inventory(OrderLine& line) {
  if (line.is_nonstock() || line.is_freight() || line.is_labor() || line.is_sublet()) {
    line.line_code = "Z";
    return false;
  }
  return true;
}

void refresh_line(OrderLine& line, const FoundPart& part) {
  const InventoryRecord& r = part.record;
  line.part_number = ltrim(part.part_number);
  line.description = r.description();
  line.unit = r.unit();
  line.line_code = r.item_code();
  line.line_ref = rtrim(r.item_ref()).empty() ? std::string(" ") : r.item_ref();
  if (line.reprice_flag != 0) line.unit_price = round_cents(line.base_price);
}

void sell_from_part(InventoryRecord& r, const OrderLine& line, const SaleSettings& s) {
  double b = round_cents_double(r.stock_count_b());
  double a = round_cents_double(r.stock_count_a());
  double total = round_cents_double(r.units_sold_total());
  double period_sold = 0;
  int stamp = 0;
  if (s.period_tracking) {
    period_sold = round_cents_double(r.units_sold_period());
    stamp = r.period_stamp();
  }
  const double q = line.quantity;
  total = total + q;
  if (s.period_tracking) period_sold = stamp == s.current_period ? period_sold + q : q;
  if (stamp != s.current_period) r.set_period_stamp(static_cast<int16_t>(s.current_period));
  b = b - q;
  a = a - q;
  if (!s.allow_negative_stock) {
    if (b < 0) b = 0;
    if (a < 0) a = 0;
  }
  if (rtrim(line.part_number) == "DISCOUNT") {
    r.set_reset_amount_1(0);
    r.set_reset_amount_2(0);
  }
  r.set_stock_count_a(a);
  r.set_stock_count_b(b);
  r.set_units_sold_total(total);
  if (s.period_tracking) r.set_units_sold_period(period_sold);
  r.set_last_sale_date(s.today);
}

}  // namespace till::station
