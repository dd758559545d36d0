// The data-set tool's invoicing commands run as a shop would run them: parts placed at
// their hashed slots, a full table refused, replaced numbers, the posting table, an
// order file written for the station, and a printed invoice shown as text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "flow/posting_fixture.h"
#include "support/command_run.h"

namespace till::posting_flow {
namespace {

using ToolRun = till::testing::CommandRun;

ToolRun tilldata(const fs::path& dir, const std::string& args) {
  return till::testing::run_command(std::string(TILL_BIN_DIR) + "/tilldata --data " + dir.string() +
                                    " " + args + " 2>&1");
}

class ToolCommands : public ::testing::Test {
 protected:
  void write(const std::string& name, const std::string& text) {
    std::ofstream(data.dir / name) << text;
  }
  std::string path(const std::string& name) { return (data.dir / name).string(); }
  PostingData data;
};

TEST_F(ToolCommands, PartsGoToTheirHashedSlots) {
  // "A" hashes to 131361, home slot 131361 - 1300 * 101 = 61 of a table of 101.
  write("parts.csv", "part_number,description,price,stock,cost\nA,FIRST,1.50,7,0.80\n");
  ToolRun r = tilldata(data.dir, "inventory import " + path("parts.csv"));
  ASSERT_EQ(r.status, 0) << r.out;
  InventoryRecord a = data.rec<InventoryRecord>("#INV.DAT", 61);
  EXPECT_EQ(a.part_number(), std::string(14, ' ') + "A");
  EXPECT_EQ(rtrim(a.description()), "FIRST");
  EXPECT_EQ(a.stock_count_a(), 7);
  EXPECT_EQ(a.stock_count_b(), 7);
  EXPECT_EQ(a.price("A"), 1.5);
  EXPECT_EQ(a.unit_cost(), 0.8);
  // Importing again would change the part on file: refused without --replace, with
  // nothing written; with it the part changes in place and the old file is kept.
  write("again.csv", "part_number,stock\nA,9\nB,1\n");
  const std::string before = slurp(data.dir / "#INV.DAT");
  r = tilldata(data.dir, "inventory import " + path("again.csv"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("already holds 1 part of " + path("again.csv") + " (A)"), std::string::npos)
      << r.out;
  EXPECT_EQ(slurp(data.dir / "#INV.DAT"), before);
  r = tilldata(data.dir, "inventory import " + path("again.csv") + " --replace");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("placed 2 parts in #INV.DAT (1 new, 1 changed)"), std::string::npos)
      << r.out;
  EXPECT_EQ(data.rec<InventoryRecord>("#INV.DAT", 61).stock_count_a(), 9);
  EXPECT_EQ(rtrim(data.rec<InventoryRecord>("#INV.DAT", 61).description()), "FIRST");
  const size_t kept = r.out.find("kept the old ");
  ASSERT_NE(kept, std::string::npos) << r.out;
  const std::string copy = r.out.substr(r.out.find(" as ", kept) + 4,
                                        r.out.find('\n', kept) - r.out.find(" as ", kept) - 4);
  EXPECT_EQ(slurp(copy), before);

  // A replaced number found through the supersede file.
  write("use.csv", "old_part_number,new_part_number\nOLD-A,A\n");
  ASSERT_EQ(tilldata(data.dir, "supersede import " + path("use.csv")).status, 0);
  r = tilldata(data.dir, "inventory find OLD-A");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("OLD-A: slot 61"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("superseded by A"), std::string::npos) << r.out;
  EXPECT_EQ(tilldata(data.dir, "inventory find a").status, 1);
}

TEST_F(ToolCommands, AFullTableIsRefusedAndNothingWritten) {
  // A table of 4 has 3 slots. "P1" to "P4" hash to 90385 to 90388 (80 * 512 is -24576
  // as a 16-bit integer): home slots 1, 2, 3 and 1. From slot 1 a table of 4 is probed
  // at 1, 2, 1, 2: P4 finds no room, and the probe ends after 4 reads.
  auto pgm = data.records("#PGM.DAT", 128);
  std::array<uint8_t, 128> rec{};
  pgm->read(3, rec);
  put_single(rec, 3, 4);
  pgm->write(3, rec);
  std::string csv = "part_number\n";
  for (const char* p : {"P1", "P2", "P3", "P4"}) csv += std::string(p) + "\n";
  write("four.csv", csv);
  const std::string before = slurp(data.dir / "#INV.DAT");
  ToolRun r = tilldata(data.dir, "inventory import " + path("four.csv"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("no free slot"), std::string::npos) << r.out;
  EXPECT_EQ(slurp(data.dir / "#INV.DAT"), before);
  write("three.csv", "part_number\nP1\nP2\nP3\n");
  EXPECT_EQ(tilldata(data.dir, "inventory import " + path("three.csv")).status, 0);
}

TEST_F(ToolCommands, PostingTableAndAccounts) {
  ToolRun r = tilldata(data.dir, "gl set 23 4001 TAXABLE SALES --replace");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(rtrim(data.rec<GlTableRecord>("GLTABLE.DAT", 23).account_number()), "4001");
  r = tilldata(data.dir, "gl list");
  EXPECT_NE(r.out.find("23 SALES-TAXABLE       credit 4001  TAXABLE SALES"), std::string::npos)
      << r.out;
  EXPECT_EQ(data.rec<GlAccountHeader>("GL.DAT", 1).account_count(), 13);
}

TEST_F(ToolCommands, OrderPutFeedsTheStationAndThePreviewReadsTheInvoice) {
  data.part("BOLT", 10);
  write("order.csv",
        "part_number,description,quantity,unit_price,unit_cost,taxable_mark,labor_mark,"
        "order_name,order_tax,po_number\n"
        "BOLT,HEX BOLT,2,5.00,3.00,Y,N,WALK IN,0.60,PO-1\n"
        "LABOR,FITTING,1,40.00,0,N,Y,,,\n");
  ToolRun r = tilldata(data.dir, "order put 1 " + path("order.csv"));
  ASSERT_EQ(r.status, 0) << r.out;
  const StationOrderRecord line2 = data.rec<StationOrderRecord>("1.DAT", 3);
  EXPECT_EQ(rtrim(line2.order_name()), "WALK IN");  // header values on every line
  EXPECT_FLOAT_EQ(line2.order_tax(), 0.6f);
  EXPECT_EQ(line2.labor_mark(), -1);
  EXPECT_EQ(data.rec<StationOrderHeader>("1.DAT", 1).line_count(), 3);
  EXPECT_NE(tilldata(data.dir, "order show 1").out.find("part_number=\"LABOR"), std::string::npos);

  RunResult sale = data.sell(PostingData::sold(0, "CASH-SALE", true), "60{Enter}{Esc}");
  ASSERT_EQ(sale.next_program, "TILLMAIN") << sale.err;
  r = tilldata(data.dir, "preview " + path("LPT1.PRN"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("=== job 1, copy 1: invoice 1 of 01-15-24 (ORIGINAL) ==="),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("    WALK IN"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("STOCK BOLT"), std::string::npos) << r.out;  // refreshed from stock
  EXPECT_NE(r.out.find("--- totals: Taxable 10.00  Labor 40.00  Sales-Tax 0.60  Shipping 0.00  "
                       "TOTAL 50.60"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace till::posting_flow
