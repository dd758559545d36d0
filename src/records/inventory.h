// The inventory file #INV.DAT and the supersede file #USE.DAT: their records, and the
// hash and probe sequences that place every part in them. Those sequences are part of
// the file format: every program that writes or reads these files must compute them
// exactly alike, so they live here once.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "records/layout.h"

namespace till {

inline constexpr std::string_view kInventoryFileName = "#INV.DAT";
inline constexpr std::string_view kSupersedeFileName = "#USE.DAT";
// Fifteen "~": a slot never used.
inline constexpr std::string_view kEmptySlotMark = "~~~~~~~~~~~~~~~";

struct InventoryRecord : RecordBytes<384> {
  struct F {
    static constexpr FieldSpec part_number{"part_number", 0, 15, Enc::text};
    static constexpr FieldSpec description{"description", 15, 25, Enc::text};
    static constexpr FieldSpec unit{"unit", 40, 3, Enc::text};
    static constexpr FieldSpec item_code{"item_code", 43, 1, Enc::text};
    static constexpr FieldSpec item_ref{"item_ref", 44, 8, Enc::text};
    static constexpr FieldSpec stock_count_a{"stock_count_a", 52, 8, Enc::dbl};
    static constexpr FieldSpec stock_count_b{"stock_count_b", 60, 8, Enc::dbl};
    // The selling prices of price levels A to D and the unit cost: kept by inventory
    // maintenance and read by order entry; the station itself never reads them.
    static constexpr FieldSpec price_a{"price_a", 68, 8, Enc::dbl};
    static constexpr FieldSpec price_b{"price_b", 76, 8, Enc::dbl};
    static constexpr FieldSpec price_c{"price_c", 84, 8, Enc::dbl};
    static constexpr FieldSpec price_d{"price_d", 92, 8, Enc::dbl};
    static constexpr FieldSpec reset_amount_1{"reset_amount_1", 100, 8, Enc::dbl};
    static constexpr FieldSpec unit_cost{"unit_cost", 108, 8, Enc::dbl};
    static constexpr FieldSpec reset_amount_2{"reset_amount_2", 124, 8, Enc::dbl};
    static constexpr FieldSpec units_sold_total{"units_sold_total", 140, 8, Enc::dbl};
    static constexpr FieldSpec units_sold_period{"units_sold_period", 148, 8, Enc::dbl};
    static constexpr FieldSpec history_code{"history_code", 180, 2, Enc::raw};
    static constexpr FieldSpec deleted_flag{"deleted_flag", 224, 1, Enc::text};
    static constexpr FieldSpec period_stamp{"period_stamp", 346, 2, Enc::int16};
    static constexpr FieldSpec last_sale_date{"last_sale_date", 348, 8, Enc::text};
  };
  static constexpr std::array kLayout{F::part_number,
                                      F::description,
                                      F::unit,
                                      F::item_code,
                                      F::item_ref,
                                      F::stock_count_a,
                                      F::stock_count_b,
                                      F::price_a,
                                      F::price_b,
                                      F::price_c,
                                      F::price_d,
                                      F::reset_amount_1,
                                      F::unit_cost,
                                      unused_bytes(116, 8),
                                      F::reset_amount_2,
                                      unused_bytes(132, 8),
                                      F::units_sold_total,
                                      F::units_sold_period,
                                      unused_bytes(156, 24),
                                      F::history_code,
                                      unused_bytes(182, 42),
                                      F::deleted_flag,
                                      unused_bytes(225, 121),
                                      F::period_stamp,
                                      F::last_sale_date,
                                      unused_bytes(356, 28)};

  using RecordBytes::RecordBytes;

  // Right-justified, 15 characters as stored.
  std::string part_number() const { return text(F::part_number); }
  void set_part_number(std::string_view v) { set_text(F::part_number, v); }
  std::string description() const { return text(F::description); }
  void set_description(std::string_view v) { set_text(F::description, v); }
  std::string unit() const { return text(F::unit); }
  void set_unit(std::string_view v) { set_text(F::unit, v); }
  std::string item_code() const { return text(F::item_code); }
  void set_item_code(std::string_view v) { set_text(F::item_code, v); }
  std::string item_ref() const { return text(F::item_ref); }
  void set_item_ref(std::string_view v) { set_text(F::item_ref, v); }
  double stock_count_a() const { return dbl(F::stock_count_a); }
  void set_stock_count_a(double v) { set_dbl(F::stock_count_a, v); }
  double stock_count_b() const { return dbl(F::stock_count_b); }
  void set_stock_count_b(double v) { set_dbl(F::stock_count_b, v); }
  // Price level "A" to "D"; any other level is "A".
  double price(std::string_view level) const;
  void set_price(char level, double v);
  double unit_cost() const { return dbl(F::unit_cost); }
  void set_unit_cost(double v) { set_dbl(F::unit_cost, v); }
  double reset_amount_1() const { return dbl(F::reset_amount_1); }
  void set_reset_amount_1(double v) { set_dbl(F::reset_amount_1, v); }
  double reset_amount_2() const { return dbl(F::reset_amount_2); }
  void set_reset_amount_2(double v) { set_dbl(F::reset_amount_2, v); }
  double units_sold_total() const { return dbl(F::units_sold_total); }
  void set_units_sold_total(double v) { set_dbl(F::units_sold_total, v); }
  double units_sold_period() const { return dbl(F::units_sold_period); }
  void set_units_sold_period(double v) { set_dbl(F::units_sold_period, v); }
  std::array<uint8_t, 2> history_code() const { return {raw[180], raw[181]}; }
  void set_history_code(std::array<uint8_t, 2> v) { raw[180] = v[0], raw[181] = v[1]; }
  std::string deleted_flag() const { return text(F::deleted_flag); }
  void set_deleted_flag(std::string_view v) { set_text(F::deleted_flag, v); }
  int16_t period_stamp() const { return int16(F::period_stamp); }
  void set_period_stamp(int16_t v) { set_int16(F::period_stamp, v); }
  std::string last_sale_date() const { return text(F::last_sale_date); }
  void set_last_sale_date(std::string_view v) { set_text(F::last_sale_date, v); }

  bool is_empty_slot() const { return part_number() == kEmptySlotMark; }
  bool is_deleted() const { return deleted_flag() == "Y"; }
  // A slot never used: fifteen "~" and every other byte blank.
  static InventoryRecord empty_slot();
};
static_assert(layout_covers(InventoryRecord::kLayout, 384));

struct SupersedeRecord : RecordBytes<30> {
  struct F {
    static constexpr FieldSpec old_part_number{"old_part_number", 0, 15, Enc::text};
    static constexpr FieldSpec new_part_number{"new_part_number", 15, 15, Enc::text};
  };
  static constexpr std::array kLayout{F::old_part_number, F::new_part_number};

  using RecordBytes::RecordBytes;

  std::string old_part_number() const { return text(F::old_part_number); }
  void set_old_part_number(std::string_view v) { set_text(F::old_part_number, v); }
  std::string new_part_number() const { return text(F::new_part_number); }
  void set_new_part_number(std::string_view v) { set_text(F::new_part_number, v); }

  bool is_empty_slot() const { return old_part_number() == kEmptySlotMark; }
  static SupersedeRecord empty_slot();
};
static_assert(layout_covers(SupersedeRecord::kLayout, 30));

// The 16-character key of a part number: trailing blanks dropped (they are the padding
// of the field the number came from), then right-justified in 16 characters; a longer
// number keeps its first 16. Letters are not changed: "abc" and "ABC" are different
// parts and hash differently.
std::string part_key(std::string_view part_number);
// The 15 characters stored in part-number fields for a key: its last 15.
inline std::string stored_part_number(const std::string& key) {
  return key.substr(1);
}

// The hash of a 16-character key: over the eight pairs of characters from the right, h
// gains the code of the right character and the code of the left one times 512 taken as
// a 16-bit two's-complement integer. In single precision; may be negative. Sixteen
// blanks give 131328.
float part_hash(std::string_view key);

// Home slot in a table of size n: h - INT(h / n) * n in single precision, 0 taken as 1.
// A size of 0: BasicError 11 (division by zero), which the station reports as a file in
// need of repair.
int64_t inventory_slot(float h, float table_size);
// The same for the supersede table (an integer size).
int64_t supersede_slot(float h, int table_size);

// What a probe finds at one slot.
enum class SlotVerdict { match, empty, other };

struct ProbeResult {
  enum class Kind { found, empty, exhausted } kind = Kind::exhausted;
  int64_t slot = 0;  // the matching or the empty slot; 0 when exhausted
  int probes = 0;    // slots read
};

// The probe of both files from `home`: the slot, then the slot plus 1, 4, 9, ... (the
// step grows 1, 3, 5, ...), wrapped into 1 .. size - 1 (past the size: minus the size;
// at the size: 1), the rule by which the stored files placed their parts. It ends at a
// match, at an empty slot, when the step reaches the size (only possible for an odd
// size), or, for a table of even size whose every visited slot is taken, after `size`
// slots have been read.
ProbeResult probe_slots(int64_t home, double table_size,
                        const std::function<SlotVerdict(int64_t slot)>& visit);

// A read-only look-up (order entry, tools): the inventory probe of the part, then the
// supersede probe and the probe of the replacing number, exactly as the station looks a
// part up, without locks. A table size of 0: BasicError 11.
struct PartPlace {
  int64_t slot = 0;         // 0: not on file (or deleted)
  std::string part_number;  // stored (right-justified): the found or the replacing number
  InventoryRecord record;
  bool superseded = false;  // found under the number the supersede file gave
  int probes = 0;           // inventory slots read
};
PartPlace locate_part(RecordFile& inventory, RecordFile& supersede, float table_size,
                      int supersede_size, std::string_view part_number);

// One probe step: the next slot and step from the current ones (the wrap rule above;
// a slot that is still past the size after one subtraction wraps again).
void next_probe(int64_t& slot, int64_t& step, double table_size);

// How the station reads a probe's slots: a run of neighbouring slots at a time, from the
// first slot the probe visits outside the run before; the first run kFirstProbeRun
// slots, each further one twice the one before, up to kLongestProbeRun; a run stops at
// the table's last slot (the probe wraps to slot 1 from there).
class ProbeRuns {
 public:
  static constexpr int64_t kFirstProbeRun = 256;  // 96 KB of slots: steps up to +225
  static constexpr int64_t kLongestProbeRun = 4096;
  explicit ProbeRuns(double table_size) : table_size_(table_size) {}
  // True when `slot` needs a new run; first() and count() then say which.
  bool needs_run(int64_t slot);
  int64_t first() const { return first_; }
  int64_t count() const { return count_; }
  int runs() const { return runs_; }

 private:
  double table_size_;
  int64_t first_ = 0, count_ = 0, next_ = kFirstProbeRun;
  int runs_ = 0;
};

}  // namespace till
