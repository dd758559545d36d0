// Runs the report program headless on a small data set made in a temporary directory:
// the program data file, customers written through the customer file code with both
// index files, and the reference files; the screen dumps, the printer and label bytes and
// the next program read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "basic/fields.h"
#include "foundation/customer.h"
#include "foundation/shared_state.h"
#include "platform/record_file.h"
#include "support/headless_run.h"

namespace till::roster_flow {

namespace fs = std::filesystem;

using till::testing::any_dump;
using till::testing::slurp;
using till::testing::spit;

// One screen dump: rows 1-25 as UTF-8 text and the cursor line.
struct Dump {
  std::vector<std::u32string> wide;  // [1] .. [25]
  std::string cursor;

  // The colours (`attr`) are not looked at by the report program's tests.
  static Dump parse(const std::string& text, const std::string& /*attr*/ = {}) {
    Dump d;
    d.wide.emplace_back();
    std::istringstream in(text);
    std::string line;
    for (int r = 1; r <= 25 && std::getline(in, line); ++r)
      d.wide.push_back(till::testing::decode_utf8(line));
    while (d.wide.size() < 26) d.wide.emplace_back();
    std::getline(in, d.cursor);
    return d;
  }
  // Cells from..to of a row (1-based), as UTF-8; characters outside ASCII as their
  // UTF-8 form.
  std::string cells(int r, int from, int to) const {
    const std::u32string& w = wide.at(size_t(r));
    std::string out;
    for (int c = from; c <= to && c <= int(w.size()); ++c)
      out += till::testing::encode_utf8(w[size_t(c - 1)]);
    return out;
  }
  std::string row(int r) const { return cells(r, 1, 80); }
};

using RunResult = till::testing::HeadlessRun<Dump>;

// A temporary data directory; runs a program of the build folder in it, headless.
class DataDir : public till::testing::HeadlessDataDir<Dump> {
 public:
  DataDir() : HeadlessDataDir("roster-flow") {}
};

// The settings of the program data file that the report program reads.
struct RosterSettings {
  std::string company = "TEST PARTS CO.";
  std::string date_banner = "  MARCH 15, 2024";
  std::string alternate_name;       // record 4, offset 0
  std::string letterhead = "1";     // record 4, offset 38
  bool label_customer_number = false;
  std::string label_type = "1";
  std::string label_printer = "LPT2:";
};

// A customer with plain defaults; tests change what they look at.
inline CustomerRecord customer(const std::string& name, const std::string& state_zip = "MI48906") {
  CustomerRecord c;
  c.company_name = name;
  c.contact_name = "JOHN SMITH";
  c.street_address = "100 MAIN ST";
  c.city = "LANSING";
  c.state_zip = state_zip;
  c.phone = "5175550100";
  c.fax = "5175550101";
  c.terms = "NET-30";
  c.start_date = "0190";
  c.resale = "N";
  c.cancel_back_orders = "N";
  c.discount_code = "0";
  c.price_level = "A";
  c.salesperson = "JS ";
  c.tax_code = "MI";
  c.last_sale_date = "020124  ";
  return c;
}

class RosterData : public DataDir {
 public:
  void settings(const RosterSettings& p) {
    auto f = file_system->open_records((dir / "#PGM.DAT").string(), 128);
    auto rec = [&](int n, auto fill) {
      std::array<uint8_t, 128> r;
      r.fill(' ');
      fill(Bytes(r));
      f->write(n, r);
    };
    for (int n = 1; n <= 30; ++n) rec(n, [](Bytes) {});
    rec(1, [&](Bytes r) {
      put_text(r, 0, 8, "03-15-24");
      put_text(r, 13, 18, p.date_banner);
    });
    rec(2, [&](Bytes r) {
      put_text(r, 0, 30, p.company);
      put_text(r, 30, 30, "1 MAIN STREET");
      put_text(r, 60, 15, "217-555-0199");
      put_text(r, 80, 19, "SPRINGFIELD");
      put_text(r, 99, 11, "IL 62701");
      put_text(r, 110, 15, "217-555-0100");
    });
    rec(4, [&](Bytes r) {
      put_text(r, 0, 30, p.alternate_name);
      put_text(r, 38, 1, p.letterhead);
    });
    rec(14, [&](Bytes r) {
      put_text(r, 7, 1, p.label_customer_number ? "Y" : "N");
      put_text(r, 13, 1, p.label_type);
    });
    rec(28, [&](Bytes r) { put_text(r, 0, 3, "800"); });
    rec(29, [&](Bytes r) { put_text(r, 0, 6, "141501"); });
    rec(30, [&](Bytes r) {
      put_text(r, 0, 15, "LPT1:LPT1:LPT1:");
      put_text(r, 15, 5, p.label_printer);
    });
  }

  // Writes the customers as records 2 and up, and both index files sorted by name and
  // by zip (entries in the order of their keys, as customer maintenance keeps them).
  void customers(const std::vector<CustomerRecord>& list, const std::string& heading = "CUSTOMER LIST") {
    auto f = file_system->open_records((dir / "I-CUST.DAT").string(), kCustomerRecordLength);
    CustomerFileHeader h;
    h.next_record = static_cast<int>(list.size()) + 2;
    h.heading_text = heading;
    std::array<uint8_t, kCustomerRecordLength> rec{};
    encode_customer_header(h, rec);
    f->write(1, rec);
    struct Key {
      std::string key;
      int record;
    };
    std::vector<Key> names, zips;
    for (size_t i = 0; i < list.size(); ++i) {
      rec.fill(0);
      CustomerRecord c = list[i];
      c.raw = {};
      encode_customer(c, rec);
      const int r = static_cast<int>(i) + 2;
      f->write(r, rec);
      std::string key = pad(c.company_name, 30);
      for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      names.push_back({key, r});
      zips.push_back({pad(c.state_zip.size() > 2 ? c.state_zip.substr(2) : "", 11), r});
    }
    auto by_key = [](const Key& a, const Key& b) { return a.key < b.key || (a.key == b.key && a.record < b.record); };
    std::sort(names.begin(), names.end(), by_key);
    std::sort(zips.begin(), zips.end(), by_key);
    auto alpha = file_system->open_records((dir / "A-CUST.DAT").string(), kAlphabeticIndexRecordLength);
    std::array<uint8_t, kAlphabeticIndexRecordLength> a{};
    encode_alphabetic_bound(static_cast<int>(names.size()) + 1, a);
    alpha->write(1, a);
    for (size_t i = 0; i < names.size(); ++i) {
      encode_alphabetic_entry({names[i].key, names[i].record}, a);
      alpha->write(static_cast<int64_t>(i) + 2, a);
    }
    auto zip = file_system->open_records((dir / "Z-CUST.DAT").string(), kZipIndexRecordLength);
    std::array<uint8_t, kZipIndexRecordLength> z{};
    z.fill(' ');
    zip->write(1, z);
    for (size_t i = 0; i < zips.size(); ++i) {
      encode_zip_entry({zips[i].key, zips[i].record}, z);
      zip->write(static_cast<int64_t>(i) + 2, z);
    }
  }

  // A letter file of 80-byte records: each line in bytes 0-74.
  void letter(const std::string& name, const std::vector<std::string>& lines) {
    auto f = file_system->open_records((dir / name).string(), 80);
    std::array<uint8_t, 80> r;
    for (size_t i = 0; i < lines.size(); ++i) {
      r.fill(' ');
      put_text(r, 0, 75, lines[i]);
      f->write(static_cast<int64_t>(i) + 1, r);
    }
  }

  // Byte `offset` of record n of the program data file.
  char program_data_byte(int record, int offset) const {
    const std::string all = slurp(dir / "#PGM.DAT");
    return all.at(static_cast<size_t>((record - 1) * 128 + offset));
  }

  void caller(const std::string& caller_id) {
    SharedState s;
    s.station_id = "1";
    s.caller_id = caller_id;
    state(s);
  }

  // The report program with the printers going to files of the data set.
  RunResult roster(const std::string& keys, const std::map<std::string, std::string>& env = {}) {
    std::map<std::string, std::string> all = {{"TILL_LPT1", (dir / "lpt1.out").string()},
                                              {"TILL_LPT2", (dir / "labels.out").string()},
                                              {"TILL_NOW", "03-15-2024 14:05:00"}};
    for (const auto& [k, v] : env) all[k] = v;
    fs::remove(dir / "lpt1.out");
    fs::remove(dir / "labels.out");
    return run("roster", keys, all);
  }

  std::string printer() const { return slurp(dir / "lpt1.out"); }
  std::string labels() const { return slurp(dir / "labels.out"); }
};

// The answers of one report run, question by question ("{Enter}" takes the default).
struct ReportKeys {
  std::string labels = "{Enter}";         // print labels
  std::string state = "{Enter}";          // print by state (and the state)
  std::string layout = "{Enter}";         // abbreviated, complete or deleted
  std::string level = "{Enter}";          // price level
  std::string minimum = "{Enter}";        // minimum sales (and the period)
  std::string order = "{Enter}{Enter}";   // order, with its name range or zip prefix
  std::string credit = "{Enter}";         // approaching the credit limit
  std::string sales_code = "{Enter}";
  std::string phone = "{Enter}";          // phone and e-mail (not asked for deleted)
  std::string first = "{Enter}";          // starting customer number
  std::string last = "{Enter}";           // ending customer number
  std::string filter = "{Enter}";
  std::string year = "{Enter}";
  std::string email = "{Enter}";
  std::string output = "{Enter}";         // printer or screen (and the copies)
  std::string keys() const {
    return labels + state + layout + level + minimum + order + credit + sales_code + phone + first +
           last + filter + year + email + output;
  }
};

// Keys: n times Enter.
inline std::string enters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "{Enter}";
  return s;
}

// The customer numbers a screen report listed, in the order shown (every dump of the
// run, each row starting with a number counted once per dump page).
inline std::vector<int> listed_numbers(const Dump& d, int from_row = 4, int to_row = 23) {
  std::vector<int> out;
  for (int r = from_row; r <= to_row; ++r) {
    const std::string row = d.row(r);
    if (row.size() < 5) continue;
    const std::string head = row.substr(0, 5);
    if (head.find_first_not_of(' ') == std::string::npos) continue;
    if (head.find_first_not_of(" 0123456789") != std::string::npos) continue;
    out.push_back(std::stoi(head));
  }
  return out;
}

}  // namespace till::roster_flow
