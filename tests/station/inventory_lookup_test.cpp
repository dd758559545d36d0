// The inventory look-up and sale update on real files in a temporary folder. Slots are
// worked out by hand from the hash: a part number of one to two characters keeps seven
// pairs of blanks (7 x 16416 = 114912) in its hash.
#include "station/inventory_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "records/inventory.h"

namespace till::station {
namespace {

namespace fs = std::filesystem;

class DirectSteps final : public FileSteps {
 protected:
  bool run_step(int, std::string_view, StepKind, const std::function<void()>& step) override {
    step();
    return true;
  }
};

// The look-up and the refresh of one line, as a sale makes them.
FoundPart refresh_line_from_inventory(InventoryFiles& f, OrderLine& line) {
  if (!looked_up_in_inventory(line)) return FoundPart{};
  FoundPart part = find_part(f, line.part_number);
  if (part.found()) refresh_line(line, part);
  return part;
}

// The look-up, the refresh and the sale update written back, for one line.
void apply_line_to_inventory(InventoryFiles& f, OrderLine& line, const SaleSettings& s) {
  FoundPart part = refresh_line_from_inventory(f, line);
  if (!part.found()) return;
  sell_from_part(part.record, line, s);
  f.inventory.write(part.slot, part.record.bytes());
}

class InventoryFixture : public ::testing::Test {
 protected:
  static constexpr float kSize = 11;
  static constexpr int kSupersedeSize = 7;

  InventoryFixture() {
    dir_ = fs::temp_directory_path() /
           ("till-inv-" + std::to_string(::getpid()) + "-" + std::to_string(++serial_));
    fs::create_directories(dir_);
    sys_ = make_posix_file_system();
    inv_ = sys_->open_records((dir_ / "#INV.DAT").string(), 384);
    sup_ = sys_->open_records((dir_ / "#USE.DAT").string(), 30);
    for (int n = 1; n < kSize; ++n) inv_->write(n, InventoryRecord::empty_slot().bytes());
    for (int n = 1; n < kSupersedeSize; ++n) sup_->write(n, SupersedeRecord::empty_slot().bytes());
  }
  ~InventoryFixture() override { fs::remove_all(dir_); }

  InventoryRecord part(const std::string& number, double stock) {
    InventoryRecord r = InventoryRecord::empty_slot();
    r.set_part_number(stored_part_number(part_key(number)));
    r.set_description("DESC " + number);
    r.set_unit("EA ");
    r.set_item_code("K");
    r.set_item_ref("REF1");
    r.set_stock_count_a(stock);
    r.set_stock_count_b(stock);
    r.set_units_sold_total(0);
    r.set_units_sold_period(0);
    r.set_reset_amount_1(7);
    r.set_reset_amount_2(7);
    r.set_period_stamp(0);
    r.set_history_code({0x12, 0x34});
    return r;
  }
  void put(int64_t slot, const InventoryRecord& r) { inv_->write(slot, r.bytes()); }
  InventoryRecord at(int64_t slot) { return read_record<InventoryRecord>(*inv_, slot); }

  InventoryFiles files() {
    return InventoryFiles{*inv_, *sup_, kSize, kSupersedeSize, steps_, &history_code_};
  }

  OrderLine line(const std::string& number, float q) {
    OrderLine ln;
    ln.part_number = number + std::string(15 - number.size(), ' ');
    ln.description = "FROM THE ORDER";
    ln.quantity = q;
    ln.unit_price = 9;
    return ln;
  }

  fs::path dir_;
  std::unique_ptr<FileSystem> sys_;
  std::unique_ptr<RecordFile> inv_, sup_;
  DirectSteps steps_;
  std::array<uint8_t, 2> history_code_{};
  static inline int serial_ = 0;
};

// "A" hashes to 131361 = 11941 * 11 + 10: home slot 10 of a table of 11.
TEST_F(InventoryFixture, CollisionIsFoundOneSlotOn) {
  ASSERT_EQ(inventory_slot(part_hash(part_key("A")), kSize), 10);
  put(10, part("Z9", 1));  // another part in A's home slot
  put(1, part("A", 5));    // slot 10 + 1 = 11 is the size: the probe goes on at 1
  InventoryFiles f = files();
  FoundPart p = find_part(f, "A");
  EXPECT_EQ(p.slot, 1);
  EXPECT_EQ(ltrim(p.part_number), "A");
}

TEST_F(InventoryFixture, DeletedPartIsNotFound) {
  InventoryRecord r = part("A", 5);
  r.set_deleted_flag("Y");
  put(10, r);
  put(1, part("A", 5));  // the same number further on is never reached
  InventoryFiles f = files();
  FoundPart p = find_part(f, "A");
  EXPECT_FALSE(p.found());
}

TEST_F(InventoryFixture, SupersedeRedirectRenamesTheLine) {
  // "OLD" is not in the inventory; the supersede file sends it to "A".
  const float h = part_hash(part_key("OLD"));
  SupersedeRecord s;
  s.set_old_part_number(stored_part_number(part_key("OLD")));
  s.set_new_part_number(stored_part_number(part_key("A")));
  sup_->write(supersede_slot(h, kSupersedeSize), s.bytes());
  put(10, part("A", 5));
  InventoryFiles f = files();
  OrderLine ln = line("OLD", 1);
  FoundPart p = refresh_line_from_inventory(f, ln);
  EXPECT_EQ(p.slot, 10);
  EXPECT_EQ(ln.part_number, "A");
  EXPECT_EQ(rtrim(ln.description), "DESC A");
  EXPECT_EQ(ln.unit, "EA ");
  EXPECT_EQ(ln.line_code, "K");
  EXPECT_EQ(ln.line_ref, "REF1    ");
}

TEST_F(InventoryFixture, SmallLettersAreAnotherPart) {
  put(10, part("A", 5));
  InventoryFiles f = files();
  EXPECT_FALSE(find_part(f, "a").found());
  EXPECT_TRUE(find_part(f, "A").found());
}

TEST_F(InventoryFixture, LinesThatAreNotStockAreNotLookedUp) {
  put(10, part("A", 5));
  InventoryFiles f = files();
  OrderLine ln = line("A", 1);
  ln.labor_mark = -1;
  EXPECT_FALSE(refresh_line_from_inventory(f, ln).found());
  EXPECT_EQ(ln.line_code, "Z");
  EXPECT_EQ(ln.description, "FROM THE ORDER");
}

TEST_F(InventoryFixture, SaleUpdateCountsAndNegativeStock) {
  struct Case {
    bool allow_negative;
    double expected_stock;
  };
  for (const Case& k : {Case{false, 0}, Case{true, -2}}) {
    put(10, part("A", 3));
    InventoryFiles f = files();
    OrderLine ln = line("A", 5);
    apply_line_to_inventory(f, ln, SaleSettings{k.allow_negative, false, 4, "03-15-24"});
    const InventoryRecord r = at(10);
    EXPECT_EQ(r.stock_count_a(), k.expected_stock);
    EXPECT_EQ(r.stock_count_b(), k.expected_stock);
    EXPECT_EQ(r.units_sold_total(), 5);
    EXPECT_EQ(r.last_sale_date(), "03-15-24");
    EXPECT_EQ(r.period_stamp(), 4);  // tracking off: the current period is stored
    EXPECT_EQ(r.reset_amount_1(), 7);
    EXPECT_EQ(r.units_sold_period(), 0);  // not kept with tracking off
  }
  // A return puts stock back and takes the sold total down.
  InventoryFiles f = files();
  OrderLine back = line("A", -2);
  apply_line_to_inventory(f, back, SaleSettings{true, false, 4, "03-16-24"});
  EXPECT_EQ(at(10).stock_count_a(), 0);
  EXPECT_EQ(at(10).units_sold_total(), 3);
}

TEST_F(InventoryFixture, DiscountResetsBothAmounts) {
  const int64_t home = inventory_slot(part_hash(part_key("DISCOUNT")), kSize);
  put(home, part("DISCOUNT", 0));
  InventoryFiles f = files();
  OrderLine ln = line("DISCOUNT", 1);
  apply_line_to_inventory(f, ln, SaleSettings{false, false, 4, "03-15-24"});
  EXPECT_EQ(at(home).reset_amount_1(), 0);
  EXPECT_EQ(at(home).reset_amount_2(), 0);
}

TEST_F(InventoryFixture, PeriodTrackingStartsANewPeriod) {
  InventoryRecord r = part("A", 10);
  r.set_units_sold_period(6);
  r.set_period_stamp(3);
  put(10, r);
  InventoryFiles f = files();
  OrderLine first = line("A", 2);
  apply_line_to_inventory(f, first, SaleSettings{false, true, 4, "03-15-24"});
  EXPECT_EQ(at(10).units_sold_period(), 2);  // a new period: replaced
  EXPECT_EQ(at(10).period_stamp(), 4);
  OrderLine second = line("A", 1.5f);
  apply_line_to_inventory(f, second, SaleSettings{false, true, 4, "03-15-24"});
  EXPECT_EQ(at(10).units_sold_period(), 3.5);  // the same period: added
}

TEST_F(InventoryFixture, StoredCountsAreReadToTheCentHalfDown) {
  put(10, part("A", 2.005));
  InventoryFiles f = files();
  OrderLine ln = line("A", 0);
  apply_line_to_inventory(f, ln, SaleSettings{false, false, 1, "03-15-24"});
  EXPECT_EQ(at(10).stock_count_a(), 2.0);
}

TEST_F(InventoryFixture, NotOnFileChangesNothingAndKeepsTheLastHistoryCode) {
  InventoryFiles f = files();
  put(10, part("A", 5));
  OrderLine found = line("A", 1);
  apply_line_to_inventory(f, found, SaleSettings{});
  EXPECT_EQ(history_code_, (std::array<uint8_t, 2>{0x12, 0x34}));
  OrderLine missing = line("NOPE", 1);
  apply_line_to_inventory(f, missing, SaleSettings{});
  EXPECT_EQ(missing.description, "FROM THE ORDER");
  // The last record read was the empty slot that ended the probe: its bytes are blank.
  EXPECT_EQ(history_code_, (std::array<uint8_t, 2>{' ', ' '}));
}

TEST_F(InventoryFixture, TableSizeZeroIsTheRepairCase) {
  InventoryFiles f{*inv_, *sup_, 0, kSupersedeSize, steps_, nullptr};
  try {
    find_part(f, "A");
    FAIL();
  } catch (const BasicError& e) {
    EXPECT_EQ(e.code(), err::kDivisionByZero);
  }
}

}  // namespace
}  // namespace till::station
