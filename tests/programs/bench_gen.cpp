// The data set of the shop-scale benchmarks (bench/run), written over a data set that
// `tilldata init` made: a full customer file with both index files, years of sales
// history, a large inventory placed by the part hash, the station orders the posting
// cases invoice, and a posting table with its accounts. Every record goes through the
// project's own layouts, so the benchmarks read exactly what the programs would.
//
//   bench_gen shop DIR [--customers N] [--history N] [--parts N] [--slots N] [--lines N]
//     writes the data set and prints, one name='value' line each, the facts the runner
//     needs (the invoice to credit, the probe reads of the order's parts, ...).
//   bench_gen check-invoices DIR FIRST_HISTORY_RECORD COUNT
//     checks that the invoice report file and the history summaries from
//     FIRST_HISTORY_RECORD on hold every invoice number from 1 to COUNT exactly once.
//
// Everything is drawn from one fixed seed: two runs write the same bytes.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "basic/fields.h"
#include "foundation/config.h"
#include "foundation/customer.h"
#include "platform/record_file.h"
#include "records/accounting.h"
#include "records/inventory.h"
#include "records/sales.h"
#include "records/station_files.h"

using namespace till;

namespace {

// The defaults describe the full-scale data set; run_shop overrides them from the command line and
// checks the limits that tie them together before it writes a file.
struct Options {
  std::string dir;
  int customers = 32765;  // records 2 to 32766: next_record 32767, the most a 2-byte field holds
  int64_t history_records = 1000000;  // the whole file, record 1 included
  int parts = 30000;
  int slots = 49999;  // the inventory table size N: slots 1 to N - 1
  int order_lines = 179;
};

// The stations of the posting cases: station 1 invoices the long order; the stations of
// the concurrent case each invoice one line at a time.
constexpr std::string_view kLongOrderStation = "1";
// The concurrent case uses consecutive station numbers, 11 to 14, so run_shop derives each order
// file from the first number and a counter.
constexpr int kFirstOneLineStation = 11;
constexpr int kOneLineStations = 4;

// The invoice the credit look-up looks for: the oldest of the history, with a number no
// later invoice uses again (the later ones cycle through the numbers below it), so that
// the backward scan has to read back over the whole file to find it.
constexpr int kCreditedInvoiceNumber = 30000;

// Written as salesperson on history summaries and on order lines, and printed at the end so that
// the runner works under the same operator.
constexpr std::string_view kOperator = "BEN";
// Shared by the history and the station orders, so both carry tax worked out in the same way.
constexpr float kTaxRate = 0.0725f;

// A small fixed-seed generator: the same data set on every machine.
class Random {
 public:
  // The seed must not be zero: shifts and exclusive-ors of zero give zero again, and next would
  // return nothing else.
  explicit Random(uint64_t seed) : s_(seed) {}
  // A xorshift step: the state is mixed with three shifted copies of itself, and the new state is
  // also the result. Each draw depends on the ones before it, so an added, removed or reordered
  // draw changes all the data generated after it.
  uint64_t next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 7;
    s_ ^= s_ << 17;
    return s_;
  }
  // Gives 0 to n - 1. n must be positive, because zero would divide by zero.
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  // Both ends are included: between(10, 12) is 10 plus below(3), so 10, 11 or 12.
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  // The array size is deduced from the argument, so a word list can grow or shrink without a count
  // to keep in step. Its length does change which word a given draw picks.
  template <class T, size_t N>
  const T& pick(const T (&list)[N]) {
    return list[below(static_cast<int>(N))];
  }

 private:
  uint64_t s_;
};

// Rounds to whole cents by adding a half and cutting off the fraction: 1.236 becomes 123.6, then
// 124.1, then 1.24. This rounds correctly only from zero upwards, since -1.236 would give -1.23; a
// caller that wants a negative amount negates the result instead.
float cents(float x) { return static_cast<float>(static_cast<int64_t>(x * 100.0f + 0.5f)) / 100.0f; }

// Pads with zeros on the left but never shortens: digits(7, 3) is "007", while digits(1234567, 3)
// keeps all seven digits. The width is therefore a minimum, and a caller that needs a fixed width
// must bound the value.
std::string digits(int64_t value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

// The calendar date of a day counted from 1 January 2000 (day 0).
struct Date {
  int year, month, day;
};
// Works in whole 400-year cycles, then years, then months, all counted from March. Day 0 gives z =
// 730425, era 4, doe 146037, yoe 399, doy 306 and mp 10, which is January 1 of 1600 + 399 + 1 =
// 2000. The divisions truncate, so z must not be negative; days somewhat before day 0 still work.
Date date_of_day(int64_t n) {
  // Counting years from 1 March puts the leap day at the end of a year.
  const int64_t z = n + 10957 + 719468;  // 2000-01-01 is day 10957 after 1970
  // The Gregorian calendar repeats every 146097 days, which is 400 years, so the rest of the work
  // only needs the day within one cycle.
  const int64_t era = z / 146097;
  const int64_t doe = z - era * 146097;
  // The three corrections take out the leap days passed so far (one in 4 years, none in 100, one
  // in 400), so that a division by 365 gives the year of the cycle.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months from March on follow a pattern of 153 days per five months, which this formula inverts;
  // mp is 0 for March and 11 for February.
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close the year that began in March, so they belong to the next calendar
  // year.
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  return {y, m, d};
}
// The form in which history sale dates are written and which day_of_date reads back. The century
// is dropped, so 2005 becomes "05".
std::string mm_dd_yy(const Date& d) {
  return digits(d.month, 2) + "-" + digits(d.day, 2) + "-" + digits(d.year % 100, 2);
}

// FileSystem::write_file is given its content as a string, so byte buffers are copied into one
// first.
std::string as_bytes_string(ConstBytes b) { return std::string(b.begin(), b.end()); }

// ---------------------------------------------------------------------------------
// Customers and their index files.

const char* const kNameWords[] = {
    "ACME",    "ALLIED",  "APEX",    "ATLAS",   "BAYSIDE", "BEACON",  "BLUE",    "CANYON",
    "CAPITAL", "CEDAR",   "CENTRAL", "COASTAL", "CROWN",   "DELTA",   "EAGLE",   "EASTSIDE",
    "ELM",     "EMPIRE",  "FALCON",  "FRONTIER", "GOLDEN", "GRANITE", "HARBOR",  "HIGHLAND",
    "HILLTOP", "IRON",    "JUNCTION", "KEYSTONE", "LAKESIDE", "LIBERTY", "MAPLE", "MERIDIAN",
    "METRO",   "MIDWEST", "MOUNTAIN", "NORTHERN", "OAK",    "ORCHARD", "PACIFIC", "PINE",
    "PIONEER", "PRAIRIE", "QUALITY", "RANGER",  "RED",     "RIVER",   "ROCKY",   "SIERRA",
    "SILVER",  "SOUTHERN", "SUMMIT", "SUNRISE", "TRIANGLE", "TRI-STATE", "UNITED", "VALLEY",
    "VICTORY", "WESTERN", "WILLOW",  "ZENITH"};
// With 60 first words, 16 trades and 6 endings there are 5760 possible company names. The full set
// of 32765 customers must therefore repeat names, and the name index gets many equal keys.
const char* const kTradeWords[] = {"AUTO",   "BUILDERS", "CONSTRUCTION", "ELECTRIC", "FARMS",
                                    "FLEET",  "GARAGE",   "HARDWARE",     "MACHINE",  "MARINE",
                                    "MOTORS", "PLUMBING", "REPAIR",       "SUPPLY",   "TOOL",
                                    "TRUCKING"};
const char* const kCompanyEnds[] = {"INC", "CO", "LLC", "CORP", "& SONS", "LTD"};
const char* const kFirstNames[] = {"ANN",   "BOB",  "CARL", "DANA", "ED",   "FRAN", "GUS",
                                    "HELEN", "IVAN", "JOAN", "KURT", "LIZ",  "MIKE", "NORA",
                                    "OTTO",  "PAM",  "RAY",  "SUE",  "TOM",  "VERA"};
const char* const kLastNames[] = {"ADAMS",  "BAKER",  "CLARK", "DAVIS",  "EVANS", "FOSTER",
                                   "GREEN",  "HARRIS", "JONES", "KELLER", "LEWIS", "MILLER",
                                   "NELSON", "OWENS",  "PARKER", "REED",  "SMITH", "TAYLOR",
                                   "WALKER", "YOUNG"};
const char* const kStreets[] = {"MAIN ST", "OAK AVE", "FIRST ST", "ELM ST", "PARK RD",
                                 "MILL RD", "HWY 12",  "LAKE DR",  "RIDGE RD", "BROADWAY"};
const char* const kCities[] = {"SPRINGFIELD", "RIVERTON", "FAIRVIEW", "GREENVILLE", "MADISON",
                                "FRANKLIN",    "CLINTON",  "ARLINGTON", "SALEM",     "GEORGETOWN",
                                "BRISTOL",     "DOVER"};
const char* const kStates[] = {"CA", "NV", "OR", "WA", "AZ", "UT", "ID", "TX", "CO", "NM"};
const char* const kTerms[] = {"NET 30", "NET 10", "COD", "NET 15"};
const char* const kSalespeople[] = {"BEN", "JLK", "MRS", "TOM", "ABE"};

// Builds the customer for the given record number. The draws come from the shared generator, so
// the result depends on the calls made before as well as on this one.
CustomerRecord make_customer(Random& rnd, int record) {
  std::array<uint8_t, kCustomerRecordLength> blank;
  blank.fill(' ');
  // Decoding an all-blank record gives every field a starting value, so fields not set below still
  // hold what a blank record would. The numeric fields are then zeroed, because space bytes do not
  // stand for the number zero.
  CustomerRecord c = decode_customer(blank);
  c.ytd_sales = c.last_year_sales = c.credit_limit = c.account_balance = 0;
  c.last_invoice_number = 0;

  c.company_name = std::string(rnd.pick(kNameWords)) + " " + rnd.pick(kTradeWords) + " " +
                   rnd.pick(kCompanyEnds);
  c.contact_name = std::string(rnd.pick(kFirstNames)) + " " + rnd.pick(kLastNames);
  c.street_address = std::to_string(rnd.between(10, 9999)) + " " + rnd.pick(kStreets);
  c.city = rnd.pick(kCities);
  // The state is drawn once and kept, so that a shipping address, when there is one, lies in the
  // same state as the main address.
  const std::string state = rnd.pick(kStates);
  const std::string zip = digits(rnd.between(80000, 99999), 5);
  // Two state letters directly followed by five digits; index_entries relies on this layout when
  // it cuts the zip key out of the field.
  c.state_zip = state + zip;
  // About a quarter of the customers get a separate shipping address; for the others these fields
  // stay as the blank record gave them.
  if (rnd.below(4) == 0) {
    c.ship_name = c.company_name.substr(0, 20) + " YARD";
    c.ship_address = std::to_string(rnd.between(10, 9999)) + " " + rnd.pick(kStreets);
    c.ship_city = rnd.pick(kCities);
    c.ship_state_zip = state + digits(rnd.between(80000, 99999), 5);
  }
  c.phone = digits(rnd.between(200, 999), 3) + digits(rnd.between(200, 999), 3) +
            digits(rnd.below(10000), 4);
  // Half of the customers have a fax number, which shares the first six digits of the phone number
  // and differs only in the last four.
  c.fax = rnd.below(2) ? c.phone.substr(0, 6) + digits(rnd.below(10000), 4) : "";
  // The record number makes the text different for each customer that has one.
  if (rnd.below(3) == 0) c.message_line = "ORDERS" + std::to_string(record) + "@EXAMPLE.COM";
  c.ytd_sales = cents(static_cast<float>(rnd.below(2000000)) / 100.0f);
  c.last_year_sales = cents(static_cast<float>(rnd.below(3000000)) / 100.0f);
  c.credit_limit = static_cast<float>(rnd.between(1, 50) * 500);
  // The balance is zero or negative, down to -4999.99. The minus sign is applied after the
  // rounding because cents expects an amount that is not negative.
  c.account_balance = -cents(static_cast<float>(rnd.below(500000)) / 100.0f);
  c.terms = rnd.pick(kTerms);
  c.start_date = digits(rnd.between(1, 12), 2) + digits(rnd.between(90, 99), 2);
  c.resale = rnd.below(5) == 0 ? "Y" : "N";
  c.cancel_back_orders = "N";
  c.discount_code = "0";
  c.price_level = std::string(1, static_cast<char>('A' + rnd.below(4)));
  c.salesperson = rnd.pick(kSalespeople);
  c.tax_code = "ST";
  c.filter_code = rnd.below(2) ? "RETAIL" : "FLEET";
  const Date last = date_of_day(rnd.between(8000, 9600));
  // Six digits, MMDDYY without dashes, and two spaces to fill eight characters; this differs from
  // the MM-DD-YY form used in the history.
  c.last_sale_date = digits(last.month, 2) + digits(last.day, 2) + digits(last.year % 100, 2) + "  ";
  c.invoice_code = "BENCH";
  return c;
}

// Converts ASCII letters only and does not depend on the locale, so index keys come out the same
// whatever the environment.
std::string upper(std::string s) {
  for (char& ch : s) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return s;
}

// Index entries in ascending key order, ties in record order, as customer maintenance
// keeps them: the company name upper-cased, the zip code.
std::vector<IndexEntry> index_entries(const std::vector<CustomerRecord>& customers, bool by_zip) {
  std::vector<IndexEntry> entries;
  entries.reserve(customers.size());
  for (size_t i = 0; i < customers.size(); ++i) {
    IndexEntry e;
    // The field is padded to 13 characters and the two state letters are skipped, so "CA90210"
    // gives "90210" and six blanks. Padding first means a short field cannot make substr throw or
    // shorten the key.
    e.key = by_zip ? pad(customers[i].state_zip, 13).substr(2, 11)
                   : pad(upper(customers[i].company_name), 30);
    // Record 1 of the customer file is the header, so the customer at position 0 is record 2.
    e.record = static_cast<int>(i) + 2;
    entries.push_back(e);
  }
  // The comparison looks at the key alone. Entries were added in record order, so a stable sort is
  // what keeps equal keys in that order; a plain sort could mix them.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; });
  return entries;
}

// Replaces the customer file and both indexes as whole files, all built from the same vector. The
// indexes refer to customers by record number, so the three must be written together and from the
// same order.
void write_customers(FileSystem& fs, const Options& o, const std::vector<CustomerRecord>& customers) {
  std::array<uint8_t, kCustomerRecordLength> first;
  first.fill(' ');
  auto file = fs.open_records(path_in(o.dir, "I-CUST.DAT"), kCustomerRecordLength);
  file->read(1, first);  // keep what init wrote in the header
  CustomerFileHeader header = decode_customer_header(first);
  // One past the last customer: three customers occupy records 2 to 4 and give 5. The default of
  // 32765 customers gives 32767.
  header.next_record = static_cast<int>(customers.size()) + 2;
  header.heading_text = "BENCH SHOP CUSTOMER LIST";
  // Releases the open file before write_file replaces its content under the same path.
  file.reset();

  std::vector<uint8_t> content(kCustomerRecordLength * (customers.size() + 1));
  // Turns a record number counted from 1 into its piece of the buffer, so the code below can use
  // the numbers the files use.
  auto rec = [&](size_t n) { return Bytes(content.data() + (n - 1) * kCustomerRecordLength, kCustomerRecordLength); };
  encode_customer_header(header, rec(1));
  for (size_t i = 0; i < customers.size(); ++i) encode_customer(customers[i], rec(i + 2));
  fs.write_file(path_in(o.dir, "I-CUST.DAT"), as_bytes_string(content));

  const std::vector<IndexEntry> by_name = index_entries(customers, false);
  std::vector<uint8_t> alpha(kAlphabeticIndexRecordLength * (by_name.size() + 1), ' ');
  Bytes a(alpha);
  // The bound is the number of the last entry's record, not the number of entries: three customers
  // fill records 2 to 4, so it is 4.
  encode_alphabetic_bound(static_cast<int>(by_name.size()) + 1, a.subspan(0, kAlphabeticIndexRecordLength));
  for (size_t i = 0; i < by_name.size(); ++i) {
    encode_alphabetic_entry(by_name[i], a.subspan((i + 1) * kAlphabeticIndexRecordLength,
                                                  kAlphabeticIndexRecordLength));
  }
  fs.write_file(path_in(o.dir, "A-CUST.DAT"), as_bytes_string(alpha));

  const std::vector<IndexEntry> by_zip = index_entries(customers, true);
  // Sized like the name index, with record 1 in front of the entries, but here that record stays
  // blank because no bound is written to it.
  std::vector<uint8_t> zip(kZipIndexRecordLength * (by_zip.size() + 1), ' ');
  Bytes z(zip);
  for (size_t i = 0; i < by_zip.size(); ++i) {
    encode_zip_entry(by_zip[i], z.subspan((i + 1) * kZipIndexRecordLength, kZipIndexRecordLength));
  }
  fs.write_file(path_in(o.dir, "Z-CUST.DAT"), as_bytes_string(zip));
}

// ---------------------------------------------------------------------------------
// Inventory: every part at the slot its hash and the probe give it.

struct Part {
  std::string number;  // as order lines carry it: left-aligned
  std::string description;
  float price = 0;
  float cost = 0;
  int64_t slot = 0;
  int probes = 0;  // slots a look-up reads before it finds the part
  int runs = 0;    // the reads of runs of slots the station makes for them
};

const char* const kPartWords[] = {"FILTER", "GASKET", "BEARING", "HOSE",  "CLAMP", "BELT",
                                   "VALVE",  "SWITCH", "RELAY",   "BRACKET", "SEAL", "PUMP",
                                   "SENSOR", "BOLT",   "WASHER",  "FITTING"};
const char* const kPartPrefixes[] = {"AB", "FL", "GX", "HD", "KT", "MR", "PV", "RX", "ST", "WB",
                                     "C",  "D",  "M",  "BOS", "DEL", "FRA", "GAT", "MOO", "WIX", "TRW"};

// Loops until enough different numbers exist, so parts come in the order they were drawn, not
// sorted.
std::vector<Part> make_parts(Random& rnd, const Options& o) {
  std::vector<Part> parts;
  std::set<std::string> taken;
  while (static_cast<int>(parts.size()) < o.parts) {
    // Makers' numbers: a prefix of letters, digits, and often a suffix, 5 to 13 long.
    std::string number = rnd.pick(kPartPrefixes);
    if (rnd.below(2)) number += static_cast<char>('A' + rnd.below(26));
    if (rnd.below(3) == 0) number += "-";
    // The drawn width is a minimum: 42 at width 5 gives "00042", but a seven-digit value is
    // written in full whatever the width.
    number += digits(rnd.below(10000000), rnd.between(3, 7));
    if (rnd.below(2)) number += static_cast<char>('A' + rnd.below(26));
    if (rnd.below(4) == 0) number += "-" + digits(rnd.below(100), 2);
    // A repeated number is dropped and drawn again. Part numbers must be unique, since
    // write_inventory gives every part a slot without looking for an equal one.
    if (!taken.insert(number).second) continue;
    Part p;
    p.number = number;
    p.description = std::string(rnd.pick(kPartWords)) + " " + std::to_string(rnd.between(1, 999));
    p.cost = cents(static_cast<float>(rnd.between(50, 40000)) / 100.0f);
    // The price is the cost plus 40 percent, in whole cents: a cost of 10.00 gives 14.00.
    p.price = cents(p.cost * 1.4f);
    parts.push_back(p);
  }
  return parts;
}

void write_inventory(FileSystem& fs, const Options& o, std::vector<Part>& parts, const std::string& today) {
  const int64_t records = o.slots - 1;
  std::vector<InventoryRecord> table(static_cast<size_t>(records), InventoryRecord::empty_slot());
  for (Part& p : parts) {
    const std::string key = part_key(p.number);
    const int64_t home = inventory_slot(part_hash(key), static_cast<float>(o.slots));
    ProbeRuns runs(o.slots);
    const ProbeResult r = probe_slots(home, o.slots, [&](int64_t s) {
      runs.needs_run(s);
      return table[static_cast<size_t>(s - 1)].is_empty_slot() ? SlotVerdict::empty : SlotVerdict::other;
    });
    if (r.kind != ProbeResult::Kind::empty) throw std::runtime_error("inventory table full");
    InventoryRecord& rec = table[static_cast<size_t>(r.slot - 1)];
    rec.raw.fill(' ');
    rec.set_part_number(stored_part_number(key));
    rec.set_description(p.description);
    rec.set_unit("EA");
    rec.set_item_code("A");
    rec.set_item_ref("BENCH");
    rec.set_stock_count_a(500);
    rec.set_stock_count_b(500);
    rec.set_reset_amount_1(0);
    rec.set_reset_amount_2(0);
    rec.set_units_sold_total(120);
    rec.set_units_sold_period(10);
    rec.set_history_code({'H', '1'});
    rec.set_deleted_flag(" ");
    rec.set_period_stamp(1);
    rec.set_last_sale_date(today);
    p.slot = r.slot;
    // No part is ever removed, so the look-up walks the same slots the placement did.
    p.probes = r.probes;
    p.runs = runs.runs();
  }
  std::string content;
  content.reserve(static_cast<size_t>(records) * InventoryRecord::kLength);
  for (const InventoryRecord& r : table) content.append(r.raw.begin(), r.raw.end());
  fs.write_file(path_in(o.dir, std::string(kInventoryFileName)), content);
}

// ---------------------------------------------------------------------------------
// Sales history: invoices of line records, each closed by its summary record.

struct HistoryFacts {
  // What run_shop prints about the history. The credited fields are taken from the first invoice
  // written, the one the credit look-up has to find.
  int64_t records = 0;  // in the file, record 1 included
  int64_t invoices = 0;
  int credited_customer_record = 0;
  std::string credited_customer_name;
  int credited_lines = 0;
  float credited_total = 0;
};

HistoryFacts write_history(FileSystem& fs, const Options& o, Random& rnd,
                           const std::vector<CustomerRecord>& customers, const std::vector<Part>& parts,
                           int64_t today_day) {
  // Fills the file from record 2 to exactly the last requested record with invoices of drawn lines
  // and a summary. Customers and parts come from the vectors already written to their own files,
  // so the history refers to records that exist.
  HistoryFacts facts;
  const int64_t data_records = o.history_records - 1;
  // Invoices average 5.5 lines and a summary: about 150,000 in a million records.
  const int64_t expected_invoices = data_records * 2 / 13;
  // Sets the first day so that the history ends close to today: 153,846 invoices at 60 a day need
  // 2564 days, so it starts 2565 days back.
  const int64_t first_day = today_day - (expected_invoices / 60 + 1);  // about 60 a day

  // Written a chunk of records at a time, so that a history of millions of records does
  // not have to fit in memory first.
  constexpr int64_t kChunkRecords = 65536;
  const std::string path = path_in(o.dir, std::string(kHistoryFileName));
  // Empties the file first, so that a longer history from an earlier run leaves no records behind
  // the new ones.
  fs.write_file(path, "");
  auto file = fs.open_records(path, kSalesRecordLength);
  std::vector<uint8_t> content;
  int64_t chunk_first = 1;  // the record content[0] holds
  // Writes the buffered records as one run and moves chunk_first past them. It does nothing when
  // the buffer is empty.
  auto flush = [&] {
    if (content.empty()) return;
    file->write_range(chunk_first, static_cast<int64_t>(content.size() / kSalesRecordLength), content);
    chunk_first += static_cast<int64_t>(content.size() / kSalesRecordLength);
    content.clear();
  };
  // Record r, zero bytes where nothing is written; r comes in ascending order.
  auto record_at = [&](int64_t r) -> uint8_t* {
    // With chunk_first at 1, record 65537 is the first to trigger a flush, so records 1 to 65536
    // are written together. The returned pointer is valid only until the next call, which may
    // clear or move the buffer.
    if (r - chunk_first >= kChunkRecords) flush();
    const auto at = static_cast<size_t>(r - chunk_first) * kSalesRecordLength;
    if (content.size() < at + kSalesRecordLength) content.resize(at + kSalesRecordLength, 0);
    return content.data() + at;
  };
  HistoryHeader header;
  header.raw.fill(' ');
  // Records 1 to history_records are all in use, so the next free one comes right after them.
  store_next_record(header.bytes(), HistoryHeader::F::next_record, o.history_records + 1);
  std::copy(header.raw.begin(), header.raw.end(), record_at(1));

  int64_t r = 2;
  int64_t invoice = 0;
  while (r <= o.history_records) {
    // The number of records still to fill, counting r itself. An invoice needs at least two, one
    // line and the summary.
    const int64_t room = o.history_records - r + 1;
    if (room < 2) break;  // cannot happen: the invoice before took the last record
    int lines = static_cast<int>(std::min<int64_t>(rnd.between(1, 10), room - 1));
    // Never leave a single record behind, which no invoice could fill.
    if (room - (lines + 1) == 1) ++lines;
    // The first invoice gets 30000. After it the numbers run from 1 to 29999 and start again:
    // invoice 29999 has number 29999 and invoice 30000 has number 1.
    const int number = invoice == 0 ? kCreditedInvoiceNumber
                                    : static_cast<int>((invoice - 1) % (kCreditedInvoiceNumber - 1)) + 1;
    const bool cash = rnd.below(10) == 0;
    // A cash sale has customer record 0, which is no index into customers; the choices below test
    // cash first so that the vector is not read for it.
    const int customer_record = cash ? 0 : rnd.between(2, static_cast<int>(customers.size()) + 1);
    const std::string name =
        cash ? "Cash Transactions" : customers[static_cast<size_t>(customer_record - 2)].company_name;
    const std::string terms = cash ? "CASH-SALE" : rtrim(customers[static_cast<size_t>(customer_record - 2)].terms);
    const std::string date = mm_dd_yy(date_of_day(first_day + invoice / 60));

    float taxable = 0;
    // These fields go on the lines and on the summary alike, so any record of an invoice shows its
    // number and customer.
    auto common = [&](HistoryRecord& h) {
      h.set_customer_name(name);
      h.set_sale_date(date);
      h.set_invoice_number(static_cast<int16_t>(number));
      h.set_customer_number(static_cast<int16_t>(customer_record + 999));
      h.set_terms(terms);
    };
    for (int i = 0; i < lines; ++i, ++r) {
      // Parts are drawn with repetition, so an invoice may hold the same part on more than one
      // line.
      const Part& p = parts[static_cast<size_t>(rnd.below(static_cast<int>(parts.size())))];
      const float q = static_cast<float>(rnd.between(1, 6));
      HistoryRecord h;  // a new record reads as zero bytes; the fields written go over them
      h.set_part_number(p.number);
      h.set_quantity(q);
      h.set_history_code({'H', '1'});
      h.set_unit_price(p.price);
      h.set_description(p.description);
      h.set_salesperson(rnd.pick(kSalespeople));
      // Lines carry the mark -1, whereas the summary stores the tax amount itself in this field.
      h.set_tax_mark(-1);
      h.set_unit_cost(p.cost);
      common(h);
      taxable += q * p.price;
      std::copy(h.raw.begin(), h.raw.end(), record_at(r));
    }
    // Only the tax is rounded. Two pieces at 14.00 make 28.00, the tax is 2.03 and the total
    // 30.03.
    const float tax = cents(taxable * kTaxRate);
    const float total = taxable + tax;
    HistoryRecord s;
    s.set_part_number("SALES-TAX");
    s.set_quantity(1);
    s.set_unit_price(tax);
    s.set_description("SALES-TAX");
    s.set_salesperson(kOperator);
    s.set_tax_mark(tax);
    s.set_freight_amount(0);
    s.set_invoice_total(total);
    s.set_unit_cost(0);
    s.set_labor_total(0);
    s.set_sublet_total(0);
    common(s);
    // The line loop has left r one past the last line, which is where the summary belongs.
    std::copy(s.raw.begin(), s.raw.end(), record_at(r));
    ++r;
    // Keeps the facts of the first invoice only, with the customer name cut to 20 characters.
    if (invoice == 0) {
      facts.credited_customer_record = customer_record;
      facts.credited_customer_name = name.substr(0, 20);
      facts.credited_lines = lines;
      facts.credited_total = total;
    }
    ++invoice;
  }
  // Writes the last, partly filled chunk; without this call its records would never reach the
  // file.
  flush();
  facts.records = o.history_records;
  facts.invoices = invoice;
  return facts;
}

// ---------------------------------------------------------------------------------
// Station orders.

void write_order(FileSystem& fs, const Options& o, std::string_view station, Random& rnd,
                 const std::vector<const Part*>& lines) {
  // One header record plus one record per line, blank to begin with. The file for the station is
  // written whole at the end and replaces an earlier order.
  std::vector<uint8_t> content((lines.size() + 1) * kStationOrderRecordLength, ' ');
  StationOrderHeader head;
  head.raw.fill(' ');
  // The stored count includes the header record: an order of 179 lines stores 180.
  head.set_line_count(static_cast<int16_t>(lines.size() + 1));
  std::copy(head.raw.begin(), head.raw.end(), content.begin());
  float taxable = 0;
  std::vector<float> quantities;
  // Quantities are drawn in a pass of their own because every line record carries the tax of the
  // whole order, which must be known before the first record is built.
  for (const Part* p : lines) {
    quantities.push_back(static_cast<float>(rnd.between(1, 4)));
    taxable += quantities.back() * p->price;
  }
  const float tax = cents(taxable * kTaxRate);
  for (size_t i = 0; i < lines.size(); ++i) {
    const Part& p = *lines[i];
    StationOrderRecord rec;
    rec.raw.fill(' ');
    rec.set_order_name("");
    rec.set_order_contact("ATTN RECEIVING");
    rec.set_order_parcels("1");
    rec.set_part_number(p.number);
    rec.set_description(p.description);
    rec.set_unit_cost(p.cost);
    // List, unit and base price are all the part's price, so the order contains no discount.
    rec.set_list_price(p.price);
    rec.set_unit_price(p.price);
    rec.set_quantity(quantities[i]);
    rec.set_nonstock_mark(0);
    rec.set_taxable_mark(-1);
    rec.set_po_number("PO-BENCH-" + std::string(station));
    rec.set_order_code("  ");
    rec.set_labor_mark(0);
    rec.set_freight_mark(0);
    rec.set_reprice_flag(0);
    rec.set_base_price(p.price);
    rec.set_unit("EA");
    rec.set_line_ref("BENCH");
    rec.set_line_code("A");
    rec.set_order_tax(tax);
    rec.set_order_shipping(0);
    rec.set_serial_number("");
    rec.set_sublet_mark(0);
    rec.set_superseded_from("");
    rec.set_salesperson(kOperator);
    std::copy(rec.raw.begin(), rec.raw.end(), content.begin() + (i + 1) * kStationOrderRecordLength);
  }
  fs.write_file(path_in(o.dir, station_order_file_name(station)), as_bytes_string(content));
}

// ---------------------------------------------------------------------------------
// Posting table and accounts, and the configuration.

struct Account {
  // The category is also the number of the record in the posting table that holds its account
  // number.
  int category;
  const char* number;
  const char* name;
};
// In the order a taxable sale of stock posts its entries, then the rest.
constexpr Account kAccounts[] = {
    {16, "1100", "ACCOUNTS RECEIVABLE"}, {23, "4000", "SALES TAXABLE"}, {21, "2200", "SALES TAX PAYABLE"},
    {25, "5000", "COST OF GOODS SOLD"},  {26, "1300", "INVENTORY"},     {19, "4500", "FREIGHT OUT"},
    {20, "4100", "LABOR"},               {22, "4200", "SUBLET LABOR"},  {24, "4010", "SALES RESALE"},
    {27, "4020", "SALES OUT OF STATE"}};

// Sets the account number of each category in the posting table and writes the accounts themselves
// from record 2 on, in the order of kAccounts. That order decides how many records a search reads,
// which run_shop reports.
void write_ledger(FileSystem& fs, const Options& o) {
  auto table = fs.open_records(path_in(o.dir, std::string(kGlTableFileName)), GlTableRecord::kLength);
  auto gl = fs.open_records(path_in(o.dir, std::string(kGlAccountFileName)), GlAccountHeader::kLength);
  GlAccountHeader header = read_record<GlAccountHeader>(*gl, 1);
  // One past the last account record: the ten accounts fill records 2 to 11, so 12 is stored.
  header.set_account_count(static_cast<int16_t>(std::size(kAccounts) + 2));
  gl->write(1, header.bytes());
  int64_t n = 2;
  for (const Account& a : kAccounts) {
    // The record is read first and only its account number changed, so whatever else it holds is
    // kept.
    GlTableRecord t = read_record<GlTableRecord>(*table, a.category);
    t.set_account_number(a.number);
    table->write(a.category, t.bytes());
    GlAccountRecord r;
    r.raw.fill(' ');
    r.set_account_number(a.number);
    r.set_account_name(a.name);
    gl->write(n++, r.bytes());
  }
}

// Stores one named field of #PGM.DAT, in the form the field table gives it.
void set_program_data(RecordFile& pgm, std::string_view name, std::string_view text, float number = 0) {
  // The field table gives the record, offset, width and storage form. Numeric forms take the
  // number argument and ignore the text; every other form takes the text. An unknown name throws
  // before anything is read or written.
  const ProgramDataField* f = find_program_data_field(name);
  if (!f) throw std::runtime_error("no program data field " + std::string(name));
  std::array<uint8_t, kProgramDataRecordLength> rec{};
  // A record can hold several fields, so it is read, changed in one place and written back whole.
  pgm.read(f->record, rec);
  const auto off = static_cast<size_t>(f->offset);
  switch (f->stored_as) {
    case StoredAs::single: put_single(rec, off, number); break;
    case StoredAs::int16: put_int16(rec, off, static_cast<int16_t>(number)); break;
    default: put_text(rec, off, static_cast<size_t>(f->width), text);
  }
  pgm.write(f->record, rec);
}

void configure(FileSystem& fs, const Options& o) {
  auto pgm = fs.open_records(path_in(o.dir, std::string(kProgramDataFileName)), kProgramDataRecordLength);
  // Must be the same size that write_inventory used for hashing and probing; with another value a
  // look-up would start at other slots and miss parts.
  set_program_data(*pgm, "inventory_table_size", "", static_cast<float>(o.slots));
  set_program_data(*pgm, "invoice_copies", "3");
  set_program_data(*pgm, "post_to_journal", "Y");
  set_program_data(*pgm, "company_name", "BENCH SHOP SUPPLY.");
}

// Today as the data set's business date (MM-DD-YY, written by tilldata init).
std::string business_date(FileSystem& fs, const Options& o) {
  auto pgm = fs.open_records(path_in(o.dir, std::string(kProgramDataFileName)), kProgramDataRecordLength);
  const ProgramDataField* f = find_program_data_field("business_date");
  std::array<uint8_t, kProgramDataRecordLength> rec{};
  pgm->read(f->record, rec);
  return get_text(rec, static_cast<size_t>(f->offset), static_cast<size_t>(f->width));
}

// Expects MM-DD-YY and takes the year as 20YY, the reverse of mm_dd_yy. Text that matches no day,
// such as blanks that read as zeros, gives day 9600, so the history still gets a usable end.
int64_t day_of_date(const std::string& mm_dd_yy_text) {
  const int m = std::atoi(mm_dd_yy_text.substr(0, 2).c_str());
  const int d = std::atoi(mm_dd_yy_text.substr(3, 2).c_str());
  const int y = 2000 + std::atoi(mm_dd_yy_text.substr(6, 2).c_str());
  // Search is plenty fast for one date.
  for (int64_t n = 0; n < 40000; ++n) {
    const Date t = date_of_day(n);
    if (t.year == y && t.month == m && t.day == d) return n;
  }
  return 9600;
}

// ---------------------------------------------------------------------------------

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Reads the value of one option and removes both words from args, so that only the data directory
// is left once all options are taken. An option without a value, an unknown one or a second copy
// stays in args and makes the argument count in run_shop wrong.
int number_option(std::vector<std::string>& args, std::string_view name, int64_t fallback) {
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == name) {
      int64_t v = 0;
      const std::string& s = args[i + 1];
      const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
      // The whole text has to be a number, so "12x" is refused as well as zero and negative
      // values.
      if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < 1) {
        throw std::runtime_error(std::string(name) + " needs a positive number");
      }
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      return static_cast<int>(v);
    }
  }
  return static_cast<int>(fallback);
}

int run_shop(std::vector<std::string> args) {
  Options o;
  o.customers = number_option(args, "--customers", o.customers);
  o.history_records = number_option(args, "--history", o.history_records);
  o.parts = number_option(args, "--parts", o.parts);
  o.slots = number_option(args, "--slots", o.slots);
  o.order_lines = number_option(args, "--lines", o.order_lines);
  if (args.size() != 1) throw std::runtime_error("shop needs the data directory (made by tilldata init)");
  o.dir = args[0];
  if (o.customers + 2 > 32767) throw std::runtime_error("at most 32765 customers fit the file");
  if (o.parts >= o.slots) throw std::runtime_error("more parts than inventory slots");
  if (o.order_lines > 179 || o.order_lines > o.parts) throw std::runtime_error("at most 179 order lines");

  auto fs = make_posix_file_system();
  if (!fs->exists(path_in(o.dir, std::string(kProgramDataFileName)))) {
    throw std::runtime_error(o.dir + " holds no data set: run tilldata init first");
  }
  Random rnd(0x5eed5eedULL);
  const std::string today = business_date(*fs, o);
  const int64_t today_day = day_of_date(today);

  std::vector<CustomerRecord> customers;
  customers.reserve(static_cast<size_t>(o.customers));
  for (int i = 0; i < o.customers; ++i) customers.push_back(make_customer(rnd, i + 2));
  write_customers(*fs, o, customers);

  std::vector<Part> parts = make_parts(rnd, o);
  write_inventory(*fs, o, parts, today);
  configure(*fs, o);
  write_ledger(*fs, o);
  const HistoryFacts history = write_history(*fs, o, rnd, customers, parts, today_day);

  // The long order: distinct parts drawn from the whole table.
  std::vector<const Part*> order;
  std::set<size_t> used;
  while (static_cast<int>(order.size()) < o.order_lines) {
    const auto i = static_cast<size_t>(rnd.below(static_cast<int>(parts.size())));
    if (used.insert(i).second) order.push_back(&parts[i]);
  }
  write_order(*fs, o, kLongOrderStation, rnd, order);
  int64_t probe_reads = 0, probe_runs = 0;
  int most_probes = 0;
  std::set<int64_t> order_slots;
  for (const Part* p : order) {
    probe_reads += p->probes;
    probe_runs += p->runs;
    most_probes = std::max(most_probes, p->probes);
    order_slots.insert(p->slot);
  }
  // Posting writes the inventory records of the order one run of neighbouring slots at
  // a time.
  int slot_runs = 0;
  int64_t previous = -2;
  for (int64_t s : order_slots) {
    if (s != previous + 1) ++slot_runs;
    previous = s;
  }
  const int order_customer = 2 + rnd.below(o.customers);

  // One one-line order per concurrent station, each for a customer of its own.
  std::vector<int> station_customers;
  for (int s = 0; s < kOneLineStations; ++s) {
    const Part* p = &parts[static_cast<size_t>(rnd.below(static_cast<int>(parts.size())))];
    write_order(*fs, o, std::to_string(kFirstOneLineStation + s), rnd, {p});
    station_customers.push_back(2 + rnd.below(o.customers));
  }

  int64_t placed_probes = 0;
  for (const Part& p : parts) placed_probes += p.probes;

  std::printf("customers=%d\n", o.customers);
  std::printf("customer_next_record=%d\n", o.customers + 2);
  std::printf("history_records=%lld\n", static_cast<long long>(history.records));
  std::printf("history_next_record=%lld\n", static_cast<long long>(history.records + 1));
  std::printf("history_invoices=%lld\n", static_cast<long long>(history.invoices));
  std::printf("credit_invoice=%d\n", kCreditedInvoiceNumber);
  std::printf("credit_customer_record=%d\n", history.credited_customer_record);
  std::printf("credit_customer_name=%s\n", quoted(rtrim(history.credited_customer_name)).c_str());
  std::printf("credit_lines=%d\n", history.credited_lines);
  std::printf("inventory_parts=%d\n", o.parts);
  std::printf("inventory_slots=%d\n", o.slots);
  std::printf("inventory_mean_probes=%.3f\n", static_cast<double>(placed_probes) / o.parts);
  std::printf("order_station=%s\n", std::string(kLongOrderStation).c_str());
  std::printf("order_lines=%d\n", o.order_lines);
  std::printf("order_customer_record=%d\n", order_customer);
  std::printf("order_probe_reads=%lld\n", static_cast<long long>(probe_reads));
  std::printf("order_probe_runs=%lld\n", static_cast<long long>(probe_runs));
  std::printf("order_most_probes=%d\n", most_probes);
  std::printf("order_slot_runs=%d\n", slot_runs);
  std::printf("one_line_stations='");
  for (int s = 0; s < kOneLineStations; ++s) std::printf("%s%d", s ? " " : "", kFirstOneLineStation + s);
  std::printf("'\none_line_customers='");
  for (int s = 0; s < kOneLineStations; ++s) std::printf("%s%d", s ? " " : "", station_customers[static_cast<size_t>(s)]);
  std::printf("'\none_line_customer_numbers='");
  for (int s = 0; s < kOneLineStations; ++s)
    std::printf("%s%d", s ? " " : "", kFirstCustomerNumber + station_customers[static_cast<size_t>(s)] - 2);
  std::printf("'\n");
  // Account reads of each journal entry: the accounts from record 2 up to the match.
  for (size_t i = 0; i < std::size(kAccounts); ++i) {
    std::printf("account_reads_%d=%zu\n", kAccounts[i].category, i + 1);
  }
  std::printf("operator=%s\n", std::string(kOperator).c_str());
  return 0;
}

// ---------------------------------------------------------------------------------

int run_check_invoices(const std::vector<std::string>& args) {
  // Both files are checked even if the first has problems, and the exit status is 1 if either has
  // any.
  if (args.size() != 3) throw std::runtime_error("check-invoices needs DIR FIRST_HISTORY_RECORD COUNT");
  const std::string& dir = args[0];
  const int64_t first_history = std::atoll(args[1].c_str());
  const int count = std::atoi(args[2].c_str());
  auto fs = make_posix_file_system();
  int problems = 0;
  // Compares the counts in both directions: numbers from 1 to count that are missing or repeated,
  // then numbers outside that range. The problem counter is shared by both files; only the first
  // ten are printed, but all are counted.
  auto check = [&](const char* what, const std::map<int, int>& seen) {
    for (int n = 1; n <= count; ++n) {
      auto it = seen.find(n);
      const int times = it == seen.end() ? 0 : it->second;
      if (times != 1) {
        if (++problems <= 10) std::printf("%s: invoice %d used %d times\n", what, n, times);
      }
    }
    for (const auto& [n, times] : seen) {
      if (n < 1 || n > count) {
        if (++problems <= 10) std::printf("%s: unexpected invoice %d (%d times)\n", what, n, times);
      }
    }
  };

  {
    auto report = fs->open_records(path_in(dir, std::string(kInvoiceReportFileName)), kSalesRecordLength);
    const auto head = read_record<InvoiceReportHeader>(*report, 1);
    // The header's next record limits the scan, so records lying beyond it are not counted.
    const int64_t next = read_next_record(head.bytes(), InvoiceReportHeader::F::next_record);
    std::map<int, int> seen;
    // Each report record counts as one use of its invoice number; a number seen for the first time
    // starts at zero in the map.
    for (int64_t r = 2; r < next; ++r) ++seen[read_record<InvoiceReportRecord>(*report, r).invoice_number()];
    check("invoice report", seen);
  }
  {
    auto history = fs->open_records(path_in(dir, std::string(kHistoryFileName)), kSalesRecordLength);
    const auto head = read_record<HistoryHeader>(*history, 1);
    const int64_t next = read_next_record(head.bytes(), HistoryHeader::F::next_record);
    std::map<int, int> seen;
    // Starts at the record given by the caller, so that summaries in front of it, which may use
    // the same numbers, are left out.
    for (int64_t r = first_history; r < next; ++r) {
      const auto h = read_record<HistoryRecord>(*history, r);
      // Line records carry the invoice number too, so counting them would make an invoice with
      // several lines look repeated.
      if (h.is_summary()) ++seen[h.invoice_number()];
    }
    check("history summaries", seen);
  }
  if (problems) {
    std::printf("%d problems\n", problems);
    return 1;
  }
  std::printf("every invoice number from 1 to %d used exactly once\n", count);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Errors thrown anywhere below end up here as one message and status 1, while a missing or
  // unknown command prints the usage and returns 2.
  try {
    if (!args.empty() && args[0] == "shop") return run_shop({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "check-invoices") return run_check_invoices({args.begin() + 1, args.end()});
    std::fprintf(stderr,
                 "usage: bench_gen shop DIR [--customers N] [--history N] [--parts N] [--slots N] "
                 "[--lines N]\n       bench_gen check-invoices DIR FIRST_HISTORY_RECORD COUNT\n");
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_gen: %s\n", e.what());
    return 1;
  }
}
