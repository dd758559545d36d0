// A sale is all or nothing whatever stops the station. Station 1 makes a sale (cash with
// a serial number and a hold file, on account, by card with a deposit, a credit memo) and
// is stopped at every change it makes to a file: killed, a power cut that loses what was
// not flushed, a power cut that loses some of it by chance, or the disk full from that
// write on. Then station 2 starts and posts a cash sale of its own, and then station 1 is
// started again with the shared state it was left with. After each run the data files
// must be exactly those of the same runs without a fault with station 1's sale either
// wholly there or wholly absent (station 1's second start posting it then, and never
// twice), and the books read back from every file must agree with themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <algorithm>
#include <regex>

#include "records/void_log.h"

#include "flow/posting_fixture.h"

namespace till::posting_flow {
namespace {

using Files = std::map<std::string, std::string>;
using station_flow::spit;

// The data files of a directory: the suite's files and the hold files, not the printer's
// output, the shared-state files or the stations' redo files. A file the station created
// empty holds nothing. The order counter of the program data file (the next and the
// highest order number) is left out: a station moves it when it starts, outside any
// sale, so a station started once more than in another run leaves it further on.
Files data_files(const fs::path& dir) {
  Files files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if ((name.ends_with(".DAT") || name.ends_with(".HLD")) && name != "STATIONS.DAT" &&
        entry.file_size() > 0)
      files[name] = slurp(entry.path());
  }
  auto it = files.find("#PGM.DAT");
  if (it != files.end() && it->second.size() >= 16 * 128)
    it->second.replace(15 * 128 + 11, 9, 9, '\0');
  return files;
}

// The names of the files that differ between two sets.
std::string differing(const Files& a, const Files& b) {
  std::string names;
  std::set<std::string> all;
  for (const auto& [n, bytes] : a) all.insert(n);
  for (const auto& [n, bytes] : b) all.insert(n);
  for (const std::string& n : all) {
    auto i = a.find(n), j = b.find(n);
    if (i == a.end() || j == b.end() || i->second != j->second) names += " " + n;
  }
  return names.empty() ? " (none)" : names;
}

// A copy of a data set to run the stations on (every file of the fixture is replaced by
// the one copied).
class Copy : public PostingData {
 public:
  explicit Copy(const fs::path& from) {
    for (const auto& entry : fs::directory_iterator(from))
      fs::copy(entry.path(), dir / entry.path().filename(), fs::copy_options::overwrite_existing);
  }
};

// One kind of sale at station 1.
struct Scenario {
  std::string name;
  // Station 1's shared state and keys; false for a sale that is not a hand-over (a
  // credit memo), which is not started again.
  SharedState state;
  std::string keys;
  bool handed_over = true;
  // Puts the order (and what the sale needs) into the data set.
  std::function<void(PostingData&)> prepare;
};

// Station 2's cash sale: one bolt at 7.00, paid with 10.
void prepare_station_2(PostingData& d) {
  d.order({{"BOLT", 1, 7, 3}}, 0, 0, "", "2");
}
SharedState station_2_state() {
  SharedState s = PostingData::sold(0, "CASH-SALE", true);
  s.station_id = "2";
  s.order_number = 502;  // taken when station 2 started for the order
  return s;
}
const char* kStation2Keys = "10{Enter}{Esc}";

// The invoice numbers the void log holds (none without one).
std::set<int> void_numbers(PostingData& d) {
  std::set<int> numbers;
  if (fs::exists(d.dir / "VOIDS.LOG"))
    for (const VoidEntry& v : parse_void_log(slurp(d.dir / "VOIDS.LOG")))
      numbers.insert(v.invoice_number);
  return numbers;
}

// The books as the files hold them, read back and checked against each other.
struct Books {
  std::map<int, float> report;   // invoice number -> total, from INVOIRPT.DAT
  std::map<int, int> customer;   // invoice number -> customer number, from INVOIRPT.DAT
  std::map<int, float> summary;  // the same from the history summaries
  int doubled = 0;               // invoice numbers found twice in either
  std::vector<std::string> faults;

  void fault(const std::string& what) { faults.push_back(what); }
};

Books read_books(PostingData& d) {
  Books b;
  const int64_t report_next =
      read_next_record(d.rec<InvoiceReportHeader>("INVOIRPT.DAT", 1).raw,
                       InvoiceReportHeader::F::next_record);
  for (int64_t n = 2; n < report_next; ++n) {
    const InvoiceReportRecord r = d.rec<InvoiceReportRecord>("INVOIRPT.DAT", n);
    if (!b.report.emplace(r.invoice_number(), r.invoice_total()).second) ++b.doubled;
    b.customer[r.invoice_number()] = r.customer_number();
  }
  const int64_t history_next = read_next_record(d.rec<HistoryHeader>("HISTORY.DAT", 1).raw,
                                                HistoryHeader::F::next_record);
  std::set<int> lines_of;
  for (int64_t n = 2; n < history_next; ++n) {
    const HistoryRecord h = d.rec<HistoryRecord>("HISTORY.DAT", n);
    if (h.is_summary()) {
      if (!lines_of.count(h.invoice_number()))
        b.fault("invoice " + std::to_string(h.invoice_number()) + " has no history lines");
      if (!b.summary.emplace(h.invoice_number(), h.invoice_total()).second) ++b.doubled;
    } else {
      lines_of.insert(h.invoice_number());
    }
  }
  if (b.report != b.summary) b.fault("the invoice report and the history summaries differ");

  // The day's totals hold every invoice; the counter is past every number used, posted
  // or void.
  const SalesHeader head = d.rec<SalesHeader>("SALES.DAT", 1);
  int last = b.report.empty() ? 0 : b.report.rbegin()->first;
  for (const int v : void_numbers(d)) last = std::max(last, v);
  if (head.next_invoice_number() <= last)
    b.fault("the invoice counter is " + std::to_string(head.next_invoice_number()) +
            " after invoice " + std::to_string(last));
  double sum = 0;
  for (const auto& [number, total] : b.report) sum += total;
  if (!b.report.empty()) {
    const DailySalesRecord day =
        d.rec<DailySalesRecord>("SALES.DAT", std::llround(head.current_day_record()));
    if (day.invoice_count() != int(b.report.size())) b.fault("the day counts other invoices");
    if (std::fabs(day.cash_sales() + day.charge_sales() - sum) > 0.005)
      b.fault("the day's cash and charge sales are not the invoices' total");
  }

  // Stock: what is on the shelf and what was sold make the 100 bolts and nuts there were.
  for (const char* part : {"BOLT", "NUT"}) {
    const InventoryRecord inv = d.part_record(part);
    if (std::fabs(inv.stock_count_a() + inv.units_sold_total() - 100) > 0.001 ||
        inv.stock_count_a() != inv.stock_count_b())
      b.fault(std::string("the stock of ") + part + " does not add up");
  }

  // Receivables: the open aging records make the receivables total and the customer's
  // balance (-200 before any sale).
  const AgingHeader aging = d.rec<AgingHeader>("I-AGING.DAT", 1);
  double open = 0;
  for (int64_t n = 2; n < read_next_record(aging.raw, AgingHeader::F::next_record); ++n) {
    const AgingRecord a = d.rec<AgingRecord>("I-AGING.DAT", n);
    if (!b.report.count(a.invoice_number())) b.fault("an aging record of no invoice");
    if (rtrim(a.paid_date()).empty()) open += a.amount();
  }
  if (std::fabs(aging.receivables_total() - open) > 0.005) b.fault("the receivables total is off");
  if (std::fabs(d.customer_at(kInState).account_balance - (-200 - open)) > 0.005)
    b.fault("the customer's balance is off");

  // The journal: every invoice's entries balance, and only invoices have entries.
  std::map<int, double> balance;
  const int64_t journal_next = read_next_record(d.rec<JournalHeader>("JOURNAL.DAT", 1).raw,
                                                JournalHeader::F::next_record);
  for (int64_t n = 2; n < journal_next; ++n) {
    const JournalRecord j = d.rec<JournalRecord>("JOURNAL.DAT", n);
    balance[std::atoi(j.reference().c_str())] +=
        std::atof(j.debit_text().c_str()) - std::atof(j.credit_text().c_str());
  }
  for (const auto& [number, amount] : balance) {
    if (!b.report.count(number)) b.fault("journal entries of no invoice");
    if (std::fabs(amount) > 0.005) b.fault("the journal of invoice " + std::to_string(number) + " does not balance");
  }
  if (balance.size() != b.report.size()) b.fault("an invoice without journal entries");

  // Serial numbers and card deposits belong to invoices on file.
  if (fs::exists(d.dir / "SERIAL.DAT") && fs::file_size(d.dir / "SERIAL.DAT") > 0) {
    const int64_t next = read_next_record(d.rec<SerialHeader>("SERIAL.DAT", 1).raw,
                                          SerialHeader::F::next_record);
    for (int64_t n = 2; n < next; ++n)
      if (!b.report.count(d.rec<SerialRecord>("SERIAL.DAT", n).invoice_number()))
        b.fault("a serial record of no invoice");
  }
  if (fs::exists(d.dir / "DEPOSIT.DAT") && fs::file_size(d.dir / "DEPOSIT.DAT") > 0) {
    const int64_t next = read_next_record(d.rec<DepositHeader>("DEPOSIT.DAT", 1).raw,
                                          DepositHeader::F::next_record);
    std::multiset<float> totals;
    for (const auto& [number, total] : b.report) totals.insert(total);
    for (int64_t n = 2; n < next; ++n)
      if (!totals.count(d.rec<DepositRecord>("DEPOSIT.DAT", n).amount()))
        b.fault("a deposit of no invoice");
  }
  return b;
}

// Every invoice on paper (each copy in LPT1.PRN, whole or cut short by a stop) against the
// books: the posted sale of that number, with the same total and customer, or a number
// logged void. Returns the invoices that are neither; `printed` counts those on paper.
int paper_mismatches(PostingData& d, const Books& books, int* printed = nullptr) {
  if (!fs::exists(d.dir / "LPT1.PRN")) return 0;
  const std::string paper = slurp(d.dir / "LPT1.PRN");
  const std::set<int> voids = void_numbers(d);
  int mismatches = 0;
  // A copy begins with the printer set-up; the invoice number stands after pitch 7 on the
  // heading line, the customer number 13 blanks before the order number on the order
  // line, and the total after "TOTAL  ".
  static const std::regex number_re(R"(\x1b\(s7H[^\r]*? ([0-9]+) \r\n)");
  static const std::regex customer_re(R"( ([0-9]+) {13}[0-9]+ )");
  static const std::regex total_re(R"(TOTAL  +([-0-9,.]+)\r\n)");
  // Each page from its heading to the next heading: a printout cut short ends where the
  // next one begins.
  std::vector<std::pair<size_t, int>> headings;
  for (auto it = std::sregex_iterator(paper.begin(), paper.end(), number_re);
       it != std::sregex_iterator(); ++it)
    headings.emplace_back(size_t(it->position()), std::stoi((*it)[1]));
  for (size_t h = 0; h < headings.size(); ++h) {
    const size_t from = headings[h].first;
    const size_t to = h + 1 < headings.size() ? headings[h + 1].first : paper.size();
    const std::string copy = paper.substr(from, to - from);
    const int number = headings[h].second;
    if (printed) ++*printed;
    if (voids.count(number)) continue;
    const auto posted = books.report.find(number);
    if (posted == books.report.end()) {
      ++mismatches;
      ADD_FAILURE() << "invoice " << number << " is on paper, not in the books and not void";
      continue;
    }
    std::smatch c, t;
    if (std::regex_search(copy, c, customer_re) && std::stoi(c[1]) != books.customer.at(number)) {
      ++mismatches;
      ADD_FAILURE() << "invoice " << number << " is another customer's on paper";
    }
    if (std::regex_search(copy, t, total_re)) {
      std::string amount = t[1];
      amount.erase(std::remove(amount.begin(), amount.end(), ','), amount.end());
      if (std::fabs(std::stod(amount) - posted->second) > 0.005) {
        ++mismatches;
        ADD_FAILURE() << "invoice " << number << " totals " << amount << " on paper, "
                      << posted->second << " in the books";
      }
    }
  }
  return mismatches;
}

// A run of a station on a data set: its own shared-state file, its own key script.
RunResult run_station(PostingData& d, const std::string& program, const std::string& station,
                      const std::string& keys, const std::map<std::string, std::string>& env = {}) {
  std::map<std::string, std::string> all = env;
  all["TILL_STATE"] = (d.dir / ("STATE" + station + ".TXT")).string();
  all.try_emplace("TILL_SCREEN", "");
  return d.run(program, keys, all);
}

void hand_over(PostingData& d, const std::string& station, const SharedState& s) {
  spit(d.dir / ("STATE" + station + ".TXT"), encode_shared_state(s));
}

struct Tally {
  int points = 0, there = 0, absent = 0, inconsistent = 0, doubled = 0, paper = 0;
  int resumed = 0;  // there, and the restarted station went on with it
};

class PostingCrash : public ::testing::TestWithParam<std::string> {
 protected:
  // The data set every run starts from, with station 1's sale prepared.
  void make_initial(const Scenario& sc) {
    initial.part("BOLT", 100, 3);
    initial.part("NUT", 100, 1);
    initial.journal_on();
    initial.card_sales_on();
    prepare_station_2(initial);
    sc.prepare(initial);
  }

  // The files after station 1 (as `program` with `env`) and then station 2, and station
  // 1 again when its sale is a hand-over.
  struct Outcome {
    Files after_both;
    Files after_restart;
    Books books;
    int paper = 0;             // invoices on paper that are neither posted so nor void
    bool left_sold = false;    // station 1's state still said SOLD when it was stopped
    bool total_shown = false;  // its restart showed an invoice total
    std::string restart_screen;
  };
  Outcome run_pair(const Scenario& sc, const std::string& program,
                   const std::map<std::string, std::string>& env) {
    Copy d(initial.dir);
    hand_over(d, "1", sc.state);
    hand_over(d, "2", station_2_state());
    run_station(d, program, "1", sc.keys, env);
    const RunResult two = run_station(d, "tillmain", "2", kStation2Keys);
    EXPECT_EQ(two.next_program, "TILLMAIN") << sc.name << " station 2 " << two.status << two.err;
    Outcome o;
    o.after_both = data_files(d.dir);
    o.books = read_books(d);
    o.paper = paper_mismatches(d, o.books);
    if (sc.handed_over) {
      o.left_sold = decode_shared_state(slurp(d.dir / "STATE1.TXT")).caller_id == "SOLD";
      const RunResult again =
          run_station(d, "tillmain", "1", sc.keys, {{"TILL_SCREEN", (d.dir / "screen.txt").string()}});
      o.total_shown = any_dump(
          again, [](const Dump& s) { return s.rows.size() > 13 && s.shows(13, 26, "Invoice Total>"); });
      o.after_restart = data_files(d.dir);
      for (const std::string& row : again.screen.rows) o.restart_screen += row + "\n";
      o.restart_screen += again.err;
    }
    return o;
  }

  // Station 2 alone, then station 1: the outcome when station 1's sale was absent.
  Files station_2_then_1(const Scenario& sc) {
    Copy d(initial.dir);
    hand_over(d, "2", station_2_state());
    run_station(d, "tillmain", "2", kStation2Keys);
    Files only_2 = data_files(d.dir);
    absent_before_restart = only_2;
    if (sc.handed_over) {
      hand_over(d, "1", sc.state);
      run_station(d, "tillmain", "1", sc.keys);
    }
    return data_files(d.dir);
  }

  // One faulty run of station 1, classified.
  void try_fault(const Scenario& sc, const std::string& fault, Tally& t) {
    const Outcome o = run_pair(sc, "faulty_tillmain", {{"TILL_FAULT", fault}});
    ++t.points;
    t.doubled += o.books.doubled;
    t.paper += o.paper;
    for (const std::string& f : o.books.faults) ADD_FAILURE() << sc.name << " " << fault << ": " << f;
    if (o.after_both == reference.after_both) {
      ++t.there;
      if (sc.handed_over) {
        EXPECT_TRUE(o.after_restart == reference.after_restart)
            << sc.name << " " << fault << ": the sale on file was posted again:"
            << differing(o.after_restart, reference.after_restart);
        // Stopped with the hand-over still in its state, it takes up the sale where it
        // stopped: the total (and the cash), then the reprint question.
        if (o.left_sold) {
          ++t.resumed;
          EXPECT_TRUE(o.total_shown) << sc.name << " " << fault << "\n" << o.restart_screen;
        }
      }
    } else if (o.after_both == absent_before_restart) {
      ++t.absent;
      if (sc.handed_over) {
        EXPECT_TRUE(o.after_restart == absent_after_restart)
            << sc.name << " " << fault << ": the restarted station did not post its sale once:"
            << differing(o.after_restart, absent_after_restart);
      }
    } else {
      ++t.inconsistent;
      ADD_FAILURE() << sc.name << " " << fault << ": neither there (differing:"
                    << differing(o.after_both, reference.after_both) << ") nor absent (differing:"
                    << differing(o.after_both, absent_before_restart) << ")";
    }
  }

  PostingData initial;
  Outcome reference;            // station 1's sale, then station 2's (no fault)
  Files absent_before_restart;  // station 2's alone
  Files absent_after_restart;   // station 2's, then station 1's
};

Scenario scenario(const std::string& name) {
  Scenario sc;
  sc.name = name;
  // A sold order comes with the order number its station took when it started for it,
  // so a start again with the same hand-over invoices it with the same number.
  const float order_number = 501;
  if (name == "cash") {
    sc.state = PostingData::sold(0, "CASH-SALE", true);
    sc.state.order_number = order_number;
    sc.state.hold_file_name = "ORD7";
    sc.keys = "60{Enter}{Esc}";
    sc.prepare = [](PostingData& d) {
      d.order({{"BOLT", 2, 5, 3, true, false, false, "SN-77"}, {"LABOR", 1, 40, 0, false, true}},
              0.6f);
      spit(d.dir / "ORD7.HLD", "held order");
    };
  } else if (name == "account") {
    sc.state = PostingData::sold(kInState, "NET-30", false);
    sc.state.order_number = order_number;
    sc.keys = "{Esc}";
    sc.prepare = [](PostingData& d) {
      d.order({{"BOLT", 3, 5, 3, true}, {"NUT", 4, 2, 1, true}}, 0.9f);
    };
  } else if (name == "card") {
    sc.state = PostingData::sold(kOutState, "VISA-CARD", true);
    sc.state.order_number = order_number;
    sc.state.card_type = "VISA-CARD";
    sc.state.card_number = "4111111111111111";
    sc.state.card_expiry = "0527";
    sc.keys = "{Esc}";
    sc.prepare = [](PostingData& d) { d.order({{"NUT", 5, 2, 1, false}}, 0); };
  } else {  // a credit memo of invoice 1, an account sale posted before
    sc.state.station_id = "1";
    sc.state.caller_id = "TURNPIKE";
    sc.state.return_program = "WICKET";
    sc.keys = "1{Enter}YC{Enter}{Esc}";
    sc.handed_over = false;
    sc.prepare = [](PostingData& d) {
      d.order({{"BOLT", 3, 5, 3, true}}, 0.3f);
      hand_over(d, "1", PostingData::sold(kInState, "NET-30", false));
      const RunResult r = run_station(d, "tillmain", "1", "{Esc}");
      ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
    };
  }
  return sc;
}

TEST_P(PostingCrash, EverySaleWhollyThereOrWhollyAbsent) {
  const Scenario sc = scenario(GetParam());
  make_initial(sc);
  reference = run_pair(sc, "tillmain", {});
  absent_after_restart = station_2_then_1(sc);
  for (const std::string& f : reference.books.faults) ADD_FAILURE() << sc.name << ": " << f;
  ASSERT_FALSE(reference.after_both == absent_before_restart) << "station 1's sale wrote nothing";
  if (sc.handed_over) {
    // A start after a finished sale posts nothing (it takes an order number, which moves
    // only the counter these files leave out).
    ASSERT_EQ(differing(reference.after_restart, reference.after_both), " (none)");
    ASSERT_FALSE(absent_after_restart == absent_before_restart);
  }

  // How many changes and record writes station 1's sale makes.
  long long changes = 0, writes = 0;
  {
    const fs::path count = fs::temp_directory_path() / ("crash-count-" + std::to_string(::getpid()) + "-" + sc.name);
    run_pair(sc, "faulty_tillmain", {{"TILL_FAULT", "count:" + count.string()}});
    const station_flow::FaultCounts counted = station_flow::read_fault_counts(count);
    changes = counted.changes;
    writes = counted.writes;
    fs::remove(count);
  }
  ASSERT_GT(changes, 5);

  Tally kill, cut, chance, full;
  long long first_there = 0;
  for (long long n = 1; n <= changes; ++n) {
    const int there_before = kill.there;
    try_fault(sc, "kill:" + std::to_string(n), kill);
    if (!first_there && kill.there > there_before) first_there = n;
    try_fault(sc, "cut:" + std::to_string(n), cut);
    try_fault(sc, "cut:" + std::to_string(n) + ":" + std::to_string(n * 7919), chance);
  }
  for (long long n = 1; n <= writes; ++n) try_fault(sc, "full:" + std::to_string(n), full);

  // The next station stopped too, while it completes station 1's pending sale and then
  // makes its own: station 1 killed once its plan is on disk, station 2 at each of its
  // changes, then station 2 started again. Both sales end on file, once each.
  if (sc.handed_over) {
    const std::string pending = "kill:" + std::to_string(first_there);
    long long replay_changes = 0;
    {
      Copy d(initial.dir);
      hand_over(d, "1", sc.state);
      hand_over(d, "2", station_2_state());
      run_station(d, "faulty_tillmain", "1", sc.keys, {{"TILL_FAULT", pending}});
      const fs::path count = d.dir / "count.txt";
      run_station(d, "faulty_tillmain", "2", kStation2Keys,
                  {{"TILL_FAULT", "count:" + count.string()}});
      replay_changes = station_flow::read_fault_counts(count).changes;
    }
    ASSERT_GT(replay_changes, 10);
    for (long long k = 1; k <= replay_changes; ++k) {
      Copy d(initial.dir);
      hand_over(d, "1", sc.state);
      hand_over(d, "2", station_2_state());
      run_station(d, "faulty_tillmain", "1", sc.keys, {{"TILL_FAULT", pending}});
      run_station(d, "faulty_tillmain", "2", kStation2Keys,
                  {{"TILL_FAULT", "kill:" + std::to_string(k)}});
      run_station(d, "tillmain", "2", kStation2Keys);
      EXPECT_EQ(differing(data_files(d.dir), reference.after_both), " (none)")
          << sc.name << " station 2 kill:" << k;
      EXPECT_TRUE(read_books(d).faults.empty()) << sc.name << " station 2 kill:" << k;
    }
    std::cout << "[ figures  ] " << sc.name << ", station 2 killed while it completes station 1's "
              << "sale and makes its own: " << replay_changes << " write points tried\n";
  }

  // Killed by its own print command after the command has read part of the job: the
  // printout is cut short at every point, and the sale, its number taken, is completed.
  Tally reading;
  for (const int bytes : {1, 600, 3000, 9000}) {
    Copy d(initial.dir);
    hand_over(d, "1", sc.state);
    hand_over(d, "2", station_2_state());
    run_station(d, "tillmain", "1", sc.keys,
                {{"TILL_LPT1", "|head -c " + std::to_string(bytes) + " >> LPT1.PRN; kill -9 $PPID"}});
    run_station(d, "tillmain", "2", kStation2Keys);
    if (sc.handed_over) run_station(d, "tillmain", "1", sc.keys);
    const Books books = read_books(d);
    ++reading.points;
    int printed = 0;
    reading.paper += paper_mismatches(d, books, &printed);
    EXPECT_GT(printed, 0) << sc.name << " reading " << bytes << ": no invoice found on paper";
    reading.doubled += books.doubled;
    for (const std::string& f : books.faults) ADD_FAILURE() << sc.name << " reading " << bytes << ": " << f;
    const Files& expected = sc.handed_over ? reference.after_restart : reference.after_both;
    const bool there = data_files(d.dir) == expected;
    if (there) ++reading.there; else ++reading.inconsistent;
    EXPECT_TRUE(there) << sc.name << " killed after its print command read " << bytes
                       << " bytes:" << differing(data_files(d.dir), expected);
  }

  for (const auto& [how, t] : {std::pair<const char*, Tally&>{"killed", kill},
                               {"killed while its print command reads", reading},
                               {"power cut", cut},
                               {"power cut, by chance", chance},
                               {"disk full", full}}) {
    std::cout << "[ figures  ] " << sc.name << ", " << how << ": " << t.points
              << " write points tried, " << t.there << " wholly there, " << t.absent
              << " wholly absent, " << t.inconsistent << " inconsistent, " << t.doubled
              << " invoice numbers doubled, " << t.paper << " paper against books mismatches ("
              << t.resumed << " taken up again by the station)\n";
    EXPECT_EQ(t.paper, 0) << how;
    EXPECT_EQ(t.inconsistent, 0) << how;
    EXPECT_EQ(t.doubled, 0) << how;
    EXPECT_EQ(t.there + t.absent, t.points) << how;
  }
  // Both ends are reached: early stops leave the sale out, late ones find it on file.
  EXPECT_GT(kill.absent, 0);
  EXPECT_GT(kill.there, 0);
}

INSTANTIATE_TEST_SUITE_P(Sales, PostingCrash,
                         ::testing::Values("cash", "account", "card", "credit_memo"));

// A 16-bit counter that is full refuses the sale; station 2 posts its own as ever.
TEST(PostingCrashFullFile, AFullCounterLeavesTheSaleOutAndTheNextStationPosts) {
  PostingData d;
  d.part("BOLT", 100, 3);
  d.part("NUT", 100, 1);
  prepare_station_2(d);
  d.order({{"BOLT", 3, 5, 3, true}}, 0.3f);
  std::vector<uint8_t> header(128, ' ');
  put_int16(header, 0, 32767);
  d.records("I-AGING.DAT", 128)->write(1, header);
  d.records("I-AGING.DAT", 128)->write(32766, std::vector<uint8_t>(128, ' '));
  Copy only_2(d.dir);
  hand_over(only_2, "2", station_2_state());
  run_station(only_2, "tillmain", "2", kStation2Keys);

  hand_over(d, "1", PostingData::sold(kInState, "NET-30", false));
  hand_over(d, "2", station_2_state());
  const RunResult one = run_station(d, "tillmain", "1", "{Esc}");
  EXPECT_EQ(one.next_program, "MAINHUB") << one.err;
  run_station(d, "tillmain", "2", kStation2Keys);
  EXPECT_TRUE(data_files(d.dir) == data_files(only_2.dir))
      << differing(data_files(d.dir), data_files(only_2.dir));
  EXPECT_EQ(read_books(d).report.size(), 1u);
}

}  // namespace
}  // namespace till::posting_flow
