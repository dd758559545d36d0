// The programs printing through a real print queue, as the README sets a shop up
// (TILL_LPT1='|lp -d laser -o raw'), on a private scheduler: each printout is a job
// complete in the queue while the screen that follows it is up, byte for byte what a
// printer file gets; the reset after an invoice comes after it; a queue that refuses
// jobs and a scheduler that hangs stop the sale at the printer line with nothing
// posted, and once the printer is back the retry prints the job once. The times seen
// are written out ("[timing] ...").
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "flow/posting_fixture.h"
#include "flow/roster_harness.h"
#include "queue/print_scheduler.h"
#include "support/tmux_session.h"

namespace till::queue_test {
namespace {

using namespace std::chrono_literals;
using posting_flow::Line;
using posting_flow::PostingData;
using till::testing::slurp;
using till::testing::TmuxSession;
using SteadyClock = std::chrono::steady_clock;

const std::vector<Line> kOrder = {{"BOLT", 2, 5, 3, true}, {"LABOR", 1, 40, 0, false, true}};
const std::string kReset = "\x1b" "E";

double seconds_since(SteadyClock::time_point t) {
  return std::chrono::duration<double>(SteadyClock::now() - t).count();
}

void timing(const std::string& what, double seconds) {
  std::printf("[timing] %s: %.2f s\n", what.c_str(), seconds);
  std::fflush(stdout);
}
void timing(const std::string& what, int count) {
  std::printf("[timing] %s: %d\n", what.c_str(), count);
  std::fflush(stdout);
}

// A program of the build run on a terminal in `dir`, as a shop runs it: no key script,
// no screen dump; it ends with "[exit N]" on the pane. `launcher` (a program of the
// build) starts it when given.
std::string on_terminal(const std::string& program, const fs::path& dir, const std::string& now,
                        const std::string& env, const std::string& launcher = "") {
  const std::string bin = TILL_BIN_DIR;
  return "cd " + dir.string() + " && env -u TILL_KEYS -u TILL_SCREEN TERM=xterm TILL_DATA=" +
         dir.string() + " TILL_STATE=" + (dir / "STATE.TXT").string() +
         " TILL_CHAIN=stop TILL_SUITE_DIR=" + bin + " TILL_NOW=\"" + now +
         "\" CUPS_SERVER=" + std::string(std::getenv("CUPS_SERVER")) + " " + env + " " +
         (launcher.empty() ? "" : bin + "/" + launcher + " ") + bin + "/" + program +
         "; echo \"[exit $?]\"; sleep 600";
}

// Keys of a key script ("60{Enter}") as send-keys arguments ("6 0 Enter").
std::string tmux_keys(const std::string& script) {
  std::string out;
  for (size_t i = 0; i < script.size(); ++i) {
    std::string key(1, script[i]);
    if (script[i] == '{') {
      const size_t close = script.find('}', i);
      key = script.substr(i + 1, close - i - 1);
      if (key == "Esc") key = "Escape";
      i = close;
    }
    out += (out.empty() ? "" : " ") + key;
  }
  return out;
}

class PrintQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    TILL_SKIP_WITHOUT_TMUX();
    TILL_START_SCHEDULER_OR_SKIP(cups);
    cups.add_queue("laser");
    prepare(sale);
  }
  static void prepare(PostingData& d) {
    d.part("BOLT", 10);
    d.order(kOrder, 0.6f);
    d.copies(2);
    d.state(PostingData::sold(0, "CASH-SALE", true));
  }
  // The bytes of the same sale on a printer file, made on a data set of its own.
  static std::string on_file_printer(const std::string& keys) {
    PostingData on_file;
    prepare(on_file);
    const auto r = on_file.run("tillmain", keys);
    EXPECT_EQ(r.next_program, "TILLMAIN") << r.err;
    return on_file.printed();
  }
  bool posted() { return sale.count("INVOIRPT.DAT", 128) > 1; }
  std::unique_ptr<TmuxSession> station(const std::string& env = "",
                                       const std::string& launcher = "",
                                       const std::string& queue = "laser") {
    return std::make_unique<TmuxSession>(
        on_terminal("tillmain", sale.dir, "01-15-2024 10:30:00",
                    "TILL_LPT1=\"|lp -d " + queue + " -o raw\" " + env, launcher));
  }

  PrintScheduler cups;
  PostingData sale;
};

TEST_F(PrintQueue, EachInvoiceJobIsCompleteInTheQueueWhileTheNextScreenIsUp) {
  const std::string whole = on_file_printer("60{Enter}r{Esc}");
  const std::string reprint = on_file_printer("60{Enter}{Esc}");  // without the reprint
  const std::string invoice = reprint.substr(0, reprint.size() - 2);
  ASSERT_EQ(whole.substr(0, invoice.size()), invoice);
  const std::string copies = whole.substr(invoice.size(), whole.size() - invoice.size() - 2);

  auto t = station();
  ASSERT_TRUE(t->wait_for("Recv'd from Customer>")) << t->pane();
  const auto cash_prompt = SteadyClock::now();
  timing("invoice jobs complete in the queue when the cash prompt was first seen",
         cups.completed_jobs("laser"));
  ASSERT_TRUE(cups.wait_completed("laser", 1)) << cups.printed("laser").size();
  timing("invoice job complete in the queue after the cash prompt appeared",
         seconds_since(cash_prompt));
  EXPECT_NE(t->pane().find("Recv'd from Customer>"), std::string::npos) << "still at the prompt";
  EXPECT_TRUE(cups.printed("laser") == invoice) << "the bytes of the printer file";

  t->send("6 0 Enter");
  ASSERT_TRUE(t->wait_for("Reprint or Escape")) << t->pane();
  t->send("R");
  const auto reprinted = SteadyClock::now();
  ASSERT_TRUE(cups.wait_completed("laser", 2));
  timing("reprint job complete in the queue after R", seconds_since(reprinted));
  ASSERT_TRUE(t->wait_for("Reprint or Escape")) << t->pane();
  EXPECT_TRUE(cups.printed("laser") == invoice + copies);

  t->send("Escape");
  ASSERT_TRUE(t->wait_for("[exit 0]")) << t->pane();
  ASSERT_TRUE(cups.wait_completed("laser", 3));
  // The reset is the last job, after the invoice and its reprint.
  EXPECT_TRUE(cups.printed("laser") == whole);
  EXPECT_EQ(cups.printed("laser").substr(whole.size() - 2), kReset);
  EXPECT_TRUE(posted());
}

TEST_F(PrintQueue, AQueueThatRefusesTheJobIsThePrinterLineAndTheRetryPrintsItOnce) {
  const std::string whole = on_file_printer("60{Enter}{Esc}");
  cups.refuse_jobs("laser");
  auto t = station();
  ASSERT_TRUE(t->wait_for("Device Error 25  Printer is Not Ready  Press any key to Retry"))
      << t->pane();
  EXPECT_NE(t->pane().find("lp: Destination \"laser\" is not accepting jobs."), std::string::npos)
      << t->pane();
  EXPECT_FALSE(posted());
  EXPECT_EQ(cups.completed_jobs("laser"), 0);

  cups.accept_jobs("laser");
  t->send("x");
  ASSERT_TRUE(t->wait_for("Recv'd from Customer>")) << t->pane();
  ASSERT_TRUE(cups.wait_completed("laser", 1));
  EXPECT_TRUE(cups.printed("laser") == whole.substr(0, whole.size() - 2));
  t->send("6 0 Enter");
  ASSERT_TRUE(t->wait_for("Reprint or Escape")) << t->pane();
  t->send("Escape");
  ASSERT_TRUE(t->wait_for("[exit 0]")) << t->pane();
  EXPECT_TRUE(posted());
  ASSERT_TRUE(cups.wait_completed("laser", 2));
  EXPECT_TRUE(cups.printed("laser") == whole) << "the invoice once, then the reset";
}

TEST_F(PrintQueue, AHangingSchedulerIsSaidOnTheScreenThenTimesOutAndTheRetryPrintsOnce) {
  const std::string whole = on_file_printer("60{Enter}{Esc}");
  cups.freeze();
  const auto started = SteadyClock::now();
  auto t = station("TILL_PRINTER_TIMEOUT=3");
  ASSERT_TRUE(t->wait_for("Waiting for Printer LPT1:")) << t->pane();
  timing("waiting for the printer shown after the station started", seconds_since(started));
  ASSERT_TRUE(t->wait_for("Device Error 24  Printer is Not Ready  Press any key to Retry"))
      << t->pane();
  timing("device timeout 24 shown after the station started (limit 3 s)",
         seconds_since(started));
  EXPECT_NE(t->pane().find("no progress for 3 s"), std::string::npos) << t->pane();
  EXPECT_FALSE(posted());

  // The scheduler answers again: the command given up has left nothing behind, and the
  // retry prints the invoice once.
  cups.thaw();
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(cups.completed_jobs("laser") + cups.pending_jobs("laser"), 0);
  t->send("x");
  ASSERT_TRUE(t->wait_for("Recv'd from Customer>")) << t->pane();
  ASSERT_TRUE(cups.wait_completed("laser", 1));
  EXPECT_TRUE(cups.printed("laser") == whole.substr(0, whole.size() - 2));
  t->send("6 0 Enter");
  ASSERT_TRUE(t->wait_for("Reprint or Escape")) << t->pane();
  t->send("Escape");
  ASSERT_TRUE(t->wait_for("[exit 0]")) << t->pane();
  EXPECT_TRUE(posted());
}

// Started by a program that leaves SIGCHLD ignored, the station still sees lp fail.
TEST_F(PrintQueue, AQueueThatRefusesTheJobIsThePrinterLineHoweverTheStationWasStarted) {
  cups.refuse_jobs("laser");
  auto t = station("", "careless_launcher");
  ASSERT_TRUE(t->wait_for("Device Error 25  Printer is Not Ready  Press any key to Retry"))
      << t->pane();
  EXPECT_NE(t->pane().find("lp: Destination \"laser\" is not accepting jobs."), std::string::npos)
      << t->pane();
  EXPECT_FALSE(posted());
  EXPECT_NE(slurp(sale.dir / "PRINTER.LOG").find("invoice 1  error 25"), std::string::npos);
}

// A spooler takes the whole job at once: the time limit measures its answer, not the
// printer behind it. With a printer two seconds slow and a limit of one second the cash
// is asked for at once, and the queue prints the invoice whole, once, later.
TEST_F(PrintQueue, BehindASpoolerTheLimitIsTheSpoolersAnswerNotThePrinters) {
  const std::string whole = on_file_printer("60{Enter}{Esc}");
  cups.add_queue("slow", true);
  auto t = station("TILL_PRINTER_TIMEOUT=1", "", "slow");
  ASSERT_TRUE(t->wait_for("Recv'd from Customer>")) << t->pane();
  EXPECT_EQ(cups.completed_jobs("slow"), 0) << "still printing";
  ASSERT_TRUE(cups.wait_completed("slow", 1));
  EXPECT_TRUE(cups.printed("slow") == whole.substr(0, whole.size() - 2));
  EXPECT_FALSE(fs::exists(sale.dir / "PRINTER.LOG"));
  t->send("6 0 Enter");
  ASSERT_TRUE(t->wait_for("Reprint or Escape")) << t->pane();
  t->send("Escape");
  ASSERT_TRUE(t->wait_for("[exit 0]")) << t->pane();
  EXPECT_TRUE(posted());
}

TEST_F(PrintQueue, AReportJobIsCompleteInTheQueueAtPrintingComplete) {
  roster_flow::RosterData report;
  report.settings({});
  report.caller("NONE");
  std::vector<CustomerRecord> list;
  for (int i = 1; i <= 70; ++i) list.push_back(roster_flow::customer("CUSTOMER " + std::to_string(i)));
  report.customers(list);
  roster_flow::ReportKeys k;
  k.order = "N";
  k.output = "P{Enter}";
  ASSERT_EQ(report.roster(k.keys() + "{Esc}{Esc}").next_program, "PATRONS");
  const std::string whole = report.printer();
  report.caller("NONE");

  TmuxSession t(on_terminal("roster", report.dir, "03-15-2024 14:05:00",
                            "TILL_LPT1=\"|lp -d laser -o raw\""));
  ASSERT_TRUE(t.wait_for("CUSTOMER REPORTS")) << t.pane();
  t.send(tmux_keys(k.keys()));
  ASSERT_TRUE(t.wait_for(" Printing Complete! Press Escape")) << t.pane();
  const auto complete = SteadyClock::now();
  ASSERT_TRUE(cups.wait_completed("laser", 1));
  timing("report job complete in the queue after Printing Complete! appeared",
         seconds_since(complete));
  EXPECT_TRUE(cups.printed("laser") == whole.substr(0, whole.size() - 2));
  t.send("Escape Escape");
  ASSERT_TRUE(t.wait_for("[exit 0]")) << t.pane();
  ASSERT_TRUE(cups.wait_completed("laser", 2));
  EXPECT_TRUE(cups.printed("laser") == whole) << "the reset at the exit, after the report";
}

}  // namespace
}  // namespace till::queue_test
