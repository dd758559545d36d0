// Print jobs of the report program on "|command" printers: a printed report, a label run
// and a letter run each reach their queue as one job, complete when the screen says
// " Printing Complete! "; the reset at the exit is a job after them; a printer that
// fails, stalls or does not read the whole job gets the printer line with what it said.
// A device gets a long report while the run goes on, and one that stalls mid-run goes on
// where it stopped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "flow/queue_stand_in.h"
#include "flow/roster_harness.h"

namespace till::roster_flow {
namespace {

using flow::kQueueStandIn;
using flow::QueueJobs;

const std::string kReset = "\x1b" "E";

class RosterPrinterJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    data.settings({});
    data.caller("NONE");
    data.customers({customer("ALPHA PARTS"), customer("BETA SUPPLY"), customer("GAMMA CO")});
  }
  static std::string printed_report_keys() {
    ReportKeys k;
    k.order = "N";
    k.output = "P{Enter}";
    return k.keys();
  }
  RosterData data;
};

// Customers enough for a report of several pieces to a file or a device (about 165
// bytes a line).
std::vector<CustomerRecord> many_customers(int n) {
  std::vector<CustomerRecord> many;
  for (int i = 1; i <= n; ++i) many.push_back(customer("CUSTOMER " + std::to_string(i)));
  return many;
}

TEST_F(RosterPrinterJobs, APrintedReportIsOneJobCompleteAtPrintingComplete) {
  // A short report, and one far longer than what a file or device gets at a time.
  for (const int customers : {3, 4000}) {
    SCOPED_TRACE(customers);
    if (customers > 3) data.customers(many_customers(customers));
    const RunResult on_file = data.roster(printed_report_keys() + "{Esc}{Esc}");
    ASSERT_EQ(on_file.next_program, "PATRONS");
    const std::string file_bytes = data.printer();
    fs::remove(data.dir / "jobs.bin");
    fs::remove(data.dir / "jobs.idx");

    const RunResult r =
        data.roster(printed_report_keys() + "{Esc}{Esc}", {{"TILL_LPT1", kQueueStandIn}});
    ASSERT_EQ(r.next_program, "PATRONS") << r.err;
    const QueueJobs jobs(data.dir);
    ASSERT_EQ(jobs.size(), 2u);
    // The set-up, the copies answer, the headings and every line: one job, then the reset.
    EXPECT_EQ(jobs.bytes(0) + jobs.bytes(1), file_bytes);
    EXPECT_EQ(jobs.bytes(1), kReset);
    ASSERT_LT(size_t(jobs.waits_before(0)), r.log.size());
    EXPECT_EQ(r.log[size_t(jobs.waits_before(0))].cells(25, 25, 57),
              " Printing Complete! Press Escape ");
    EXPECT_EQ(jobs.waits_before(1), int(r.log.size()) - 1) << "the reset when the program is left";
  }
}

// A device (a FIFO here) that takes the first 100,000 bytes of a long report and then
// nothing: the printer line shows mid-run over the customers' rows, with the failure
// logged; once it takes bytes again a key goes on where it stopped, and the device gets
// exactly what a printer file gets.
TEST_F(RosterPrinterJobs, ADeviceThatStallsMidRunGoesOnWhereItStoppedAfterAKey) {
  data.customers(many_customers(3000));
  ASSERT_EQ(data.roster(printed_report_keys() + "{Esc}{Esc}").next_program, "PATRONS");
  const std::string file_bytes = data.printer();
  ASSERT_GT(file_bytes.size(), 400000u);

  const fs::path fifo = data.dir / "printer.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const fs::path log = data.dir / "PRINTER.LOG";
  std::atomic<bool> done{false};
  std::string got;
  std::thread printer([&] {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    char buf[65536];
    while (std::chrono::steady_clock::now() < give_up) {
      // Stalled after the first 100,000 bytes until the program has logged the failure.
      const bool stalled = got.size() >= 100000 && !fs::exists(log);
      const ssize_t n = stalled ? 0 : ::read(reader, buf, sizeof buf);
      if (n > 0) {
        got.append(buf, size_t(n));
        continue;
      }
      if (done) break;
      ::poll(nullptr, 0, 1);
    }
  });
  const RunResult r = data.roster(printed_report_keys() + "x{Esc}{Esc}",
                                  {{"TILL_LPT1", fifo.string()}, {"TILL_PRINTER_TIMEOUT", "1"}});
  done = true;
  printer.join();
  ::close(reader);

  ASSERT_EQ(r.next_program, "PATRONS") << r.err;
  EXPECT_TRUE(got == file_bytes) << got.size() << " bytes of " << file_bytes.size();
  const std::string line = "Device Error 24  Printer is Not Ready  Press any key to Retry or Escape ";
  size_t at = 0;
  while (at < r.log.size() && r.log[at].cells(25, 5, 4 + int(line.size())) != line) ++at;
  ASSERT_LT(at, r.log.size()) << "no printer line";
  // Mid-run: the screen holds the rows of the customers printed so far, not yet the last.
  std::string rows;
  for (int row = 5; row <= 23; ++row) rows += r.log[at].row(row);
  EXPECT_NE(rows.find("CUSTOMER "), std::string::npos) << rows;
  EXPECT_EQ(rows.find("CUSTOMER 3000"), std::string::npos) << rows;
  EXPECT_NE(slurp(log).find("customer report  error 24"), std::string::npos) << slurp(log);
}

TEST_F(RosterPrinterJobs, ALabelRunIsOneJobCompleteAtPrintingComplete) {
  const std::string keys = "YA2{Enter}{Enter}B{Enter}{Enter}{Enter}N" + enters(8) + "{Enter}";
  const RunResult r = data.roster(keys + "{Esc}{Esc}{Esc}", {{"TILL_LPT2", kQueueStandIn}});
  ASSERT_EQ(r.next_program, "PATRONS") << r.err;
  const QueueJobs jobs(data.dir);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_NE(jobs.bytes(0).find("ALPHA PARTS"), std::string::npos);
  EXPECT_NE(jobs.bytes(0).find("GAMMA CO"), std::string::npos);
  ASSERT_LT(size_t(jobs.waits_before(0)), r.log.size());
  EXPECT_EQ(r.log[size_t(jobs.waits_before(0))].cells(13, 25, 44), " Printing Complete! ");
}

TEST_F(RosterPrinterJobs, ALetterRunIsOneJobCompleteAtPrintingComplete) {
  data.caller("LETTER01");
  data.letter("LETTER01", std::vector<std::string>(20, "Our new address."));
  // Spaces, order and starting number by default, ending at 1003, no filter, no e-mail
  // only, one copy; no envelopes; the closing key; Esc at the next letter questions.
  const RunResult r =
      data.roster("{Enter}{Enter}{Enter}1003{Enter}{Enter}{Enter}{Enter}NNNx{Esc}",
                  {{"TILL_LPT1", kQueueStandIn}});
  ASSERT_EQ(r.next_program, "PATRONS") << r.err;
  const QueueJobs jobs(data.dir);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_NE(jobs.bytes(0).find("ALPHA PARTS"), std::string::npos);
  EXPECT_NE(jobs.bytes(0).find("GAMMA CO"), std::string::npos);
  ASSERT_LT(size_t(jobs.waits_before(0)), r.log.size());
  EXPECT_EQ(r.log[size_t(jobs.waits_before(0))].cells(25, 25, 43), " Printing Complete!");
}

TEST_F(RosterPrinterJobs, AFailingOrStalledPrinterGetsThePrinterLineAndEscLeaves) {
  struct Case {
    const char* command;
    const char* line;
    const char* note;
  } cases[] = {
      {"|cat > /dev/null; echo 'laser: paper jam' >&2; exit 2",
       "Device Error 25  Printer is Not Ready  Press any key to Retry or Escape ",
       "laser: paper jam"},
      {"|cat > /dev/null; sleep 60",
       "Device Error 24  Printer is Not Ready  Press any key to Retry or Escape ",
       "no progress for 1 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const RunResult r = data.roster(printed_report_keys() + "{Esc}",
                                    {{"TILL_LPT1", c.command}, {"TILL_PRINTER_TIMEOUT", "1"}});
    EXPECT_EQ(r.next_program, "MAINHUB") << r.err;
    const std::string line = c.line, note = c.note;
    EXPECT_TRUE(any_dump(r, [&](const Dump& d) {
      return d.cells(25, 5, 4 + int(line.size())) == line &&
             d.cells(24, 5, 4 + int(note.size())) == note;
    }));
    EXPECT_NE(slurp(data.dir / "PRINTER.LOG").find("customer report"), std::string::npos);
  }
}

// "8,904": a byte count as the printer line says it.
std::string with_commas(size_t n) {
  std::string s = std::to_string(n);
  for (size_t at = s.size(); at > 3; at -= 3) s.insert(at - 3, ",");
  return s;
}

// A report or a label run that the command does not read whole is the printer line,
// never " Printing Complete! ": small jobs (written whole into the pipe before the
// command runs) and a report larger than the pipe's buffer.
TEST_F(RosterPrinterJobs, ACommandThatDoesNotReadTheWholeJobHasNotPrinted) {
  const std::string label_keys =
      "YA2{Enter}{Enter}B{Enter}{Enter}{Enter}N" + enters(8) + "{Enter}";
  const std::vector<CustomerRecord> many = many_customers(500);
  const struct {
    const char* what;
    bool big, labels;
    const char* command;
    size_t taken;
  } cases[] = {
      {"labels", false, true, "|head -c 100 >/dev/null", 100},
      {"report", false, false, "|true", 0},
      {"report", true, false, "|exit 0", 0},  // from here on 500 customers
      {"report", true, false, "|head -c 100 >/dev/null", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + c.command + (c.big ? " big" : ""));
    if (c.big) data.customers(many);
    const std::string keys = c.labels ? label_keys : printed_report_keys();
    const std::string port = c.labels ? "TILL_LPT2" : "TILL_LPT1";
    ASSERT_EQ(data.roster(keys + "{Esc}{Esc}{Esc}").next_program, "PATRONS");
    // The job: what a printer file gets, less the reset at the exit.
    const size_t job = c.labels ? data.labels().size() : data.printer().size() - 2;
    EXPECT_EQ(job > 65536, c.big) << job;

    fs::remove(data.dir / "PRINTER.LOG");
    const RunResult r = data.roster(keys + "{Esc}", {{port, c.command}});
    EXPECT_EQ(r.next_program, "MAINHUB") << r.err;
    const std::string note = "the print command ended without taking the job: " +
                             with_commas(c.taken) + " of " + with_commas(job) + " bytes";
    EXPECT_TRUE(any_dump(r, [&](const Dump& d) {
      return d.cells(25, 5, 76) ==
                 "Device Error 25  Printer is Not Ready  Press any key to Retry or Escape " &&
             d.cells(24, 5, 4 + int(note.size())) == note;
    }));
    EXPECT_FALSE(any_dump(r, [](const Dump& d) {
      return d.cells(25, 25, 43) == " Printing Complete!" ||
             d.cells(13, 25, 44) == " Printing Complete! ";
    }));
    EXPECT_NE(slurp(data.dir / "PRINTER.LOG").find("error 25: print command of " +
                                                   port.substr(5) + ": " + note.substr(18)),
              std::string::npos)
        << slurp(data.dir / "PRINTER.LOG");
  }
}

}  // namespace
}  // namespace till::roster_flow
