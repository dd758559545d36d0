// The name look-up stand-in over an index that still lists a deleted customer: a sale is
// never started for one, so it is not offered.
#include <gtest/gtest.h>

#include "flow/station_harness.h"
#include "foundation/customer.h"

namespace till::station_flow {
namespace {

TEST(StationLookUp, DeletedCustomersAreNotOffered) {
  DataSet data;
  data.program_data(ProgramData{});
  auto index = data.file_system->open_records((data.dir / "A-CUST.DAT").string(), 32);
  std::array<uint8_t, 32> entry{};
  encode_alphabetic_bound(4, entry);
  index->write(1, entry);
  // "(" sorts before the letters: the deleted name stands first in the index.
  const IndexEntry sorted[] = {{"(DELETED) ACME OLD", 4}, {"ACME TOOLS", 3}, {"BAKER", 2}};
  for (int i = 0; i < 3; ++i) {
    encode_alphabetic_entry(sorted[i], entry);
    index->write(i + 2, entry);
  }
  SharedState s;
  s.station_id = "1";
  s.caller_id = "ATILLMAIN";
  data.state(s);
  RunResult r = data.run("turnstil", "{Enter}1");
  EXPECT_EQ(r.next_program, "TILLMAIN");
  EXPECT_EQ(r.state.customer_record, 3);
  ASSERT_FALSE(r.log.empty());
  const Dump& list = r.log.back();
  EXPECT_SCREEN_TEXT(list, 8, 6, "1  1002  ACME TOOLS");
  EXPECT_SCREEN_TEXT(list, 9, 6, "2  1001  BAKER");
  EXPECT_EQ(list.cells(10, 6, 20), std::string(15, ' '));
}

}  // namespace
}  // namespace till::station_flow
