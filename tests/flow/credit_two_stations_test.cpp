// Two stations credit the same cash invoice. A cash sale has no customer lock to keep
// them apart: the credited invoice's own lock does, from the look-up that finds it to
// the memo's posting. The station that looks it up second waits at that lock's retry
// line, and once the first has posted is told the invoice is credited, and prints and
// posts nothing; a third station looking another invoice up meanwhile waits for nothing.
// One station runs in this process (its wait at "Entry OK" is where the others run), the
// others as programs of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <thread>

#include "flow/credit_flow.h"
#include "flow/station_processes.h"
#include "foundation/chain.h"
#include "platform/clock.h"
#include "platform/programs.h"
#include "platform/script_console.h"
#include "station/startup.h"

namespace till::credit_flow {
namespace {

// A script console that runs `at_question` once, the first time the station waits for
// a key with `question` at `question_row`, `question_col` ("Entry OK" unless told).
class HookConsole : public ScriptConsole {
 public:
  using ScriptConsole::ScriptConsole;
  Key wait_key() override {
    const ScreenImage& img = last_image();
    std::string asked;
    for (int c = question_col; c < question_col + int(question.size()) && c <= kCols; ++c)
      asked.push_back(char(img.at(question_row, c).ch));
    if (at_question && asked == question) {
      auto hook = std::move(at_question);
      at_question = nullptr;
      hook();
    }
    for (int r = 1; r <= kRows; ++r) {
      std::string row;
      for (int c = 1; c <= kCols; ++c) row.push_back(char(img.at(r, c).ch));
      seen.push_back(row);
    }
    return ScriptConsole::wait_key();
  }
  bool showed(const std::string& text) const {
    for (const std::string& row : seen)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  std::function<void()> at_question;
  std::string question = "Entry OK";
  int question_row = 14;
  int question_col = 32;
  std::vector<std::string> seen;
};

// One station started by WICKET for a credit memo; returns the program it would start.
class Station {
 public:
  Station(const fs::path& dir, const std::string& keys, const std::string& printer)
      : console(keys), fs(make_posix_file_system()), clock(DateTime{2024, 1, 15, 10, 30, 0}),
        printer_(printer) {
    ctx.emplace(console, *fs, clock, starter, *printers, dir.string(),
                station_flow::credit_memo_state("2"), "");
  }
  std::string run() {
    ::setenv("TILL_LPT1", printer_.c_str(), 1);
    try {
      station::run_station(*ctx);
    } catch (const ChainTo& next) {
      return next.program;
    }
    return "";
  }

  HookConsole console;
  std::unique_ptr<FileSystem> fs;
  FixedClock clock;
  FakeProgramStarter starter;
  std::unique_ptr<Printers> printers = make_environment_printers(std::chrono::seconds(5));
  std::optional<station::StationContext> ctx;

 private:
  std::string printer_;
};

TEST(CreditTwoStations, OnlyOnePrintsAndPostsWhileAThirdLooksUp) {
  using namespace std::chrono_literals;
  CreditData data;
  data.cash_sale({{"AX-100", 2, 25, true}, {"BRAKE-PAD", 1, 50, true}}, 7);
  data.cash_sale({{"AX-100", 1, 25, true}}, 0);
  ASSERT_EQ(data.summaries().size(), 2u);
  const std::string first_printer = (data.dir / "FIRST.PRN").string();

  // This station loads invoice 1 and waits at "Entry OK"; there station 3 looks the same
  // invoice up, and station 4 looks invoice 2 up.
  Station first(data.dir, "1{Enter}Y" "C" "{Enter}" "{Esc}", first_printer);
  using posting_flow::launch;
  using posting_flow::still_running;
  pid_t third = 0;
  bool third_waiting = false, fourth_done_at_once = false;
  first.console.at_question = [&] {
    third = launch(data, station_flow::credit_memo_state("3"), "1{Enter}" "{Esc}" "{Esc}");
    const pid_t fourth = launch(data, station_flow::credit_memo_state("4"), "2{Enter}N{Esc}");
    bool fourth_running = true;
    for (int i = 0; i < 40 && (fourth_running = still_running(fourth)); ++i)
      std::this_thread::sleep_for(50ms);
    fourth_done_at_once = !fourth_running;
    std::this_thread::sleep_for(600ms);
    third_waiting = still_running(third);
    ::setenv("TILL_LPT1", first_printer.c_str(), 1);
  };
  EXPECT_EQ(first.run(), "WICKET");
  ::unsetenv("TILL_LPT1");
  EXPECT_TRUE(fourth_done_at_once) << "a look-up of another invoice waited";
  EXPECT_TRUE(third_waiting) << "the invoice being credited was not held";
  posting_flow::wait_for(third);
  const std::string third_screens = slurp(data.dir / "screen3.txt.log");
  EXPECT_NE(third_screens.find("{V4} (HISTORY)  File is in Use"), std::string::npos);
  EXPECT_NE(third_screens.find("Sorry, This Invoice has Already been Credited, Press Any Key "),
            std::string::npos);
  EXPECT_NE(slurp(data.dir / "screen4.txt.log").find("Is this the Correct Invoice"),
            std::string::npos);

  // One credit memo: printed by the first station, one summary record, the invoice marked.
  EXPECT_NE(slurp(first_printer).find("Credit-Invoice 1 "), std::string::npos);
  EXPECT_FALSE(fs::exists(data.dir / "LPT3.PRN"));
  const std::vector<HistoryRecord> s = data.summaries();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].credited_flag(), "Y");
  EXPECT_FLOAT_EQ(s[2].invoice_total(), -107);
  EXPECT_EQ(data.today().invoice_count(), 3);
}

}  // namespace
}  // namespace till::credit_flow

namespace till::credit_flow {
namespace {

using namespace std::chrono_literals;

// A station that is already running when another one posts an invoice finds it.
TEST(CreditTwoStations, AnInvoicePostedAfterTheStationStartedIsFound) {
  CreditData data;
  Station station(data.dir, "1{Enter}Y" "C" "{Enter}" "{Esc}",
                  (data.dir / "STATION.PRN").string());
  station.console.question = "Enter Invoice Number";
  station.console.question_row = 7;
  station.console.question_col = 26;
  station.console.at_question = [&] {
    data.cash_sale({{"AX-100", 2, 25, true}}, 3.5f);
    ::setenv("TILL_LPT1", (data.dir / "STATION.PRN").c_str(), 1);
  };
  EXPECT_EQ(station.run(), "WICKET");
  ::unsetenv("TILL_LPT1");
  EXPECT_FALSE(station.console.showed("On File"));
  const std::vector<HistoryRecord> s = data.summaries();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].credited_flag(), "Y");
  EXPECT_FLOAT_EQ(s[1].invoice_total(), -53.5f);
}

// Another station holds the customer while it credits the same invoice; this one waits
// for the lock, and once it has it says the invoice is credited before showing it.
TEST(CreditTwoStations, CreditedWhileTheCustomerLockWasAwaited) {
  CreditData data;
  data.account_sale({{"AX-100", 2, 25, true}}, 3.5f);
  auto customers = data.file_system->open_records((data.dir / "I-CUST.DAT").string(), 512);
  auto history = data.file_system->open_records((data.dir / "HISTORY.DAT").string(), 128);
  customers->lock(kAccount);
  data.state(station_flow::credit_memo_state("1"));
  const pid_t pid = data.start("tillmain", "1{Enter}");
  std::this_thread::sleep_for(1200ms);
  // The other station's posting marks the summary record, then lets the customer go.
  const int64_t summary = data.history_next() - 1;
  HistoryRecord h = read_record<HistoryRecord>(*history, summary);
  ASSERT_TRUE(h.is_summary());
  h.set_credited_flag("Y");
  history->write(summary, h.bytes());
  customers->unlock(kAccount);
  RunResult r = data.finish(pid);

  EXPECT_EQ(r.status, 3) << r.err;  // waiting for the key after the message
  EXPECT_EQ(r.screen.cells(7, 12, 58), "Sorry, This Invoice has Already been Credited, ");
  for (const Dump& d : r.log)
    EXPECT_EQ(d.row(19).find("Is this the Correct Invoice"), std::string::npos);
}

}  // namespace
}  // namespace till::credit_flow
