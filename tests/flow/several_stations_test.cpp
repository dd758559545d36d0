// Several stations on one data set, each a program of its own: one station's slow printer
// or slow card client holds up no other station's sale; a station starting while another
// holds the customer of a stopped station's sale does not wait for it (the deadlock of
// the shop-wide lock against a customer's); and a side file that is damaged, or comes from
// another data set, never brings a sale back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

#include "flow/posting_fixture.h"
#include "flow/station_processes.h"
#include "records/station_register.h"
#include "records/void_log.h"

namespace till::posting_flow {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using station_flow::spit;

SharedState cash_sale_at(const std::string& id) {
  SharedState s = PostingData::sold(0, "CASH-SALE", true);
  s.station_id = id;
  return s;
}

// Card authorization on, and the suite folder of a station whose card client is
// `script` (a shell script): the environment to start that station with.
std::map<std::string, std::string> card_client(PostingData& d, const std::string& script) {
  d.pgm(8, 107, "Y");
  const fs::path suite = d.dir / "suite";
  fs::create_directories(suite);
  spit(suite / "paylink", "#!/bin/sh\n" + script);
  fs::permissions(suite / "paylink", fs::perms::owner_all);
  return {{"TILL_SUITE_DIR", suite.string()}};
}

// Stations B, C and D each post two cash sales (of nuts: A's bolts are A's until its sale
// is written) while station A is busy; every one of their sales takes far less than A's
// wait, and all of them are done while A still waits.
void others_post_while(PostingData& d, pid_t a) {
  for (int round = 0; round < 2; ++round) {
    for (const std::string id : {"2", "3", "4"}) {
      d.order({{"NUT", 1, 7, 3}}, 0, 0, "", id);
      const auto started = Clock::now();
      const pid_t p = launch(d, cash_sale_at(id), "10{Enter}{Esc}");
      EXPECT_EQ(wait_for(p), 0) << "station " << id << ": " << slurp(d.dir / ("out" + id + ".txt"));
      EXPECT_LT(Clock::now() - started, 1500ms) << "station " << id << " waited";
    }
  }
  EXPECT_TRUE(still_running(a)) << "station A was done before the others";
}

TEST(SeveralStations, OthersPostWhileAStationStandsAtItsSlowPrinter) {
  PostingData d;
  d.part("BOLT", 100, 3);
  d.part("NUT", 100, 1);
  d.order({{"BOLT", 2, 5, 3}}, 0, 0, "", "1");
  const pid_t a = launch(d, cash_sale_at("1"), "60{Enter}{Esc}",
                         slow_printer(d, "1"));
  std::this_thread::sleep_for(400ms);  // A has its number and is at its printer
  others_post_while(d, a);
  EXPECT_EQ(wait_for(a), 0) << slurp(d.dir / "out1.txt");
  // A's invoice is 1, taken before the others; their six follow; every number once.
  EXPECT_EQ(report_numbers(d), (std::multiset<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_NE(slurp(d.dir / "LPT1.PRN").find("(ORIGINAL)"), std::string::npos);
}

TEST(SeveralStations, OthersPostWhileAStationWaitsForASlowCardClient) {
  PostingData d;
  d.part("BOLT", 100, 3);
  d.part("NUT", 100, 1);
  // Invoice 1 to credit back to a card, with a card client that takes 3 s.
  d.order({{"BOLT", 2, 5, 3}}, 0, 0, "", "1");
  ASSERT_EQ(wait_for(launch(d, cash_sale_at("1"), "10{Enter}{Esc}")), 0);
  const auto slow_card =
      card_client(d, "sleep 3\nexec " + std::string(TILL_BIN_DIR) + "/paylink \"$@\"\n");
  const pid_t a = launch(d, station_flow::credit_memo_state("1"),
                         "1{Enter}Y" "V4111 1111 1111 1111{Enter}0127{Enter}" "{Enter}" "{Esc}",
                         slow_card);
  std::this_thread::sleep_for(600ms);  // A at its card client
  others_post_while(d, a);
  EXPECT_EQ(wait_for(a), 0) << slurp(d.dir / "out1.txt");
  // The refund was made by the card and the memo written, after the others' sales.
  EXPECT_FALSE(fs::exists(d.dir / "REQUEST.TXT"));
  EXPECT_EQ(report_numbers(d), (std::multiset<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(d.rec<InvoiceReportRecord>("INVOIRPT.DAT", 9).invoice_number(), 8);
}

// Station 1 stops after its sale to customer 1004 has its number (killed by its print
// command). Station 2 then sells to the same customer, and holds its record while its
// printer takes 2 s. Station 3 starts meanwhile: it must complete station 1's sale, whose
// customer is held, without waiting for it while it holds daily sales record 1 (station 2
// needs that lock to write its own sale). It goes on at once; station 2 writes its sale;
// the next start completes station 1's. Every number once, the customer's balance both.
TEST(SeveralStations, AStartNeverWaitsForAStoppedSalesCustomerWhileItHoldsTheShopLock) {
  PostingData d;
  d.part("BOLT", 100, 3);
  SharedState one = PostingData::sold(kInState, "NET-30", false);
  d.order({{"BOLT", 1, 10, 3}}, 0, 0, "", "1");
  EXPECT_NE(wait_for(launch(d, one, "{Esc}", {{"TILL_LPT1", "|kill -9 $PPID"}})), 0);
  SharedState two = one;
  two.station_id = "2";
  d.order({{"BOLT", 1, 20, 3}}, 0, 0, "", "2");
  const pid_t b = launch(d, two, "{Esc}",
                         slow_printer(d, "2"));
  std::this_thread::sleep_for(500ms);  // 2 holds the customer, at its printer
  SharedState three;
  three.station_id = "3";
  const auto started = Clock::now();
  const int three_status = wait_for(launch(d, three, ""));  // to the main screen and out
  EXPECT_EQ(three_status, 3);
  EXPECT_LT(Clock::now() - started, 1200ms) << "the start waited";
  EXPECT_TRUE(still_running(b));
  EXPECT_EQ(wait_for(b), 0) << slurp(d.dir / "out2.txt");
  EXPECT_EQ(wait_for(launch(d, three, "")), 3);  // completes station 1's sale now
  EXPECT_EQ(report_numbers(d), (std::multiset<int>{1, 2}));
  EXPECT_FLOAT_EQ(d.customer_at(kInState).account_balance, -200 - 30);
}

// A station stopped at its printer leaves its sale pending in the register. Its side file
// is then damaged, or replaced by the side file of a sale pending in another data set:
// neither is completed (nothing of it reaches the books), the refusal is said once in the
// printer log naming the file, and the number stays used (logged void), never given again.
TEST(SeveralStations, ADamagedOrForeignSideFileBringsNoSale) {
  auto stopped = [](PostingData& d) {
    d.part("BOLT", 100, 3);
    d.order({{"BOLT", 1, 10, 3}}, 0, 0, "", "1");
    EXPECT_NE(wait_for(launch(d, cash_sale_at("1"), "", {{"TILL_LPT1", "|kill -9 $PPID"}})), 0);
  };
  PostingData elsewhere;
  stopped(elsewhere);
  for (const bool foreign : {false, true}) {
    SCOPED_TRACE(foreign ? "another data set's" : "damaged");
    PostingData d;
    stopped(d);
    if (foreign) {
      fs::copy_file(elsewhere.dir / "1.RDO", d.dir / "1.RDO", fs::copy_options::overwrite_existing);
    } else {
      std::string bytes = slurp(d.dir / "1.RDO");
      bytes[200] ^= 0x20;
      spit(d.dir / "1.RDO", bytes);
    }
    SharedState next;
    next.station_id = "2";
    EXPECT_EQ(wait_for(launch(d, next, "")), 3);
    EXPECT_EQ(report_numbers(d), std::multiset<int>{});
    EXPECT_EQ(d.part_record("BOLT").stock_count_a(), 100);
    const std::string log = slurp(d.dir / "PRINTER.LOG");
    EXPECT_NE(log.find("invoice 1 not completed: 1.RDO "), std::string::npos) << log;
    const std::vector<VoidEntry> voids = parse_void_log(slurp(d.dir / "VOIDS.LOG"));
    ASSERT_EQ(voids.size(), 1u);
    EXPECT_EQ(voids[0].invoice_number, 1);
    // Said once; the next sale takes number 2.
    d.order({{"BOLT", 1, 7, 3}}, 0, 0, "", "2");
    EXPECT_EQ(wait_for(launch(d, cash_sale_at("2"), "10{Enter}{Esc}")), 0);
    EXPECT_EQ(report_numbers(d), std::multiset<int>{2});
    EXPECT_EQ(slurp(d.dir / "PRINTER.LOG"), log);
  }
}

// A damaged record of the register is said once and never taken for a pending sale.
TEST(SeveralStations, ADamagedRegisterRecordIsSaidOnceAndNeverPending) {
  PostingData d;
  d.part("BOLT", 100, 3);
  d.order({{"BOLT", 1, 10, 3}}, 0, 0, "", "1");
  ASSERT_EQ(wait_for(launch(d, cash_sale_at("1"), "10{Enter}{Esc}")), 0);
  std::string reg = slurp(d.dir / "STATIONS.DAT");
  ASSERT_GE(reg.size(), 256u);
  reg[128 + 12] = 1;  // station 1's record says "pending", its checksum does not
  spit(d.dir / "STATIONS.DAT", reg);
  SharedState next;
  next.station_id = "2";
  EXPECT_EQ(wait_for(launch(d, next, "")), 3);
  EXPECT_EQ(wait_for(launch(d, next, "")), 3);
  EXPECT_EQ(report_numbers(d), std::multiset<int>{1});
  const std::string log = slurp(d.dir / "PRINTER.LOG");
  EXPECT_EQ(log, "01-15-2024 10:30:00  station ?  the station register's record 2 is damaged: "
                 "it is taken as no sale and cleared\n");
}

}  // namespace
}  // namespace till::posting_flow

namespace till::posting_flow {
namespace {

// A credit memo's station stops while its card client runs (the client kills it): whether
// the card was refunded is not known. Nothing of the memo is posted; the next start says
// so on its main screen and in the printer log, with the invoice and the amount, once.
TEST(SeveralStations, ACardExchangeStoppedHalfWayIsToldWithTheInvoiceAndTheAmount) {
  PostingData d;
  d.part("BOLT", 100, 3);
  d.order({{"BOLT", 2, 5, 3}}, 0, 0, "", "1");
  ASSERT_EQ(wait_for(launch(d, cash_sale_at("1"), "10{Enter}{Esc}")), 0);
  const auto killing_card = card_client(d, "kill -9 $PPID\n");
  EXPECT_NE(wait_for(launch(d, station_flow::credit_memo_state("1"),
                            "1{Enter}Y" "V4111 1111 1111 1111{Enter}0127{Enter}" "{Enter}",
                            killing_card)),
            0);
  EXPECT_EQ(report_numbers(d), std::multiset<int>{1});
  // The request the stopped station left holds the card number.
  ASSERT_NE(slurp(d.dir / "REQUEST.TXT").find("4111111111111111"), std::string::npos);

  SharedState next;
  next.station_id = "2";
  EXPECT_EQ(wait_for(launch(d, next, "")), 3);
  const std::string screens = slurp(d.dir / "screen2.txt.log");
  // The amount as the card terminal shows the refund, without the memo's minus sign.
  EXPECT_NE(screens.find("Warning! Refund of 10.00 for Invoice 1 Not Known Done."), std::string::npos)
      << screens;
  EXPECT_NE(screens.find("Its Station Stopped: Check It at the Card Terminal."), std::string::npos);
  EXPECT_EQ(slurp(d.dir / "PRINTER.LOG"),
            "01-15-2024 10:30:00  station 1  credit memo of invoice 1: its station stopped during "
            "the card refund of 10.00: whether the card was refunded is not known, check it at "
            "the card terminal\n");
  // The next start in the stopped station's folder removed the card number's file.
  EXPECT_FALSE(fs::exists(d.dir / "REQUEST.TXT"));
  EXPECT_EQ(report_numbers(d), std::multiset<int>{1});
  // Told once.
  fs::remove(d.dir / "screen2.txt.log");
  EXPECT_EQ(wait_for(launch(d, next, "")), 3);
  EXPECT_EQ(slurp(d.dir / "screen2.txt.log").find("Not Known Done"), std::string::npos);
}

}  // namespace
}  // namespace till::posting_flow
