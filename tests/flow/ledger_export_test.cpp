// The books for a ledger program: a day of every kind of sale rung up at the station
// (cash and taxed with labour, resale on account with freight, out of state with sublet
// labour, a credit memo), its journal exported with --ledger and read by hledger, whose
// account totals match JOURNAL.DAT read here on its own; the CSV journal's new columns;
// one JSON type per field over every export; a transaction that does not balance as
// stored said and balanced. And exports that fail to write say so.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "flow/posting_fixture.h"
#include "support/command_run.h"

namespace till::posting_flow {
namespace {

using ToolRun = till::testing::CommandRun;

constexpr const char* kNoHledger = "hledger is not installed (Debian: apt-get install hledger)";

// Checks that hledger reads the journal file at `path` with every check of --strict
// (the accounts and the currency declared, every transaction balanced); false where
// hledger is not installed (a failure where it must be).
bool hledger_reads(const std::string& path, const std::string& text) {
  if (till::testing::run_command("command -v hledger >/dev/null 2>&1").status != 0) {
    if (std::getenv("TILL_REQUIRE_HLEDGER")) ADD_FAILURE() << "hledger is not installed";
    return false;
  }
  const ToolRun check = till::testing::run_command("hledger -f " + path + " check --strict 2>&1");
  EXPECT_EQ(check.status, 0) << check.out << text;
  return true;
}

// "$-10.00" as cents.
int64_t cents_of(std::string amount) {
  std::erase(amount, '$');
  std::erase(amount, '"');
  return std::llround(std::stod(amount) * 100);
}

// The types of the values of each field in a JSON array of flat objects: 's' text,
// 'n' number; null is no type.
std::map<std::string, std::set<char>> json_types(const std::string& text) {
  std::map<std::string, std::set<char>> types;
  size_t i = 0;
  auto string_at = [&] {
    std::string out;
    for (++i; i < text.size() && text[i] != '"'; ++i) {
      if (text[i] == '\\') ++i;
      out += text[i];
    }
    ++i;
    return out;
  };
  while (i < text.size()) {
    if (text[i] != '"') {
      ++i;
      continue;
    }
    const std::string key = string_at();
    if (i >= text.size() || text[i] != ':') continue;
    ++i;
    if (text[i] == '"') {
      string_at();
      types[key].insert('s');
    } else if (text.compare(i, 4, "null") == 0) {
      types[key];
    } else {
      types[key].insert('n');
    }
  }
  return types;
}

class LedgerBooks : public ::testing::Test {
 protected:
  ToolRun tilldata(const std::string& args) {
    return till::testing::run_command(std::string(TILL_BIN_DIR) + "/tilldata --data " +
                                      data.dir.string() + " " + args);
  }
  std::string path(const std::string& name) { return (data.dir / name).string(); }

  // The day: four sales of every kind, with the journal on.
  void ring_up_a_day() {
    data.part("BOLT", 10);
    data.journal_on();
    // 1: cash, two bolts at 5.00 taxed and an hour of labour; tax 0.60.
    data.order({{"BOLT", 2, 5, 3, true}, {"LABOR", 1, 40, 0, false, true}}, 0.6f);
    ASSERT_EQ(data.sell(PostingData::sold(0, "CASH-SALE", true), "60{Enter}{Esc}").next_program,
              "TILLMAIN");
    // 2: on account in the company's state, untaxed (resale), with freight.
    data.order({{"BOLT", 1, 5, 3, false}, {"FREIGHT", 1, 7.5, 0, false, false, true}}, 0, 7.5);
    ASSERT_EQ(data.sell(PostingData::sold(kInState, "NET-30", false), "{Esc}").next_program,
              "TILLMAIN");
    // 3: on account out of state, with sublet labour.
    Line sublet{"SUBLET", 1, 20, 12, false};
    sublet.sublet = true;
    data.order({{"BOLT", 1, 5, 3, false}, sublet}, 0);
    ASSERT_EQ(data.sell(PostingData::sold(kOutState, "NET-30", false), "{Esc}").next_program,
              "TILLMAIN");
    // 4: a credit memo of invoice 1.
    data.state(station_flow::credit_memo_state("1"));
    ASSERT_EQ(data.run("tillmain", "1{Enter}Y{Enter}{Enter}{Esc}").next_program, "WICKET");
  }

  PostingData data;
};

TEST_F(LedgerBooks, ADayOfEverySaleReadsInHledgerWithTheJournalsTotals) {
  ring_up_a_day();
  // Names a ledger program reads as syntax: a colon, two blanks; one in code page 437.
  ASSERT_EQ(tilldata("gl account 1100 'CASH: DRAWER  ONE'").status, 0);
  ASSERT_EQ(tilldata("gl account 4000 'VERKÄUFE'").status, 0);
  EXPECT_EQ(data.rec<GlAccountRecord>("GL.DAT", 7).account_name().substr(0, 9),
            "VERK\x8E" "UFE ");

  const ToolRun ledger = tilldata("export journal --ledger " + path("day.journal") + " 2>&1");
  ASSERT_EQ(ledger.status, 0) << ledger.out;
  EXPECT_EQ(ledger.out, "exported 4 transactions of JOURNAL.DAT to " + path("day.journal") + "\n");
  const std::string text = slurp(data.dir / "day.journal");
  EXPECT_NE(text.find("account 1100 CASH- DRAWER ONE\n"), std::string::npos) << text;
  EXPECT_NE(text.find("account 4000 VERKÄUFE\n"), std::string::npos) << text;
  EXPECT_NE(text.find("commodity $\n    format $1000.00\n"), std::string::npos);
  EXPECT_NE(text.find("\n2024-01-15 (2) BAKER & SONS\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n2024-01-15 (1) CASH-CUSTOMER\n"), std::string::npos) << text;

  if (!hledger_reads(path("day.journal"), text)) GTEST_SKIP() << kNoHledger;

  // The account totals, against JOURNAL.DAT read here: debits less credits, to the cent.
  std::map<std::string, int64_t> stored;
  for (const JournalLine& j : journal(data, ""))
    stored[j.account] += std::llround(std::stod(j.debit) * 100) -
                         std::llround(std::stod(j.credit) * 100);
  ASSERT_GE(stored.size(), 9u);
  const ToolRun bal = till::testing::run_command(
      "hledger -f " + path("day.journal") + " balance --flat --no-total --empty -O csv 2>&1");
  ASSERT_EQ(bal.status, 0) << bal.out;
  std::map<std::string, int64_t> read;
  size_t at = bal.out.find('\n') + 1;  // after the header row
  while (at < bal.out.size()) {
    const size_t end = bal.out.find('\n', at);
    const std::string line = bal.out.substr(at, end - at);
    at = end == std::string::npos ? bal.out.size() : end + 1;
    if (line.empty()) continue;
    const size_t comma = line.find("\",\"");
    const std::string account = line.substr(1, comma - 1);
    read[account.substr(0, account.find(' '))] = cents_of(line.substr(comma + 2));
  }
  EXPECT_EQ(read, stored) << bal.out;

  // The CSV journal: account names, the invoice's customer, the transaction.
  const ToolRun csv = tilldata("export journal");
  ASSERT_EQ(csv.status, 0);
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
            "date,account,name,description,debit,credit,period,source,invoice_number,"
            "account_name,customer_number,transaction");
  EXPECT_NE(csv.out.find("\n2024-01-15,1100,BAKER & SONS,GROSS SALE,12.50,0.00,1,POS,2,"
                         "CASH: DRAWER  ONE,1004,2024-01-15/2\n"),
            std::string::npos)
      << csv.out;
  EXPECT_NE(csv.out.find(",1,POS,1,CASH: DRAWER  ONE,999,2024-01-15/1\n"), std::string::npos);

  // One JSON type per field, over every export: invoice_number is a number everywhere.
  std::map<std::string, std::set<char>> all;
  for (const char* what : {"daily", "invoices", "history", "aging", "journal"}) {
    const ToolRun json = tilldata(std::string("export ") + what + " --json");
    ASSERT_EQ(json.status, 0) << what;
    for (const auto& [key, types] : json_types(json.out)) all[key].insert(types.begin(), types.end());
  }
  for (const auto& [key, types] : all) EXPECT_LE(types.size(), 1u) << key;
  EXPECT_EQ(all["invoice_number"], std::set<char>{'n'});
  EXPECT_EQ(all["customer_number"], std::set<char>{'n'});
}

// The journal keeps 7 significant digits of an amount, and leaves out an entry whose
// account is not in GL.DAT: a transaction that does not balance as stored is said and
// balanced to an account of its own, and the file still reads.
TEST_F(LedgerBooks, ATransactionThatDoesNotBalanceAsStoredIsSaidAndBalanced) {
  auto journal_file = data.records("JOURNAL.DAT", 128);
  const struct {
    const char* account;
    const char* debit;
    const char* credit;
  } entries[] = {{"1100", " 1234567.9", " 0"}, {"4000", " 0", " 1234567"},
                 {"2300", " 0", " .94"}};
  int64_t n = 2;
  for (const auto& e : entries) {
    JournalRecord r;
    r.raw.fill(' ');
    r.set_account_number(e.account);
    r.set_name("BAKER & SONS");
    r.set_description("GROSS SALE");
    r.set_debit_text(e.debit);
    r.set_credit_text(e.credit);
    r.set_entry_date("01-15-24");
    r.set_period(1);
    r.set_source("POS");
    r.set_reference(" 7");
    journal_file->write(n++, r.bytes());
  }
  JournalHeader h;
  h.raw.fill(' ');
  store_next_record(h.bytes(), JournalHeader::F::next_record, n);
  journal_file->write(1, h.bytes());

  const ToolRun r = tilldata("export journal --ledger " + path("odd.journal") + " 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("tilldata: invoice 7 of 2024-01-15 does not balance in JOURNAL.DAT "
                       "(debits less credits $-0.04); the difference goes to the account "
                       "'Difference as stored'\n"),
            std::string::npos)
      << r.out;
  const std::string text = slurp(data.dir / "odd.journal");
  EXPECT_NE(text.find("    Difference as stored"), std::string::npos) << text;
  EXPECT_NE(text.find("$0.04\n"), std::string::npos) << text;
  if (!hledger_reads(path("odd.journal"), text)) GTEST_SKIP() << kNoHledger;
}

// A write that fails is exit status 1 with a line saying what was not written: a device
// that is full, a full or closed standard output, a file past its size limit (a full
// disk as a regular file meets it).
TEST_F(LedgerBooks, AnExportThatCannotBeWrittenFails) {
  ring_up_a_day();
  const struct {
    const char* command;
    const char* said;
  } cases[] = {
      {"export journal /dev/full", "JOURNAL.DAT could not be written to /dev/full: No space left"},
      {"export journal --ledger > /dev/full",
       "JOURNAL.DAT could not be written to standard output: No space left"},
      {"export invoices --json >&-", "could not be written to standard output: Bad file"},
      {"customers export /dev/full", "I-CUST.DAT could not be written to /dev/full"},
      {"show SALES.DAT > /dev/full", "could not write to standard output: No space left"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const ToolRun r = tilldata(std::string(c.command) + " 2>" + path("err.txt"));
    const std::string err = slurp(data.dir / "err.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    EXPECT_EQ(err.find("exported"), std::string::npos) << err;
  }
  const ToolRun full = till::testing::run_command(
      "ulimit -f 0; " + std::string(TILL_BIN_DIR) + "/tilldata --data " + data.dir.string() +
      " export history " + path("history.csv") + " 2>&1");
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.out.find("HISTORY.DAT could not be written to " + path("history.csv") +
                          ": File too large"),
            std::string::npos)
      << full.out;
}

}  // namespace
}  // namespace till::posting_flow
