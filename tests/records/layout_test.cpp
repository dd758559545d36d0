// Record layouts against bytes worked out by hand from the file formats. MBF singles:
// 1 is 00 00 00 81, 3 is 00 00 40 82, 10 is 00 00 20 84, -1 is 00 00 80 81; MBF doubles
// put the same exponent in the last byte (2 is 00 00 00 00 00 00 00 82).
#include <gtest/gtest.h>

#include <vector>

#include "platform/error.h"
#include "records/accounting.h"
#include "records/inventory.h"
#include "records/memory_records.h"
#include "records/sales.h"
#include "records/station_files.h"

namespace till {
namespace {

using testing::Bytes8;
using testing::slice;

TEST(Layout, NumbersInWiderFieldsAreFollowedByBlanks) {
  // The setters run against the order of the fields on file: the day record is the double at bytes
  // 0-7 (2 ends in 82), the invoice number the 16-bit 7 at bytes 8-9. Its field is four bytes
  // wide, so bytes 10 and 11 must come out as blanks, not zeros.
  SalesHeader h;
  h.set_next_invoice_number(7);
  h.set_current_day_record(2);
  EXPECT_EQ(slice(h, 0, 12), (Bytes8{0, 0, 0, 0, 0, 0, 0, 0x82, 7, 0, ' ', ' '}));

  HistoryHeader hh;
  // The counter is a single of four bytes in a field of 15, so 11 blanks follow it. Byte 15 is the
  // first one past the field and shows whether the padding runs over.
  store_next_record(hh.raw, HistoryHeader::F::next_record, 3);
  Bytes8 expect{0, 0, 0x40, 0x82};
  expect.resize(15, ' ');
  EXPECT_EQ(slice(hh, 0, 15), expect);
  EXPECT_EQ(hh.raw[15], 0);  // outside the field: untouched

  // The journal's counter fills the first four bytes of the 8-byte account field.
  JournalHeader jh;
  // Nine bytes are compared: four of number, four blanks up to the end of the 8-byte field, and
  // byte 8, which must still be zero.
  store_next_record(jh.raw, JournalHeader::F::next_record, 3);
  EXPECT_EQ(slice(jh, 0, 9), (Bytes8{0, 0, 0x40, 0x82, ' ', ' ', ' ', ' ', 0}));
}

// Pins the offsets of the history line and each way a value is stored in it: padded text, singles,
// 16-bit integers with the low byte first, and a raw two-byte code. A fresh record is not a
// summary; it becomes one once an invoice total of 1 is set.
TEST(Layout, HistoryLineRecordBytes) {
  HistoryRecord r;
  r.set_part_number("BOLT-10");
  r.set_quantity(-1);
  r.set_unit_price(10);
  r.set_invoice_number(300);    // 2C 01
  r.set_customer_number(1001);  // E9 03
  r.set_sale_date("03-15-24");
  r.set_history_code({0xAB, 0xCD});
  r.set_credited_flag("Y");
  EXPECT_EQ(slice(r, 0, 15),
            (Bytes8{'B', 'O', 'L', 'T', '-', '1', '0', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}));
  // The sign of an MBF number is the top bit of the byte before the exponent, so -1 differs from 1
  // only in that 80.
  EXPECT_EQ(slice(r, 15, 4), (Bytes8{0, 0, 0x80, 0x81}));
  EXPECT_EQ(slice(r, 47, 2), (Bytes8{0xAB, 0xCD}));
  EXPECT_EQ(slice(r, 49, 4), (Bytes8{0, 0, 0x20, 0x84}));
  EXPECT_EQ(slice(r, 53, 8), (Bytes8{'0', '3', '-', '1', '5', '-', '2', '4'}));
  // One slice over two neighbouring integers, invoice number then customer number, shows that they
  // touch without a gap or overlap.
  EXPECT_EQ(slice(r, 61, 4), (Bytes8{0x2C, 0x01, 0xE9, 0x03}));
  EXPECT_EQ(r.raw[127], 'Y');
  EXPECT_FALSE(r.is_summary());
  r.set_invoice_total(1);
  EXPECT_TRUE(r.is_summary());
}

TEST(Layout, FieldOffsetsOfTheOtherFiles) {
  // One field near each end of every layout, to catch a shifted table.
  InvoiceReportRecord ir;
  ir.set_taxable_amount(1);
  ir.set_entry_code("ABC");
  // The code takes bytes 113-115 and the amount starts at 116. As the code is set after the
  // amount, text running past its three bytes would spoil the amount and show here.
  EXPECT_EQ(slice(ir, 113, 7), (Bytes8{'A', 'B', 'C', 0, 0, 0, 0x81}));

  AgingRecord ag;
  ag.set_terms("NET-1");
  ag.set_po_number("PO7");
  EXPECT_EQ(slice(ag, 20, 5), (Bytes8{'N', 'E', 'T', '-', '1'}));
  EXPECT_EQ(slice(ag, 88, 3), (Bytes8{'P', 'O', '7'}));

  AgingHeader ah;
  ah.set_receivables_total(-1);
  EXPECT_EQ(slice(ah, 44, 8), (Bytes8{0, 0, 0, 0, 0, 0, 0x80, 0x81}));

  GlTableRecord gt;
  gt.set_account_number("4000");
  EXPECT_EQ(slice(gt, 17, 8), (Bytes8{'4', '0', '0', '0', ' ', ' ', ' ', ' '}));

  JournalRecord j;
  j.set_period(3);
  j.set_reference(" 12");
  EXPECT_EQ(slice(j, 81, 2), (Bytes8{3, 0}));
  // The leading blank of the reference is kept: text goes in as given, from the left, without
  // trimming.
  EXPECT_EQ(slice(j, 93, 3), (Bytes8{' ', '1', '2'}));

  DepositRecord d;
  d.set_amount(10);
  d.set_gl_account("1010");
  EXPECT_EQ(slice(d, 24, 4), (Bytes8{0, 0, 0x20, 0x84}));
  EXPECT_EQ(slice(d, 55, 4), (Bytes8{'1', '0', '1', '0'}));

  StationOrderRecord o;
  o.set_quantity(3);
  o.set_salesperson("JQP");
  o.set_sublet_mark(-1);
  EXPECT_EQ(slice(o, 220, 4), (Bytes8{0, 0, 0x40, 0x82}));
  // A mark is a 16-bit integer, and -1 sets all its bits, hence FF FF.
  EXPECT_EQ(slice(o, 307, 2), (Bytes8{0xFF, 0xFF}));
  EXPECT_EQ(slice(o, 329, 3), (Bytes8{'J', 'Q', 'P'}));

  SerialRecord s;
  s.set_invoice_number(2);
  s.set_part_number("X");
  EXPECT_EQ(slice(s, 100, 3), (Bytes8{2, 0, 'X'}));

  InventoryRecord inv;
  inv.set_period_stamp(-2);
  inv.set_last_sale_date("01-02-03");
  // The stamp is -2 in two's complement, low byte first, at 346-347; the '0' at 348 is the first
  // character of the date, which proves where the next field begins.
  EXPECT_EQ(slice(inv, 346, 3), (Bytes8{0xFE, 0xFF, '0'}));
}

TEST(Layout, BytesTheStationDoesNotWriteStayAsStored) {
  // Every byte a different value, so that any stray write shows.
  std::vector<uint8_t> stored(384);
  // The multiplier is odd, so the pattern repeats only after 256 bytes. Byte 52, for example,
  // holds 52 * 7 + 3 = 367, cut to 111.
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = uint8_t(i * 7 + 3);
  InventoryRecord r(stored);
  r.set_stock_count_a(5);  // 00 00 00 00 00 00 20 83
  r.set_stock_count_b(5);
  r.set_units_sold_total(5);
  r.set_last_sale_date("03-15-24");
  for (size_t i = 0; i < 384; ++i) {
    // The bytes the four setters may touch: three doubles of 8 bytes (52-67 and 140-147) and the
    // date of 8 characters (348-355). A setter added above needs its range added here.
    const bool written = (i >= 52 && i < 68) || (i >= 140 && i < 148) || (i >= 348 && i < 356);
    if (!written) {
      EXPECT_EQ(r.raw[i], stored[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(slice(r, 52, 8), (Bytes8{0, 0, 0, 0, 0, 0, 0x20, 0x83}));
}

// Text is shown in quotes with its padding, numbers in decimal, and a raw code as hex bytes. The
// backslash itself comes out as \x5C, so that it can't be taken for the start of an escape; the 12
// blanks fill the 15-byte field after three characters.
TEST(Layout, FormatFieldForPeople) {
  HistoryRecord r;
  r.set_part_number("A\\B");
  r.set_quantity(12.5f);
  r.set_invoice_number(-3);
  r.set_history_code({0x0A, 0xFF});
  EXPECT_EQ(format_field(r.raw, HistoryRecord::F::part_number),
            "\"A\\x5CB" + std::string(12, ' ') + "\"");
  EXPECT_EQ(format_field(r.raw, HistoryRecord::F::quantity), "12.5");
  EXPECT_EQ(format_field(r.raw, HistoryRecord::F::invoice_number), "-3");
  EXPECT_EQ(format_field(r.raw, HistoryRecord::F::history_code), "0A FF");
}

// Record 1 is the header, so 2 is the lowest record an append may take. A counter of zero (a fresh
// header) or below therefore reads as 2.
TEST(NextRecord, BelowTwoIsTwoAndIntegersStopAt32767) {
  SerialHeader h;
  EXPECT_EQ(read_next_record(h.raw, SerialHeader::F::next_record), 2);
  set_field_int16(h.raw, SerialHeader::F::next_record, -5);
  EXPECT_EQ(read_next_record(h.raw, SerialHeader::F::next_record), 2);
  store_next_record(h.raw, SerialHeader::F::next_record, 32767);
  EXPECT_EQ(read_next_record(h.raw, SerialHeader::F::next_record), 32767);
  try {
    store_next_record(h.raw, SerialHeader::F::next_record, 32768);
    // Reached only if 32768 was accepted. FAIL() returns from the test rather than throwing, so
    // the catch below can't hide it.
    FAIL();
  } catch (const BasicError& e) {
    EXPECT_EQ(e.code(), kFileFull);
  }
  JournalHeader j;
  // The limit of 32767 belongs to the 16-bit counter, not to the function: a single holds whole
  // numbers exactly up to 2^24, so 40000 comes back unchanged.
  store_next_record(j.raw, JournalHeader::F::next_record, 40000);  // a single holds it
  EXPECT_EQ(read_next_record(j.raw, JournalHeader::F::next_record), 40000);
}

class RecordingSteps : public StepLog {
 public:
  std::vector<std::string> tags;

 protected:
  void noted(int file, std::string_view tag) override {
    tags.push_back(std::to_string(file) + std::string(tag));
  }
};

TEST(Append, FirstRecordOfAnEmptyFileInLockOrder) {
  testing::MemoryRecords file(128);
  RecordingSteps steps;
  // The plan names the counter's field in the header, the file number given to the steps, and the
  // tags for the steps.
  AppendPlan plan{SerialHeader::F::next_record, 9, "{W}", "{W}"};
  int64_t filled_at = 0;
  std::vector<int64_t> locked_while_filling;
  int64_t n = append_record(file, steps, plan, [&](Bytes rec, int64_t at) {
    filled_at = at;
    locked_while_filling.assign(file.locked.begin(), file.locked.end());
    put_text(rec, 0, 3, "SER");
  });
  EXPECT_EQ(n, 2);
  EXPECT_EQ(filled_at, 2);
  EXPECT_EQ(locked_while_filling, (std::vector<int64_t>{1, 2}));
  // Record 1 stays locked from first to last, so no other station can read the same counter
  // meanwhile. The new record is written and released before the counter moves, and the header is
  // read again just before it is written.
  EXPECT_EQ(file.log, (std::vector<std::string>{"lock 1", "read 1", "lock 2", "read 2", "write 2",
                                                "unlock 2", "read 1", "write 1", "unlock 1"}));
  // The counter now names the record after the new one: 2 + 1 = 3, low byte first.
  EXPECT_EQ(file.at(1)[0], 3);
  EXPECT_EQ(file.at(1)[1], 0);
  EXPECT_EQ(file.at(2)[0], 'S');
  EXPECT_TRUE(file.locked.empty());
}

// The last argument of append_record gets the header while the counter is being moved, so a total
// kept there changes along with it. Here the counter goes from 5 to 6 and the total becomes 10.
TEST(Append, HeaderHookAndTags) {
  testing::MemoryRecords file(128);
  AgingHeader h;
  set_field_int16(h.raw, AgingHeader::F::next_record, 5);
  file.at(1).assign(h.raw.begin(), h.raw.end());
  file.at(4);  // records 2-4 written before
  RecordingSteps steps;
  AppendPlan plan{AgingHeader::F::next_record, 5, "{R}", "{S}"};
  int64_t n = append_record(
      file, steps, plan, [](Bytes, int64_t) {},
      [](Bytes header) { set_field_double(header, AgingHeader::F::receivables_total, 10); });
  EXPECT_EQ(n, 5);
  AgingHeader after(file.at(1));
  EXPECT_EQ(read_next_record(after.raw, AgingHeader::F::next_record), 6);
  EXPECT_EQ(after.receivables_total(), 10);
  // Different tags tell the steps apart: the plan's first tag must come with the first step, its
  // second with the last.
  EXPECT_EQ(steps.tags.front(), "5{R}");
  EXPECT_EQ(steps.tags.back(), "5{S}");
}

// Where the counter stands against the records the file holds. A counter behind the end
// (the station stopped between a record and its counter) takes the record again; one past
// the end would leave records never written behind the new one: the file is damaged.
// Either refusal writes nothing and leaves nothing locked.
TEST(Append, TheCounterAgainstTheRecordsHeld) {
  struct Case {
    const char* what;
    int64_t held;  // highest record on file (0: an empty file)
    bool single;   // HISTORY.DAT's single counter, else a 16-bit one
    double counter;
    int code;  // 0: appended at the counter (at least 2)
  };
  const Case cases[] = {
      {"a new, empty file", 0, false, 0, 0},
      {"only the header", 1, false, 2, 0},
      {"the record after the last", 4, false, 5, 0},
      {"behind the end", 4, false, 3, 0},
      {"one record past the end", 4, false, 6, err::kDamagedFile},
      {"a single read as 1.7e9", 40, true, 1.7e9, err::kDamagedFile},
      {"a single past any integer", 40, true, 1e30, err::kDamagedFile},
      {"a full 16-bit counter", 32766, false, 32767, kFileFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::MemoryRecords file(128);
    std::vector<uint8_t> header(128, 0);
    if (c.single)
      set_field_single(header, HistoryHeader::F::next_record, float(c.counter));
    else
      set_field_int16(header, SerialHeader::F::next_record, int16_t(c.counter));
    if (c.held >= 1) file.at(1) = header;
    if (c.held >= 2) file.at(c.held);
    const size_t before = file.records.size();
    StepLog steps;
    const AppendPlan plan{c.single ? HistoryHeader::F::next_record : SerialHeader::F::next_record,
                          9, "{W}", "{W}"};
    int code = 0;
    int64_t n = 0;
    try {
      n = append_record(file, steps, plan, [](Bytes r, int64_t) { r[0] = 'X'; });
    } catch (const BasicError& e) {
      code = e.code();
    }
    EXPECT_EQ(code, c.code);
    EXPECT_TRUE(file.locked.empty());
    if (c.code != 0) {
      EXPECT_EQ(file.records.size(), before) << "nothing written";
      continue;
    }
    EXPECT_EQ(n, std::max<int64_t>(2, int64_t(c.counter)));
    EXPECT_EQ(file.at(n)[0], 'X');
  }
}

TEST(Append, RecordInUseLeavesNothingLocked) {
  testing::MemoryRecords file(128);
  file.refuse_lock.insert(2);
  StepLog steps;
  AppendPlan plan{SerialHeader::F::next_record, 9, "{W}", "{W}"};
  EXPECT_THROW(append_record(file, steps, plan, [](Bytes, int64_t) {}), BasicError);
  EXPECT_TRUE(file.locked.empty());
}

TEST(Layout, FieldsFromTheTextPeopleWrite) {
  StationOrderRecord o;
  set_field_from_text(o.raw, StationOrderRecord::F::labor_mark, "Y");
  set_field_from_text(o.raw, StationOrderRecord::F::taxable_mark, "N");
  set_field_from_text(o.raw, StationOrderRecord::F::quantity, " 10 ");
  set_field_from_text(o.raw, StationOrderRecord::F::part_number, "BOLT");
  // For a mark, "Y" is stored as -1 and "N" as 0.
  EXPECT_EQ(slice(o, 249, 2), (Bytes8{0xFF, 0xFF}));
  EXPECT_EQ(slice(o, 226, 2), (Bytes8{0, 0}));
  EXPECT_EQ(slice(o, 220, 4), (Bytes8{0, 0, 0x20, 0x84}));
  InventoryRecord inv;
  set_field_from_text(inv.raw, InventoryRecord::F::history_code, "AB 0c");
  // Hex digits of either case are taken, with blanks allowed between the bytes.
  EXPECT_EQ(slice(inv, 180, 2), (Bytes8{0xAB, 0x0C}));
  // Not a whole number, above the 32767 of a 16-bit field, and not a number at all.
  for (const char* bad : {"1.5", "40000", "x"}) {
    EXPECT_THROW(set_field_from_text(o.raw, StationOrderRecord::F::labor_mark, bad),
                 std::invalid_argument)
        << bad;
  }
  // Text too long for its field is refused, not cut short.
  EXPECT_THROW(set_field_from_text(o.raw, StationOrderRecord::F::unit, "LONG"),
               std::invalid_argument);
  EXPECT_THROW(set_field_from_text(inv.raw, InventoryRecord::F::history_code, "ABC"),
               std::invalid_argument);
}

TEST(StationOrder, CountInRecordOneAndLinesFromRecordTwo) {
  testing::MemoryRecords file(340);
  StationOrderRecord a, b;
  a.set_part_number("A");
  b.set_part_number("B");
  write_station_order(file, {a, b});
  // The count is written last, after the lines it counts.
  EXPECT_EQ(file.log, (std::vector<std::string>{"write 2", "write 3", "write 1"}));
  // Two lines give 3, which is also the number of the last record written.
  EXPECT_EQ(file.at(1)[2], 3);  // M = lines + 1, in the field at offset 2
  EXPECT_EQ(file.at(1)[3], 0);
  EXPECT_EQ(file.at(1)[4], ' ');
  EXPECT_EQ(file.at(3)[123], 'B');
}

TEST(FileNames, DepositStationAndHold) {
  // No station number, "0" and "1" all mean station 1, whose deposit file carries no number; other
  // stations put theirs in the name.
  EXPECT_EQ(deposit_file_name(""), "DEPOSIT.DAT");
  EXPECT_EQ(deposit_file_name("1"), "DEPOSIT.DAT");
  EXPECT_EQ(deposit_file_name("0"), "DEPOSIT.DAT");
  EXPECT_EQ(deposit_file_name("3"), "DEPOSIT3.DAT");
  EXPECT_EQ(effective_station_id(""), "1");
  EXPECT_EQ(effective_station_id("0"), "1");
  EXPECT_EQ(effective_station_id("12"), "12");
  EXPECT_EQ(station_order_file_name("12"), "12.DAT");
  EXPECT_EQ(hold_file_name("ORD5"), "ORD5.HLD");
  EXPECT_EQ(invoice_number_after(29999), 30000);
  // Invoice numbers run from 1 to 30000 and then start over, which keeps them within a 16-bit
  // field.
  EXPECT_EQ(invoice_number_after(30000), 1);
}

}  // namespace
}  // namespace till
