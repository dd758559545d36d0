// The business date read, compared and written: real dates only, the two-digit years as
// the exports read them, and record 1 changed in its two date fields and nowhere else,
// flushed before its lock goes.
#include "foundation/business_day.h"

#include <gtest/gtest.h>

#include "records/memory_records.h"

namespace till {
namespace {

TEST(BusinessDay, OnlyRealDatesAreDates) {
  const struct {
    const char* text;
    std::optional<BusinessDate> date;
  } cases[] = {
      {"12-22-26", BusinessDate{2026, 12, 22}},
      {"02-29-28", BusinessDate{2028, 2, 29}},
      {"02-29-00", BusinessDate{2000, 2, 29}},   // 2000 was a leap year
      {"12/31/99", BusinessDate{1999, 12, 31}},  // separators are not read; 69-99 are 19xx
      {"01-01-68", BusinessDate{2068, 1, 1}},
      {"02-29-27", std::nullopt},
      {"04-31-27", std::nullopt},
      {"13-01-26", std::nullopt},
      {"00-10-26", std::nullopt},
      {"12-22-2026", std::nullopt},
      {"        ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_business_date(c.text), c.date) << c.text;
  EXPECT_LT((BusinessDate{2026, 12, 22}), (BusinessDate{2027, 1, 1}));
  EXPECT_EQ(mm_dd_yy({2026, 1, 5}), "01-05-26");
  EXPECT_EQ(iso_text({2026, 1, 5}), "2026-01-05");
  EXPECT_EQ(date_banner_text({2026, 9, 30}), "September 30, 2026");  // 18, the field's width
}

TEST(BusinessDay, BothFieldsAreWrittenUnderTheLockAndNothingElse) {
  testing::MemoryRecords pgm(128);
  std::vector<uint8_t>& rec = pgm.at(1);
  for (size_t i = 0; i < rec.size(); ++i) rec[i] = uint8_t('a' + i % 26);
  const std::vector<uint8_t> before = rec;
  const BusinessDateFields was = write_business_date(pgm, {2026, 12, 23});
  EXPECT_EQ(was.business_date, "abcdefgh");
  const std::vector<uint8_t>& after = pgm.at(1);
  EXPECT_EQ(std::string(after.begin(), after.begin() + 8), "12-23-26");
  EXPECT_EQ(std::string(after.begin() + 8, after.begin() + 13),
            std::string(before.begin() + 8, before.begin() + 13));
  EXPECT_EQ(std::string(after.begin() + 13, after.begin() + 31), "December 23, 2026 ");
  EXPECT_EQ(std::vector<uint8_t>(after.begin() + 31, after.end()),
            std::vector<uint8_t>(before.begin() + 31, before.end()));
  EXPECT_EQ(pgm.log, (std::vector<std::string>{"lock 1", "read 1", "write 1", "sync", "unlock 1"}));

  // Refused under the lock: nothing written, the lock let go.
  pgm.log.clear();
  EXPECT_THROW(
      write_business_date(pgm, {2026, 12, 1},
                          [](const BusinessDateFields&) { throw std::runtime_error("no"); }),
      std::runtime_error);
  EXPECT_EQ(pgm.log, (std::vector<std::string>{"lock 1", "read 1", "unlock 1"}));
}

}  // namespace
}  // namespace till
