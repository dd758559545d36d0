// Two stations credit the same cash invoice. A cash sale has no customer lock to keep
// them apart, so both load and tender it; the station that prints second must find the
// invoice credited and print and post nothing. The stations run in this process, each
// with its own open files (locks belong to an open file, so they meet as two processes
// would), and the second station's wait at "Entry OK" is where the first one runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <thread>

#include "flow/credit_flow.h"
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
    SharedState s;
    s.station_id = "1";
    s.caller_id = "TURNPIKE";
    s.return_program = "WICKET";
    ctx.emplace(console, *fs, clock, starter, *printers, dir.string(), s, "");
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

TEST(CreditTwoStations, OnlyOnePrintsAndPosts) {
  CreditData data;
  data.cash_sale({{"AX-100", 2, 25, true}, {"BRAKE-PAD", 1, 50, true}}, 7);
  ASSERT_EQ(data.summaries().size(), 1u);
  const std::string first_printer = (data.dir / "FIRST.PRN").string();
  const std::string second_printer = (data.dir / "SECOND.PRN").string();

  // The second station loads and tenders invoice 1, then waits at "Entry OK"; there the
  // first station credits the same invoice from start to end. Then the second station
  // says yes, is told the invoice is credited, and leaves at the number prompt.
  Station second(data.dir, "1{Enter}Y" "C" "{Enter}" "{Enter}" "{Esc}", second_printer);
  Station first(data.dir, "1{Enter}Y" "C" "{Enter}" "{Esc}", first_printer);
  std::string first_next;
  second.console.at_question = [&] {
    first_next = first.run();
    ::setenv("TILL_LPT1", second_printer.c_str(), 1);
  };
  const std::string second_next = second.run();
  ::unsetenv("TILL_LPT1");

  EXPECT_EQ(first_next, "WICKET");
  EXPECT_EQ(second_next, "WICKET");
  EXPECT_EQ(first.console.keys_left(), 0u);
  EXPECT_EQ(second.console.keys_left(), 0u);
  EXPECT_TRUE(second.console.showed("Sorry, This Invoice has Already been Credited, Press Any Key "));

  // One credit memo: printed by the first station, one summary record, the invoice marked.
  EXPECT_NE(slurp(first_printer).find("Credit-Invoice 1 "), std::string::npos);
  EXPECT_EQ(slurp(second_printer).find("Credit-Invoice"), std::string::npos);
  const std::vector<HistoryRecord> s = data.summaries();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].credited_flag(), "Y");
  EXPECT_FLOAT_EQ(s[1].invoice_total(), -107);
  EXPECT_EQ(data.today().invoice_count(), 2);
}

}  // namespace
}  // namespace till::credit_flow

namespace till::credit_flow {
namespace {

// A card is paid back before anything prints: the second station, asked whether to put
// the credit on the card while the first one credits the same invoice, must find it
// credited before its card client runs, or the card would be paid twice.
TEST(CreditTwoStations, TheCardIsNotPaidBackTwice) {
  CreditData data;
  data.card_authorization_on();
  data.cash_sale({{"AX-100", 2, 25, true}, {"BRAKE-PAD", 1, 50, true}}, 7);
  const std::string first_printer = (data.dir / "FIRST.PRN").string();
  const std::string second_printer = (data.dir / "SECOND.PRN").string();

  Station second(data.dir,
                 "1{Enter}Y" "V4111111111111111{Enter}0125{Enter}" "{Enter}" "{Enter}" "{Esc}",
                 second_printer);
  second.console.question = "Shall I Apply Credit to Credit-Card";
  second.console.question_col = 20;
  Station first(data.dir, "1{Enter}Y" "C" "{Enter}" "{Esc}", first_printer);
  std::string first_next;
  second.console.at_question = [&] {
    first_next = first.run();
    ::setenv("TILL_LPT1", second_printer.c_str(), 1);
  };
  const std::string second_next = second.run();
  ::unsetenv("TILL_LPT1");

  EXPECT_EQ(first_next, "WICKET");
  EXPECT_EQ(second_next, "WICKET");
  EXPECT_EQ(second.console.keys_left(), 0u);
  EXPECT_TRUE(second.starter.runs.empty()) << "the card client ran";
  EXPECT_FALSE(fs::exists(data.dir / "REQUEST.TXT"));
  EXPECT_TRUE(second.console.showed("Sorry, This Invoice has Already been Credited, Press Any Key "));
  EXPECT_EQ(slurp(second_printer).find("Credit-Invoice"), std::string::npos);
  ASSERT_EQ(data.summaries().size(), 2u);
  EXPECT_EQ(data.today().invoice_count(), 2);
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
  SharedState s;
  s.station_id = "1";
  s.caller_id = "TURNPIKE";
  s.return_program = "WICKET";
  data.state(s);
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
