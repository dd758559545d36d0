// Two stations invoicing into one data set at the same time: each runs the station 50
// times on its own order file, half of them cash sales and half sales on account to the
// same customer. Daily sales record 1 keeps them apart: every invoice number from 1 to
// 100 is used once, and every record the two wrote is whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>

#include "flow/posting_fixture.h"
#include "flow/station_processes.h"
#include "support/tmux_session.h"

namespace till::posting_flow {
namespace {

constexpr int kSalesPerStation = 50;

// The price of sale i of station s: every invoice total is different.
float price_of(int station, int i) {
  return float(station * 100 + i) + 0.25f;
}
bool on_account(int i) {
  return i % 2 == 1;
}

// One station's run of sales, in a child process. Returns its exit status.
pid_t start_station(PostingData& data, int station) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const std::string id = std::to_string(station);
  // Spare Esc keys: a retry line that shows while the other station holds a record
  // takes a key as a retry, and the reprint prompt still finds its Esc.
  std::string keys;
  for (int k = 0; k < 40; ++k) keys += "{Esc}";
  for (int i = 0; i < kSalesPerStation; ++i) {
    data.order({{"BOLT", 1, price_of(station, i), 1}}, 0, 0, "", id);
    SharedState s = on_account(i) ? PostingData::sold(kInState, "NET-30", false)
                                  : PostingData::sold(0, "CHECK 1", true);
    s.station_id = id;
    if (wait_for(launch(data, s, keys, {{"TILL_SCREEN", ""}})) != 0) ::_exit(10 + i % 80);
  }
  ::_exit(0);
}

TEST(TwoStations, EveryInvoiceNumberOnceAndEveryRecordWhole) {
  PostingData data;
  data.part("BOLT", 1000);
  const pid_t one = start_station(data, 1);
  const pid_t two = start_station(data, 2);
  for (pid_t pid : {one, two}) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "station run failed: " << status << "\n"
        << slurp(data.dir / "out1.txt") << slurp(data.dir / "out2.txt");
  }

  std::multiset<float> expected;
  float account_total = 0;
  for (int s : {1, 2}) {
    for (int i = 0; i < kSalesPerStation; ++i) {
      expected.insert(price_of(s, i));
      if (on_account(i)) account_total += price_of(s, i);
    }
  }

  // The invoice report: 100 records, numbers 1 to 100 once each, the totals of the sales.
  std::map<int, float> total_of;
  std::multiset<float> reported;
  for (int64_t n = 2; n <= 101; ++n) {
    const InvoiceReportRecord r = data.rec<InvoiceReportRecord>("INVOIRPT.DAT", n);
    EXPECT_TRUE(total_of.emplace(r.invoice_number(), r.invoice_total()).second)
        << "invoice " << r.invoice_number() << " twice";
    reported.insert(r.invoice_total());
    EXPECT_EQ(r.invoice_date(), "01-15-24");
  }
  ASSERT_EQ(total_of.size(), 100u);
  EXPECT_EQ(total_of.begin()->first, 1);
  EXPECT_EQ(total_of.rbegin()->first, 100);
  EXPECT_EQ(reported, expected);
  EXPECT_EQ(data.rec<SalesHeader>("SALES.DAT", 1).next_invoice_number(), 101);

  // History: a line and a summary per invoice, in pairs, each summary with its total.
  EXPECT_EQ(read_next_record(data.rec<HistoryHeader>("HISTORY.DAT", 1).raw,
                             HistoryHeader::F::next_record),
            202);
  for (int64_t n = 2; n < 202; n += 2) {
    const HistoryRecord line = data.rec<HistoryRecord>("HISTORY.DAT", n);
    const HistoryRecord summary = data.rec<HistoryRecord>("HISTORY.DAT", n + 1);
    EXPECT_EQ(rtrim(line.part_number()), "BOLT") << n;
    EXPECT_EQ(rtrim(summary.part_number()), "SALES-TAX") << n;
    EXPECT_EQ(line.invoice_number(), summary.invoice_number()) << n;
    EXPECT_EQ(summary.invoice_total(), total_of[summary.invoice_number()]) << n;
    EXPECT_EQ(line.unit_price(), summary.invoice_total()) << n;
  }

  // The day's totals are the sum of the invoices.
  const DailySalesRecord day = data.rec<DailySalesRecord>("SALES.DAT", 2);
  EXPECT_EQ(day.invoice_count(), 100);
  double sum = 0;
  for (float t : expected) sum += t;
  EXPECT_NEAR(day.cash_sales() + day.charge_sales(), sum, 0.005);
  EXPECT_NEAR(day.charge_sales(), account_total, 0.005);

  // Receivables: one whole record per sale on account, and the customer's balance.
  std::set<int> aged;
  for (int64_t n = 2; n < 2 + kSalesPerStation; ++n) {
    const AgingRecord a = data.rec<AgingRecord>("I-AGING.DAT", n);
    EXPECT_TRUE(aged.insert(a.invoice_number()).second);
    EXPECT_EQ(a.amount(), total_of[a.invoice_number()]) << n;
    EXPECT_EQ(a.customer_number(), 1004);
  }
  EXPECT_EQ(
      read_next_record(data.rec<AgingHeader>("I-AGING.DAT", 1).raw, AgingHeader::F::next_record),
      2 + kSalesPerStation);
  EXPECT_NEAR(data.rec<AgingHeader>("I-AGING.DAT", 1).receivables_total(), account_total, 0.005);
  EXPECT_NEAR(data.customer_at(kInState).account_balance, -200 - account_total, 0.01);
  EXPECT_EQ(data.part_record("BOLT").units_sold_total(), 100);
}

// A cashier counting the cash holds no other station back: by the time station 1 asks
// for the cash its sale is on file and daily sales record 1 is free, so station 2 starts,
// invoices and posts while station 1 still waits on its terminal.
TEST(TwoStations, OneAtTheCashPromptKeepsNoOtherWaiting) {
  TILL_SKIP_WITHOUT_TMUX();
  PostingData data;
  data.part("BOLT", 100);
  data.order({{"BOLT", 2, 5, 3, true}}, 0, 0, "", "1");
  data.order({{"BOLT", 1, 7, 3}}, 0, 0, "", "2");
  for (const char* id : {"1", "2"}) {
    SharedState s = PostingData::sold(0, "CASH-SALE", true);
    s.station_id = id;
    station_flow::spit(data.dir / ("STATE" + std::string(id) + ".TXT"), encode_shared_state(s));
  }
  const std::string dir = data.dir.string();
  till::testing::TmuxSession t("cd " + dir + " && env -u TILL_KEYS -u TILL_SCREEN TERM=xterm TILL_DATA=" +
                               dir + " TILL_STATE=" + dir + "/STATE1.TXT TILL_CHAIN=stop " +
                               "TILL_NOW=\"01-15-2024 10:30:00\" TILL_LPT1=" + dir +
                               "/LPT1-1.PRN " + TILL_BIN_DIR + "/tillmain; echo \"[exit $?]\"; sleep 600");
  ASSERT_TRUE(t.wait_for("Recv'd from Customer>")) << t.pane();
  // Station 1's sale is on file already.
  EXPECT_EQ(data.rec<InvoiceReportRecord>("INVOIRPT.DAT", 2).invoice_number(), 1);

  const auto started = std::chrono::steady_clock::now();
  const pid_t two = data.start("tillmain", "10{Enter}{Esc}",
                               {{"TILL_STATE", dir + "/STATE2.TXT"}, {"TILL_LPT1", dir + "/LPT1-2.PRN"}});
  // Station 2 must not sit on a record station 1 holds; it is stopped after 10 seconds.
  for (;;) {
    siginfo_t info{};
    if (::waitid(P_PID, id_t(two), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == two)
      break;  // ended (finish() below reaps it)
    if (std::chrono::steady_clock::now() - started > std::chrono::seconds(10)) {
      ::kill(two, SIGKILL);
      data.finish(two);
      FAIL() << "station 2 waited on station 1";
    }
    ::usleep(10000);
  }
  const RunResult r = data.finish(two);
  EXPECT_FALSE(any_dump(r, [](const Dump& d) { return d.row(25).find("File is in Use") != std::string::npos; }));
  EXPECT_TRUE(any_dump(r, [](const Dump& d) { return d.cells(15, 51, 62) == " <Cash-Back "; }));
  EXPECT_EQ(data.rec<InvoiceReportRecord>("INVOIRPT.DAT", 3).invoice_number(), 2);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));

  // Station 1 goes on as ever: the cash, the change, the reprint question, the end.
  t.send("2 0 Enter");
  ASSERT_TRUE(t.wait_for("<Cash-Back")) << t.pane();
  ASSERT_TRUE(t.wait_for("Reprint or Escape")) << t.pane();
  t.send("Escape");
  ASSERT_TRUE(t.wait_for("[exit 0]")) << t.pane();
  EXPECT_EQ(data.rec<SalesHeader>("SALES.DAT", 1).next_invoice_number(), 3);
  EXPECT_EQ(data.part_record("BOLT").stock_count_a(), 97);
}

}  // namespace
}  // namespace till::posting_flow
