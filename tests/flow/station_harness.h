// Runs the station (or a stand-in) headless on a small data set made in a temporary
// directory: the program data file written field by field, the employee file, and the
// shared state handed over; the run's screen dump, log and next program read back.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "foundation/shared_state.h"
#include "platform/console.h"
#include "platform/record_file.h"

namespace till::station_flow {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void spit(const fs::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary) << s;
}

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
    std::u32string wide;
    const std::string& s = row(r);
    for (size_t i = 0; i < s.size();) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      char32_t cp = len == 1 ? c : c & (0x3F >> (len - 1));
      for (int k = 1; k < len; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
      wide.push_back(cp);
      i += size_t(len);
    }
    std::string out;
    for (int c = from; c <= to && c <= int(wide.size()); ++c) {
      char32_t cp = wide[size_t(c - 1)];
      if (cp < 0x80) {
        out.push_back(char(cp));
      } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
      } else {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
      }
    }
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

struct RunResult {
  int status = -1;
  std::string out, err;
  Dump screen;               // the last dump
  std::vector<Dump> log;     // every dump, in order
  std::string next_program;  // NAME of the "start NAME" line, empty when none
  SharedState state;         // the state file after the run
};

// The settings of the program data file that the front end looks at.
struct ProgramData {
  std::string company = "TEST PARTS CO.";
  std::string business_date = "01-15-24";
  bool require_login = false;
  float next_order_number = 42;
};

struct Employee {
  std::string initials, name, code;
};

// True when some dump of the run (or its last screen) satisfies `pred`.
template <class Pred>
bool any_dump(const RunResult& r, Pred pred) {
  if (pred(r.screen)) return true;
  for (const Dump& d : r.log)
    if (pred(d)) return true;
  return false;
}

class DataSet {
 public:
  DataSet() {
    static int serial = 0;
    dir = fs::temp_directory_path() /
          ("station-flow-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::remove_all(dir);
    fs::create_directories(dir);
    file_system = make_posix_file_system();
  }
  ~DataSet() { fs::remove_all(dir); }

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

  void invoice_report_next(int next) {
    auto f = file_system->open_records((dir / "INVOIRPT.DAT").string(), 128);
    std::array<uint8_t, 128> r{};
    put_int16(r, 0, int16_t(next));
    f->write(1, r);
  }

  void state(const SharedState& s) { spit(dir / "STATE.TXT", encode_shared_state(s)); }

  // Starts `program` from the build folder; returns its process id. The run writes its
  // dumps to screen.txt and its output to out.txt and err.txt.
  pid_t start(const std::string& program, const std::string& keys,
              const std::map<std::string, std::string>& env = {}) {
    spit(dir / "keys.txt", keys);
    for (const char* f : {"screen.txt", "screen.txt.attr", "screen.txt.log"}) fs::remove(dir / f);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::chdir(dir.c_str());
      int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(err, 2);
      ::setenv("TILL_DATA", dir.c_str(), 1);
      ::setenv("TILL_STATE", (dir / "STATE.TXT").c_str(), 1);
      ::setenv("TILL_KEYS", (dir / "keys.txt").c_str(), 1);
      ::setenv("TILL_SCREEN", (dir / "screen.txt").c_str(), 1);
      ::setenv("TILL_NOW", "01-15-2024 10:30:00", 1);
      ::setenv("TILL_CHAIN", "stop", 1);
      ::setenv("TILL_SUITE_DIR", TILL_BIN_DIR, 1);
      for (const auto& [k, v] : env) {
        if (v.empty())
          ::unsetenv(k.c_str());
        else
          ::setenv(k.c_str(), v.c_str(), 1);
      }
      const std::string path = std::string(TILL_BIN_DIR) + "/" + program;
      ::execl(path.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  }

  RunResult finish(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    RunResult run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = slurp(dir / "out.txt");
    run.err = slurp(dir / "err.txt");
    run.screen = Dump::parse(slurp(dir / "screen.txt"), slurp(dir / "screen.txt.attr"));
    std::istringstream log(slurp(dir / "screen.txt.log"));
    std::string line, block;
    bool in_block = false;
    while (std::getline(log, line)) {
      if (line.rfind("--- wait ", 0) == 0) {
        if (in_block) run.log.push_back(Dump::parse(block));
        block.clear();
        in_block = true;
      } else {
        block += line + "\n";
      }
    }
    if (in_block) run.log.push_back(Dump::parse(block));
    const std::string marker = "start ";
    size_t at = run.out.rfind(marker);
    if (at != std::string::npos && (at == 0 || run.out[at - 1] == '\n')) {
      size_t end = run.out.find('\n', at);
      run.next_program = run.out.substr(at + marker.size(), end - at - marker.size());
    }
    if (fs::exists(dir / "STATE.TXT")) run.state = decode_shared_state(slurp(dir / "STATE.TXT"));
    return run;
  }

  RunResult run(const std::string& program, const std::string& keys,
                const std::map<std::string, std::string>& env = {}) {
    return finish(start(program, keys, env));
  }

  fs::path dir;
  std::unique_ptr<FileSystem> file_system;
};

}  // namespace till::station_flow
