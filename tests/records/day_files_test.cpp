// The suite's own files of the day against bytes worked out by hand from their layouts
// (docs/day-files.md). MBF singles: 1 is 00 00 00 81, 4 is 00 00 00 83, 5 is 00 00 20 83,
// 10 is 00 00 20 84, -125.4 is CD CC FA 87; the MBF double 150 is 00 00 00 00 00 00 16 88.
#include "records/day_files.h"

#include <gtest/gtest.h>

#include <vector>

#include "records/invoice_copies.h"
#include "records/memory_records.h"

namespace till {
namespace {

using testing::Bytes8;
using testing::slice;

Bytes8 text(const std::string& s) {
  return Bytes8(s.begin(), s.end());
}

TEST(DayFiles, ATenderRecordByItsOffsets) {
  TenderRecord r;
  r.raw.fill(' ');
  r.set_invoice_number(12);
  r.set_business_date("12-22-26");
  r.set_posted_at("12-22-2026 09:30:05");
  r.set_station_id("2");
  r.set_operator_initials("JMD");
  r.set_credit_memo(false);
  r.set_tender(Tender::card);
  r.set_paid_at_sale(true);
  r.set_credit_invoice(false);
  r.set_card_type("VISA-CARD");
  r.set_terms("VISA-CARD");
  r.set_payment_label("");
  r.set_total(10);
  r.set_tax(1);
  r.set_discount(-125.4f);
  r.set_customer_number(1004);
  r.set_credited_invoice(0);
  EXPECT_EQ(slice(r, 0, 2), (Bytes8{12, 0}));
  EXPECT_EQ(slice(r, 2, 8), text("12-22-26"));
  EXPECT_EQ(slice(r, 10, 19), text("12-22-2026 09:30:05"));
  EXPECT_EQ(slice(r, 29, 8), text("2       "));
  EXPECT_EQ(slice(r, 37, 3), text("JMD"));
  EXPECT_EQ(slice(r, 40, 4), text("IRYN"));
  EXPECT_EQ(slice(r, 44, 16), text("VISA-CARD       "));
  EXPECT_EQ(slice(r, 60, 24), text("VISA-CARD" + std::string(15, ' ')));
  EXPECT_EQ(slice(r, 84, 15), text(std::string(15, ' ')));
  EXPECT_EQ(slice(r, 99, 12), (Bytes8{0, 0, 0x20, 0x84, 0, 0, 0, 0x81, 0xCD, 0xCC, 0xFA, 0x87}));
  EXPECT_EQ(slice(r, 111, 4), (Bytes8{0xEC, 0x03, 0, 0}));
  EXPECT_EQ(slice(r, 115, 13), text(std::string(13, ' ')));
  EXPECT_EQ(r.tender(), Tender::card);
  EXPECT_FALSE(r.credit_memo());
}

TEST(DayFiles, TheTenderOfAPaymentType) {
  const struct {
    const char* terms;
    const char* card;
    Tender tender;
  } cases[] = {
      {"CASH-SALE", "", Tender::cash},
      {"CHECK 1234", "", Tender::check},
      {"VISA-CARD", "VISA-CARD", Tender::card},
      {"NET-30", "", Tender::account},
      {"COD", "", Tender::account},
      {"CASHIERS", "", Tender::account},
      {"30", "", Tender::account},
  };
  for (const auto& c : cases) EXPECT_EQ(tender_of(c.terms, c.card), c.tender) << c.terms;
}

TEST(DayFiles, TheDayBookKeepsOneRecordADayAndItsClose) {
  testing::MemoryRecords book(128);
  change_day(book, "12-22-26", [](DayRecord& d) {
    d.set_opened("12-22-2026 08:00:00", "sam");
    d.set_opening_float(150);
  });
  change_day(book, "12-23-26", [](DayRecord&) {});
  const DayRecord closed = change_day(book, "12-22-26", [](DayRecord& d) {
    d.set_closed("12-22-2026 17:30:00", "sam", "JMD");
    d.set_cuts({5, 5, 5});
  });
  // Record 1 holds the next free record, 4 (00 00 00 83), after the two days; record 2 is
  // the 22nd, whatever was done to it since.
  EXPECT_EQ(Bytes8(book.at(1).begin(), book.at(1).begin() + 5), (Bytes8{0, 0, 0, 0x83, ' '}));
  const DayRecord d(book.at(2));
  EXPECT_EQ(slice(d, 0, 8), text("12-22-26"));
  EXPECT_EQ(slice(d, 8, 19), text("12-22-2026 08:00:00"));
  EXPECT_EQ(slice(d, 27, 16), text("sam" + std::string(13, ' ')));
  EXPECT_EQ(slice(d, 43, 9), (Bytes8{'Y', 0, 0, 0, 0, 0, 0, 0x16, 0x88}));
  EXPECT_EQ(slice(d, 52, 19), text("12-22-2026 17:30:00"));
  EXPECT_EQ(slice(d, 87, 4), text("JMD "));  // no count given
  EXPECT_EQ(slice(d, 99, 4), (Bytes8{0, 0, 0x20, 0x83}));
  EXPECT_TRUE(closed.closed());
  EXPECT_EQ(closed.cuts().tender, 5);
  EXPECT_FALSE(find_day(book, "12-23-26")->day.closed());
  EXPECT_FALSE(find_day(book, "12-24-26"));
}

InvoiceCopy copy_of(int invoice, const std::string& job) {
  InvoiceCopy c;
  c.invoice_number = invoice;
  c.business_date = "12-22-26";
  c.station_id = "1";
  c.operator_initials = "JMD";
  c.total = 10;
  c.customer_number = 999;
  c.made_at = "12-22-2026 09:30:05";
  c.job = job;
  return c;
}

TEST(InvoiceCopies, AHeaderBlockThenTheJobInBlocks) {
  const std::string job = std::string(600, 'x') +
                          "\x1b"
                          "E";
  const std::vector<uint8_t> b = encode_invoice_copy(copy_of(7, job));
  ASSERT_EQ(b.size(), 3u * 512);  // the header and two blocks for 602 bytes
  EXPECT_EQ(Bytes8(b.begin(), b.begin() + 8), text("INVCOPY1"));
  EXPECT_EQ(Bytes8(b.begin() + 8, b.begin() + 14), (Bytes8{0x5A, 0x02, 0, 0, 7, 0}));
  EXPECT_EQ(Bytes8(b.begin() + 14, b.begin() + 34), text("12-22-261       JMDI"));
  EXPECT_EQ(Bytes8(b.begin() + 34, b.begin() + 40), (Bytes8{0, 0, 0x20, 0x84, 0xE7, 0x03}));
  EXPECT_EQ(Bytes8(b.begin() + 40, b.begin() + 59), text("12-22-2026 09:30:05"));
  EXPECT_EQ(std::string(b.begin() + 512, b.begin() + 512 + 602), job);
  EXPECT_EQ(b.back(), 0);  // the last block padded with zero bytes

  EXPECT_EQ(invoice_copy_file_name("12-22-26", "3"), "INVCOPY-2026-12-22-3.CPY");
  EXPECT_EQ(invoice_copy_file_date("INVCOPY-2026-12-22-3.CPY"), "2026-12-22");
  EXPECT_EQ(invoice_copy_file_date("INVCOPY-2026-12-22-3.DAT"), std::nullopt);
  EXPECT_EQ(invoice_copy_file_date("SALES.DAT"), std::nullopt);
}

// A power cut can tear the copy being written: it is passed over, and the copies before
// and after it are read whole.
TEST(InvoiceCopies, ATornCopyIsPassedOver) {
  testing::MemoryRecords file(kCopyBlockLength);
  append_invoice_copy(file, copy_of(1, "first"));
  append_invoice_copy(file, copy_of(2, std::string(700, 'y')));
  append_invoice_copy(file, copy_of(3, "third"));
  EXPECT_EQ(file.log.back(), "sync");
  file.at(4)[10] ^= 1;  // a byte of copy 2's job
  std::vector<InvoiceCopy> read = read_invoice_copies(file);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].job, "first");
  EXPECT_EQ(read[1].invoice_number, 3);
  EXPECT_EQ(read[1].job, "third");

  // Cut off in the middle of its job: the last copy is not there.
  file.records.erase(file.records.rbegin()->first);
  append_invoice_copy(file, copy_of(4, std::string(1200, 'z')));
  file.records.erase(file.records.rbegin()->first);
  read = read_invoice_copies(file);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].invoice_number, 1);
}

}  // namespace
}  // namespace till
