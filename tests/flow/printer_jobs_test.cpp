// Print jobs of the station on "|command" printers: each printout reaches the command as
// one whole job, ended and waited for before the flow goes on, with the bytes a printer
// file gets; a printer that fails, stalls, takes only part of the job or is no port
// stops the sale at the printer line before anything is posted, and the retry prints the
// job once; a slow printer prints whole however long it takes; a command given up
// prints nothing afterwards; and all this however the station was started.
#include <gtest/gtest.h>

#include <map>

#include <thread>

#include "flow/posting_fixture.h"
#include "flow/queue_stand_in.h"

namespace till::posting_flow {
namespace {

using flow::kQueueStandIn;
using flow::QueueJobs;

const std::vector<Line> kBoltsAndLabour = {{"BOLT", 2, 5, 3, true},
                                           {"LABOR", 1, 40, 0, false, true}};
const std::string kReset =
    "\x1b"
    "E";
const std::string kPrinterLine = "Device Error 25  Printer is Not Ready  Press any key to Retry ";

class PrinterJobs : public ::testing::Test {
 protected:
  PrinterJobs() {
    for (PostingData* d : {&file_printer, &queue}) {
      d->part("BOLT", 10);
      d->order(kBoltsAndLabour, 0.6f);
      d->copies(2);
    }
    for (const auto& entry : fs::directory_iterator(queue.dir))
      pristine_[entry.path().filename().string()] = slurp(entry.path());
  }
  // The queue's data set as it was made: a sale left at the printer line when the key
  // script ran out is pending, and the next start would complete it, or its number is
  // void; each case that sells again starts from the data set as it was.
  void fresh_queue() {
    for (const auto& entry : fs::directory_iterator(queue.dir))
      if (!pristine_.count(entry.path().filename().string())) fs::remove_all(entry.path());
    for (const auto& [name, bytes] : pristine_) station_flow::spit(queue.dir / name, bytes);
  }
  std::map<std::string, std::string> pristine_;
  // The cash sale, with the order number its station took when it started for it, so
  // that every run of it prints the same invoice.
  static SharedState cash_sale() {
    SharedState s = PostingData::sold(0, "CASH-SALE", true);
    s.order_number = 501;
    return s;
  }
  RunResult sell_to(const std::string& lpt1, const std::string& keys,
                    std::map<std::string, std::string> env = {}) {
    queue.state(cash_sale());
    env["TILL_LPT1"] = lpt1;
    return queue.run("tillmain", keys, env);
  }
  // The same sale on a printer file: the bytes every printer must get.
  std::string printed_to_file() {
    const RunResult r = file_printer.sell(cash_sale(), "60{Enter}{Esc}");
    EXPECT_EQ(r.next_program, "TILLMAIN") << r.err;
    return file_printer.printed();
  }
  bool posted() { return queue.count("INVOIRPT.DAT", 128) > 1; }

  PostingData file_printer, queue;
};

TEST_F(PrinterJobs, EachPrintoutIsOneJobCompleteBeforeTheNextScreen) {
  const RunResult r = sell_to(kQueueStandIn, "60{Enter}r{Esc}");
  ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
  const QueueJobs jobs(queue.dir);
  // The invoice's two copies, the reprint, the reset; the bytes those of a printer file.
  ASSERT_EQ(jobs.size(), 3u);
  std::string whole = printed_to_file();
  const std::string invoice = whole.substr(0, whole.size() - 2);
  EXPECT_EQ(jobs.bytes(0), invoice);
  EXPECT_NE(jobs.bytes(0).find("(CUSTOMER COPY)"), std::string::npos);
  EXPECT_EQ(jobs.bytes(2), kReset);
  // Each had ended before the station waited for its next key: the invoice before the
  // cash was asked for (no key wait before it), the reprint before the reprint prompt
  // came back, the reset before the station was left.
  EXPECT_EQ(jobs.waits_before(0), 0);
  ASSERT_GT(r.log.size(), size_t(jobs.waits_before(1)));
  EXPECT_TRUE(r.log[0].shows(14, 19, "Recv'd from Customer> ")) << r.log[0].row(14);
  EXPECT_TRUE(r.log[size_t(jobs.waits_before(1))].shows(17, 32, "R")) << "the reprint prompt";
  EXPECT_EQ(jobs.waits_before(2), int(r.log.size()) - 1) << "the last dump is the one at exit";
}

TEST_F(PrinterJobs, AFailingCommandIsThePrinterLineWithWhatItSaidAndNothingIsPosted) {
  const std::string refusing =
      "|cat > /dev/null; echo 'lp: Error - The printer or class is not accepting jobs.' >&2; "
      "exit 1";
  const RunResult r = sell_to(refusing, "");
  EXPECT_EQ(r.status, 3) << "waits at the printer line";
  EXPECT_EQ(r.screen.cells(25, 11, 72), kPrinterLine);
  EXPECT_EQ(r.screen.cells(24, 11, 59), "lp: Error - The printer or class is not accepting");
  EXPECT_FALSE(posted());
  const std::string log = slurp(queue.dir / "PRINTER.LOG");
  EXPECT_NE(log.find("01-15-2024 10:30:00  station 1  LPT1: " + refusing + "  invoice 1  error 25"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("exit status 1: lp: Error - The printer or class is not accepting jobs."),
            std::string::npos)
      << log;
}

TEST_F(PrinterJobs, ARetryAfterThePrinterIsBackPrintsTheJobOnce) {
  // Refuses the first job, takes every later one.
  const std::string once =
      "|if [ -e back ]; then " + kQueueStandIn.substr(1) +
      "; else cat > /dev/null; touch back; echo 'laser: out of paper' >&2; exit 1; fi";
  const RunResult r = sell_to(once, "x60{Enter}{Esc}");
  ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
  ASSERT_FALSE(r.log.empty());
  EXPECT_EQ(r.log[0].cells(25, 11, 72), kPrinterLine);
  EXPECT_EQ(r.log[0].cells(24, 11, 29), "laser: out of paper");
  const QueueJobs jobs(queue.dir);
  ASSERT_EQ(jobs.size(), 2u);
  const std::string whole = printed_to_file();
  EXPECT_EQ(jobs.bytes(0), whole.substr(0, whole.size() - 2));
  EXPECT_TRUE(posted());
}

TEST_F(PrinterJobs, AStalledPrinterTimesOutAndCtrlZLeavesItsNumberVoid) {
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = sell_to("|cat > /dev/null; sleep 60", "", {{"TILL_PRINTER_TIMEOUT", "1"}});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.status, 3) << "waits at the printer line";
  EXPECT_EQ(r.screen.cells(25, 11, 72),
            "Device Error 24  Printer is Not Ready  Press any key to Retry ");
  EXPECT_EQ(r.screen.cells(24, 11, 29), "no progress for 1 s");
  EXPECT_GE(took, std::chrono::seconds(1));
  EXPECT_LT(took, std::chrono::seconds(10));
  EXPECT_FALSE(posted());
  EXPECT_NE(slurp(queue.dir / "PRINTER.LOG").find("invoice 1  error 24"), std::string::npos);

  // Ctrl+Z at the line leaves for the main menu with nothing posted; the printer may have
  // had some of the invoice, so its number is void for good: logged, and never given to
  // the next sale.
  PostingData other;
  other.order({{"BOLT", 1, 7, 3}}, 0);
  other.state(PostingData::sold(0, "CASH-SALE", true));
  const RunResult left = other.run("tillmain", "{Ctrl+Z}x",
                                   {{"TILL_LPT1", "|cat > /dev/null; sleep 60"},
                                    {"TILL_PRINTER_TIMEOUT", "1"}});
  EXPECT_EQ(left.next_program, "MAINHUB") << left.status << " " << left.err;
  EXPECT_LE(other.count("INVOIRPT.DAT", 128), 1) << "nothing posted";
  const std::string voids = slurp(other.dir / "VOIDS.LOG");
  EXPECT_EQ(voids,
            "01-15-2024 10:30:00  station 1  invoice 1 of 01-15-24  printout given up at the "
            "printer\n");
  other.order({{"BOLT", 1, 7, 3}}, 0);
  other.state(PostingData::sold(0, "CASH-SALE", true));
  ASSERT_EQ(other.run("tillmain", "10{Enter}{Esc}").next_program, "TILLMAIN");
  EXPECT_EQ(other.rec<InvoiceReportRecord>("INVOIRPT.DAT", 2).invoice_number(), 2);
  EXPECT_EQ(slurp(other.dir / "VOIDS.LOG"), voids);
}

// "8,904": a byte count as the printer line says it.
std::string with_commas(size_t n) {
  std::string s = std::to_string(n);
  for (size_t at = s.size(); at > 3; at -= 3) s.insert(at - 3, ",");
  return s;
}

TEST_F(PrinterJobs, ACommandThatDoesNotReadTheWholeInvoiceHasNotPrinted) {
  const std::string whole = printed_to_file();
  const size_t invoice = whole.size() - 2;  // the reset is a job of its own
  ASSERT_LT(invoice, 65536u) << "smaller than a pipe's buffer: written whole before it runs";
  const struct {
    const char* command;
    size_t taken;
  } cases[] = {{"|true", 0}, {"|exit 0", 0}, {"|head -c 100 >/dev/null", 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    fresh_queue();
    const RunResult r = sell_to(c.command, "");
    EXPECT_EQ(r.status, 3) << "waits at the printer line";
    EXPECT_EQ(r.screen.cells(25, 11, 72), kPrinterLine);
    const std::string note = "the print command ended without taking the job: " +
                             with_commas(c.taken) + " of " + with_commas(invoice) + " bytes";
    EXPECT_EQ(r.screen.cells(24, 11, 10 + int(note.size())), note);
    EXPECT_FALSE(posted());
    const std::string log = slurp(queue.dir / "PRINTER.LOG");
    EXPECT_NE(log.find(std::string("LPT1: ") + c.command + "  invoice 1  error 25: print command "
                       "of LPT1: " + note.substr(18)),
              std::string::npos)
        << log;
  }
}

// Started by a program that leaves SIGCHLD ignored (and signals blocked), the station
// still sees how each print command ended.
TEST_F(PrinterJobs, HowTheStationWasStartedChangesNothing) {
  queue.launcher = std::string(TILL_BIN_DIR) + "/careless_launcher";
  const RunResult failed = sell_to("|cat >/dev/null; exit 1", "");
  EXPECT_EQ(failed.status, 3) << failed.err;
  EXPECT_EQ(failed.screen.cells(25, 11, 72), kPrinterLine);
  EXPECT_EQ(failed.screen.cells(24, 11, 53), "the print command failed with exit status 1");
  EXPECT_FALSE(posted());
  EXPECT_NE(slurp(queue.dir / "PRINTER.LOG").find("invoice 1  error 25"), std::string::npos);

  fresh_queue();
  const RunResult printed = sell_to(kQueueStandIn, "60{Enter}{Esc}");
  ASSERT_EQ(printed.next_program, "TILLMAIN") << printed.err;
  EXPECT_EQ(QueueJobs(queue.dir).size(), 2u);
  EXPECT_TRUE(posted());
}

// The time limit is the time without a byte taken: at one second, a printer that takes
// the invoice in about three prints it whole, once, and the sale is posted.
TEST_F(PrinterJobs, ASlowPrinterPrintsTheWholeInvoiceOnceAtASmallerLimit) {
  const std::string whole = printed_to_file();
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = sell_to(
      "|while :; do head -c 300 >piece; [ -s piece ] || break; cat piece >>printed.out; "
      "sleep 0.1; done",
      "60{Enter}{Esc}", {{"TILL_PRINTER_TIMEOUT", "1"}});
  ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
  EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(slurp(queue.dir / "printed.out") == whole) << "the invoice once, then the reset";
  EXPECT_TRUE(posted());
  EXPECT_FALSE(fs::exists(queue.dir / "PRINTER.LOG"));
}

// A command given up at the time limit is stopped whole before the printer line shows:
// a part of it that ignores SIGTERM (and would print two seconds on) prints neither
// after Ctrl+Z nor beside the retry, which prints the invoice once.
TEST_F(PrinterJobs, ACommandGivenUpPrintsNothingAfterCtrlZOrBesideTheRetry) {
  const std::string whole = printed_to_file();
  const std::string stalls_first =
      "|if [ -e tried ]; then cat >>printed.out; else touch tried; "
      "(trap '' TERM; sleep 2; cat >>printed.out); fi";
  const RunResult left = sell_to(stalls_first, "{Ctrl+Z}x", {{"TILL_PRINTER_TIMEOUT", "1"}});
  EXPECT_EQ(left.next_program, "MAINHUB") << left.err;
  EXPECT_FALSE(posted());
  fresh_queue();

  const RunResult retried = sell_to(stalls_first, "x60{Enter}{Esc}", {{"TILL_PRINTER_TIMEOUT", "1"}});
  ASSERT_EQ(retried.next_program, "TILLMAIN") << retried.err;
  ASSERT_FALSE(retried.log.empty());
  EXPECT_EQ(retried.log[0].cells(25, 11, 72),
            "Device Error 24  Printer is Not Ready  Press any key to Retry ");
  EXPECT_TRUE(posted());
  // Past the time the parts given up would have printed.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_TRUE(slurp(queue.dir / "printed.out") == whole)
      << slurp(queue.dir / "printed.out").size() << " bytes";
}

TEST_F(PrinterJobs, AStoredNameThatIsNoPortSaysSoAndWritesNoFile) {
  queue.pgm(30, 25, "COM9:");
  const RunResult r = sell_to("LPT1.PRN", "");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.screen.cells(25, 11, 72),
            "Device Error 68  Printer is Not Ready  Press any key to Retry ");
  EXPECT_EQ(r.screen.cells(24, 11, 72),
            "\"COM9:\" is not a printer port (LPT1: to LPT3:, COM1: to COM4:)");
  EXPECT_FALSE(posted());
  for (const auto& entry : fs::directory_iterator(queue.dir))
    EXPECT_EQ(entry.path().filename().string().find("COM9"), std::string::npos);
}

TEST_F(PrinterJobs, APortStoredWithoutItsColonIsThatPort) {
  queue.pgm(30, 25, "COM1 ");
  const RunResult r = sell_to("LPT1.PRN", "60{Enter}{Esc}", {{"TILL_COM1", "com1.out"}});
  ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
  const std::string whole = printed_to_file();
  EXPECT_EQ(slurp(queue.dir / "com1.out"), whole.substr(0, whole.size() - 2));
  EXPECT_TRUE(posted());
}

}  // namespace
}  // namespace till::posting_flow
