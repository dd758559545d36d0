// Label runs and individual labels end to end: the label device bytes, the gap lines,
// the feed at the end of a run, and the quantities of individual labels.
#include <gtest/gtest.h>

#include "flow/roster_harness.h"

namespace till::roster_flow {
namespace {

std::string b(int n) { return std::string(static_cast<size_t>(n), ' '); }

const std::string kSetup = "\nN\r\nQ1218,24\r\nS4\r\nR23,1\r\nrN\r\nD12\r\nZT\r\n";

size_t count_of(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// The answers after the label questions: no state, all levels, no minimum, number order,
// then Enter to the end of the dialog and a key at the label printer prompt.
const std::string kRest = "{Enter}{Enter}{Enter}N" + enters(8) + "{Enter}";

class RosterLabels : public ::testing::Test {
 protected:
  void SetUp() { data.caller("NONE"); }
  RosterData data;
};

TEST_F(RosterLabels, BillToRunWithGapLines) {
  data.settings({});
  CustomerRecord one = customer("ONE");
  CustomerRecord deleted = customer("(DELETED) TWO");
  data.customers({one, deleted, customer("THREE")});
  // Type 1 labels: the gap question shows 4; 2 is typed. Bill-to labels.
  const RunResult r = data.roster("YA2{Enter}{Enter}B" + kRest + "{Esc}{Esc}{Esc}");
  EXPECT_EQ(r.next_program, "PATRONS");
  auto label = [&](const std::string& name) {
    return "\r\n" + kSetup + "A40,80,0,4,1,1,N,\"JOHN SMITH" + b(18) + "\"\r\nA40,110,0,4,1,1,N,\"" + name +
           b(28 - static_cast<int>(name.size())) + "\"\r\nA40,140,0,4,1,1,N,\"100 MAIN ST" + b(17) +
           "\"\r\nA40,170,0,4,1,1,N,\"LANSING  MI 48906" + b(6) + "\"\r\nP1\r\n\r\n\r\n";
  };
  // The deleted customer gets no label; nothing feeds the stock at the end (no ship-to
  // labels with numbers were made).
  EXPECT_EQ(data.labels(), label("ONE") + label("THREE"));
  EXPECT_TRUE(any_dump(r, [](const Dump& d) { return d.cells(13, 25, 44) == " Printing Complete! "; }));
  EXPECT_TRUE(any_dump(r, [](const Dump& d) { return d.cells(25, 22, 57) == "Default Label 4 x 1 7/16 Avery #4014"; }));
  // Labels print nothing on the report printer.
  EXPECT_EQ(data.printer(), "\x1b" "E");
}

TEST_F(RosterLabels, ShipToWithNumbersFeedsTheStock) {
  RosterSettings s;
  s.label_customer_number = true;
  s.label_type = "2";
  data.settings(s);
  CustomerRecord shipped = customer("ONE");
  shipped.ship_name = "ONE WAREHOUSE";
  shipped.ship_address = "9 DOCK RD";
  shipped.ship_city = "HOLT";
  shipped.ship_state_zip = "MI48842";
  data.customers({shipped, customer("TWO")});
  // Type 2: the gap shows 1 and is kept; ship-to labels.
  data.roster("YA{Enter}{Enter}S" + kRest + "{Esc}{Esc}{Esc}");
  const std::string ship = kSetup + "A40,50,0,4,1,1,N,\" 1001\"\r\n" + kSetup + "A40,80,0,4,1,1,N,\"ONE WAREHOUSE" +
                           b(15) + "\"\r\nA40,110,0,4,1,1,N,\"9 DOCK RD" + b(19) +
                           "\"\r\nA40,140,0,4,1,1,N,\"HOLT  MI 48842" + b(6) + "\"\r\nP1\r\n";
  // Customer 1002 has no ship-to name: a bill-to label, with its gap line.
  const std::string bill = kSetup + "A40,50,0,4,1,1,N,\" 1002\"\r\n" + kSetup + "A40,80,0,4,1,1,N,\"JOHN SMITH" +
                           b(18) + "\"\r\nA40,110,0,4,1,1,N,\"TWO" + b(25) + "\"\r\nA40,140,0,4,1,1,N,\"100 MAIN ST" +
                           b(17) + "\"\r\nA40,170,0,4,1,1,N,\"LANSING  MI 48906" + b(6) + "\"\r\nP1\r\n\r\n";
  std::string feed;
  for (int i = 0; i < 11; ++i) feed += "\n\r\n";
  EXPECT_EQ(data.labels(), ship + bill + feed);
}

TEST_F(RosterLabels, IndividualLabelQuantities) {
  data.settings({});
  CustomerRecord shipped = customer("ONE");
  shipped.ship_name = "ONE WAREHOUSE";
  data.customers({shipped, customer("TWO")});

  // Customer 1002 has no ship-to name, so no side is asked; quantity 0 prints one label.
  RunResult r = data.roster("Y{Enter}1002{Enter}0{Enter}{Enter}{Esc}{Esc}{Esc}");
  EXPECT_EQ(r.next_program, "PATRONS");
  EXPECT_EQ(count_of(data.labels(), "P1\r\n"), 1u);
  EXPECT_EQ(data.labels().substr(0, kSetup.size() + 21), kSetup + "A40,50,0,4,1,1,N,\"\"\r\n");
  EXPECT_TRUE(any_dump(r, [](const Dump& d) { return d.cells(9, 53, 53) == "1"; }));

  // 301 is asked again; 300 prints 300.
  r = data.roster("Y{Enter}1002{Enter}301{Enter}300{Enter}{Enter}{Esc}{Esc}{Esc}");
  EXPECT_EQ(count_of(data.labels(), "P1\r\n"), 300u);
  EXPECT_EQ(count_of(data.labels(), kSetup), 1u);

  // With a ship-to name the side is asked; "S" gives ship-to labels with the plain block.
  r = data.roster("Y{Enter}1001{Enter}S2{Enter}{Enter}{Esc}{Esc}{Esc}");
  EXPECT_EQ(count_of(data.labels(), "\r\nONE WAREHOUSE" + b(15) + "\r\n"), 2u);
  EXPECT_EQ(count_of(data.labels(), "A40,170"), 0u);

  // 1000 and a number past the file go back to the prompt; Esc there leaves.
  r = data.roster("Y{Enter}1000{Enter}1003{Enter}{Esc}{Esc}");
  EXPECT_EQ(r.next_program, "PATRONS");
  EXPECT_EQ(count_of(data.labels(), "P1"), 0u);
}

}  // namespace
}  // namespace till::roster_flow
