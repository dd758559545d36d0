// Runs the station (or a stand-in) headless on a small data set made in a temporary
// directory: the program data file written field by field, the employee file, and the
// shared state handed over; the run's screen dump, log and next program read back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "basic/fields.h"
#include "foundation/customer.h"
#include "foundation/shared_state.h"
#include "platform/console.h"
#include "platform/record_file.h"
#include "support/headless_run.h"

namespace till::station_flow {

namespace fs = std::filesystem;

using till::testing::any_dump;
using till::testing::slurp;
using till::testing::spit;

// A row of code page 437 text as the dump writes it (UTF-8).
inline std::string u(const std::string& cp437) {
  return cp437_to_utf8(cp437);
}
inline std::string rep(char ch, int n) {
  return std::string(size_t(n), ch);
}

// One screen dump: 25 rows of text, the cursor line, the tones line.
struct Dump {
  std::vector<std::string> rows;   // rows[1] .. rows[25], UTF-8
  std::vector<std::string> attrs;  // attrs[1] .. attrs[25], two digits per cell
  std::string cursor;

  static Dump parse(const std::string& text, const std::string& attr = {}) {
    Dump d;
    d.rows.push_back("");
    std::istringstream in(text);
    std::string line;
    for (int r = 1; r <= 25 && std::getline(in, line); ++r) d.rows.push_back(line);
    std::getline(in, d.cursor);
    d.attrs.push_back("");
    std::istringstream ain(attr);
    while (std::getline(ain, line)) d.attrs.push_back(line);
    return d;
  }
  const std::string& row(int r) const { return rows.at(size_t(r)); }
  // The UTF-8 text of cells from..to of a row.
  std::string cells(int r, int from, int to) const {
    const std::u32string wide = till::testing::decode_utf8(row(r));
    std::string out;
    for (int c = from; c <= to && c <= int(wide.size()); ++c)
      out += till::testing::encode_utf8(wide[size_t(c - 1)]);
    return out;
  }
  // The cells under an ASCII text from row, col on.
  std::string text_at(int r, int c, const std::string& ascii) const {
    return cells(r, c, c + int(ascii.size()) - 1);
  }
  bool shows(int r, int c, const std::string& ascii) const { return text_at(r, c, ascii) == ascii; }
  // Foreground and background digits of one cell ("E5" = yellow on magenta).
  std::string attr(int r, int c) const { return attrs.at(size_t(r)).substr(size_t(c - 1) * 2, 2); }
};

#define EXPECT_SCREEN_TEXT(dump, row, col, text) EXPECT_EQ((dump).text_at(row, col, text), text)

using RunResult = till::testing::HeadlessRun<Dump>;

// What faulty_tillmain's count:PATH leaves in PATH when its run ends: the changes to
// files, the record writes and the lock attempts (those refused included).
struct FaultCounts {
  long long changes = 0, writes = 0, locks = 0;
};
inline FaultCounts read_fault_counts(const fs::path& path) {
  FaultCounts c;
  std::istringstream(slurp(path)) >> c.changes >> c.writes >> c.locks;
  return c;
}

// The settings of the program data file that the front end looks at.
struct ProgramData {
  std::string company = "TEST PARTS CO.";
  std::string business_date = "01-15-24";
  bool require_login = false;
  float next_order_number = 42;
};

// The shared state of station `id` as WICKET starts it for a credit memo.
inline SharedState credit_memo_state(const std::string& id) {
  SharedState s;
  s.station_id = id;
  s.caller_id = "TURNPIKE";
  s.return_program = "WICKET";
  return s;
}

struct Employee {
  std::string initials, name, code;
};

// A temporary data directory in which the station and the stand-ins run headless, all
// at the same fixed time.
class DataSet : public till::testing::HeadlessDataDir<Dump> {
 public:
  DataSet() : HeadlessDataDir("station-flow", {{"TILL_NOW", "01-15-2024 10:30:00"}}) {}

  void program_data(const ProgramData& p) {
    auto f = file_system->open_records((dir / "#PGM.DAT").string(), 128);
    auto rec = [&](int n, auto fill) {
      std::array<uint8_t, 128> r;
      r.fill(' ');
      fill(Bytes(r));
      f->write(n, r);
    };
    for (int n = 1; n <= 78; ++n) rec(n, [](Bytes) {});
    rec(1, [&](Bytes r) {
      put_text(r, 0, 8, p.business_date);
      put_text(r, 13, 18, "JANUARY 15, 2024");
    });
    rec(2, [&](Bytes r) {
      put_text(r, 0, 30, p.company);
      put_text(r, 30, 30, "1 MAIN STREET");
      put_text(r, 80, 19, "SPRINGFIELD");
      put_text(r, 99, 11, "IL 62701");
      put_text(r, 110, 15, "217-555-0100");
    });
    rec(3, [&](Bytes r) {
      put_single(r, 3, 101);
      put_int16(r, 7, 31);
    });
    rec(8, [&](Bytes r) { put_text(r, 29, 1, p.require_login ? "Y" : "N"); });
    rec(16, [&](Bytes r) {
      put_int16(r, 0, 1);
      put_single(r, 11, p.next_order_number);
      put_single(r, 16, p.next_order_number);
    });
    rec(28, [&](Bytes r) { put_text(r, 0, 3, "800"); });
    rec(29, [&](Bytes r) { put_text(r, 0, 6, "141501"); });
    rec(30, [&](Bytes r) {
      put_text(r, 0, 25, "LPT1:LPT1:LPT1:LPT1:LPT1:");
      put_text(r, 25, 5, "LPT1:");
      put_text(r, 40, 1, "1");
    });
    // A data set has its daily sales file (a station refuses to start without one), as
    // an earlier station made it: record 1 zero bytes but for the invoice counter at 1
    // (offset 8, an integer).
    if (!fs::exists(dir / "SALES.DAT")) {
      std::array<uint8_t, 128> r{};
      put_int16(r, 8, 1);
      file_system->open_records((dir / "SALES.DAT").string(), 128)->write(1, r);
    }
  }

  void employees(const std::vector<Employee>& list) {
    auto f = file_system->open_records((dir / "EMP.DAT").string(), 128);
    std::array<uint8_t, 128> r{};
    put_int16(r, 0, int16_t(list.size() + 2));
    f->write(1, r);
    int n = 2;
    for (const Employee& e : list) {
      r.fill(' ');
      put_text(r, 0, 3, e.initials);
      put_text(r, 44, 28, e.name);
      put_text(r, 72, 7, e.code);
      f->write(n++, r);
    }
  }

  // The customer file's header: the record after the last customer.
  void customer_file_end(int next_record) {
    CustomerFileHeader h;
    h.next_record = next_record;
    std::array<uint8_t, kCustomerRecordLength> rec{};
    encode_customer_header(h, rec);
    file_system->open_records((dir / "I-CUST.DAT").string(), kCustomerRecordLength)->write(1, rec);
  }

  void invoice_report_next(int next) {
    auto f = file_system->open_records((dir / "INVOIRPT.DAT").string(), 128);
    std::array<uint8_t, 128> r{};
    put_int16(r, 0, int16_t(next));
    f->write(1, r);
  }
};

}  // namespace till::station_flow
