// Print jobs of the station on a "|command" printer: each printout reaches the command as
// one whole job, the command's input closed and its end waited for before the flow goes
// on, with the same bytes a printer file gets.
#include <gtest/gtest.h>

#include "flow/posting_fixture.h"

namespace till::posting_flow {
namespace {

const std::vector<Line> kBoltsAndLabour = {{"BOLT", 2, 5, 3, true},
                                           {"LABOR", 1, 40, 0, false, true}};
const std::string kReset =
    "\x1b"
    "E";

// A queue stand-in: like a spooler it takes a job when its input ends, then appends it
// to jobs.bin and one line to jobs.log.
const std::map<std::string, std::string> kQueue = {
    {"TILL_LPT1", "|cat > job.$$ && cat job.$$ >> jobs.bin && rm job.$$ && echo job >> jobs.log"}};

class PrinterJobs : public ::testing::Test {
 protected:
  PrinterJobs() {
    for (PostingData* d : {&file_printer, &queue}) {
      d->part("BOLT", 10);
      d->order(kBoltsAndLabour, 0.6f);
      d->copies(2);
    }
  }
  RunResult sell_to_queue(const std::string& keys) {
    queue.state(PostingData::sold(0, "CASH-SALE", true));
    return queue.run("tillmain", keys, kQueue);
  }
  int jobs() {
    const std::string log = slurp(queue.dir / "jobs.log");
    return int(std::count(log.begin(), log.end(), '\n'));
  }

  PostingData file_printer, queue;
};

TEST_F(PrinterJobs, TheCopiesAreOneJobAndTheResetAJobAfterIt) {
  ASSERT_EQ(file_printer.sell(PostingData::sold(0, "CASH-SALE", true), "60{Enter}{Esc}")
                .next_program,
            "TILLMAIN");
  RunResult r = sell_to_queue("60{Enter}{Esc}");
  ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
  EXPECT_EQ(jobs(), 2) << "the invoice's two copies, then the reset";
  const std::string printed = slurp(queue.dir / "jobs.bin");
  EXPECT_EQ(printed, file_printer.printed());
  ASSERT_GE(printed.size(), 2u);
  EXPECT_EQ(printed.substr(printed.size() - 2), kReset) << "the reset comes last";
  EXPECT_NE(printed.find("(CUSTOMER COPY)"), std::string::npos);
}

TEST_F(PrinterJobs, AReprintIsAJobOfItsOwn) {
  RunResult r = sell_to_queue("60{Enter}r{Esc}");
  ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
  EXPECT_EQ(jobs(), 3);
}

TEST_F(PrinterJobs, TheInvoiceHasPrintedBeforeTheCashIsAskedFor) {
  // The first screen dump is written when the station first waits for a key, at the
  // cash prompt: a job that ends before it finds no dump yet.
  queue.state(PostingData::sold(0, "CASH-SALE", true));
  RunResult r = queue.run(
      "tillmain", "",
      {{"TILL_LPT1", "|cat >> jobs.bin && { test -e screen.txt || echo job >> jobs.log; }"}});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(r.screen.shows(14, 19, "Recv'd from Customer> ")) << r.screen.row(14);
  EXPECT_EQ(jobs(), 1);
  ASSERT_EQ(file_printer.sell(PostingData::sold(0, "CASH-SALE", true), "60{Enter}{Esc}")
                .next_program,
            "TILLMAIN");
  const std::string whole = file_printer.printed();
  EXPECT_EQ(slurp(queue.dir / "jobs.bin"), whole.substr(0, whole.size() - 2));
}

}  // namespace
}  // namespace till::posting_flow
