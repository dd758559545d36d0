// Flow tests run a whole program headless in a temporary data directory: keys from a
// script, every screen dumped to a file, chaining stopped at the next program; what the
// run left behind (status, output, dumps, next program, shared state) is read back.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/shared_state.h"
#include "platform/record_file.h"

namespace till::testing {

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void spit(const std::filesystem::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary) << s;
}

// A dump is UTF-8 and tests count cells, so rows go to code points and back. A sequence
// cut short at the end of the text takes what is there.
inline std::u32string decode_utf8(const std::string& s) {
  std::u32string w;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : c & (0x3F >> (len - 1));
    for (int k = 1; k < len && i + size_t(k) < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
    w.push_back(cp);
    i += size_t(len);
  }
  return w;
}

// One code point of the dump's range (code page 437 maps into the first plane).
inline std::string encode_utf8(char32_t cp) {
  std::string out;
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
  return out;
}

// What one run left behind. `Dump` is the harness's view of one screen dump.
template <class Dump>
struct HeadlessRun {
  int status = -1;
  std::string out, err;
  Dump screen;               // the last dump
  std::vector<Dump> log;     // every dump, in order
  std::string next_program;  // NAME of the "start NAME" line, empty when none
  SharedState state;         // the state file after the run
};

// True when some dump of the run (or its last screen) satisfies `pred`.
template <class Run, class Pred>
bool any_dump(const Run& r, Pred pred) {
  if (pred(r.screen)) return true;
  for (const auto& d : r.log)
    if (pred(d)) return true;
  return false;
}

// A temporary data directory, gone with the value, in which programs of the build folder
// run headless. `Dump::parse(text, attr)` reads one screen dump; the dumps of the log
// come without colours, so their attr is empty.
template <class Dump>
class HeadlessDataDir {
 public:
  using Run = HeadlessRun<Dump>;

  // `fixed_env` is set for every run before the run's own variables.
  explicit HeadlessDataDir(const std::string& prefix,
                           std::map<std::string, std::string> fixed_env = {})
      : fixed_env_(std::move(fixed_env)) {
    static int serial = 0;
    dir = std::filesystem::temp_directory_path() /
          (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    file_system = make_posix_file_system();
  }
  ~HeadlessDataDir() { std::filesystem::remove_all(dir); }
  HeadlessDataDir(const HeadlessDataDir&) = delete;
  HeadlessDataDir& operator=(const HeadlessDataDir&) = delete;

  void state(const SharedState& s) { spit(dir / "STATE.TXT", encode_shared_state(s)); }

  // Starts `program` from the build folder in the data directory; returns its process
  // id. The run writes its dumps to screen.txt and its output to out.txt and err.txt. A
  // variable of `env` with an empty value is unset.
  pid_t start(const std::string& program, const std::string& keys,
              const std::map<std::string, std::string>& env = {}) {
    spit(dir / "keys.txt", keys);
    for (const char* f : {"screen.txt", "screen.txt.attr", "screen.txt.log"})
      std::filesystem::remove(dir / f);
    std::map<std::string, std::string> all = fixed_env_;
    for (const auto& [k, v] : env) all[k] = v;
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(err, 2);
      ::setenv("TILL_DATA", dir.c_str(), 1);
      ::setenv("TILL_STATE", (dir / "STATE.TXT").c_str(), 1);
      ::setenv("TILL_KEYS", (dir / "keys.txt").c_str(), 1);
      ::setenv("TILL_SCREEN", (dir / "screen.txt").c_str(), 1);
      ::setenv("TILL_CHAIN", "stop", 1);
      ::setenv("TILL_SUITE_DIR", TILL_BIN_DIR, 1);
      for (const auto& [k, v] : all) {
        if (v.empty())
          ::unsetenv(k.c_str());
        else
          ::setenv(k.c_str(), v.c_str(), 1);
      }
      const std::string path = std::string(TILL_BIN_DIR) + "/" + program;
      if (!launcher.empty())
        ::execl(launcher.c_str(), launcher.c_str(), path.c_str(), static_cast<char*>(nullptr));
      ::execl(path.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  }

  // Waits for a run begun by start() and reads back what it left.
  Run finish(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    Run run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = slurp(dir / "out.txt");
    run.err = slurp(dir / "err.txt");
    run.screen = Dump::parse(slurp(dir / "screen.txt"), slurp(dir / "screen.txt.attr"));
    std::istringstream log(slurp(dir / "screen.txt.log"));
    std::string line, block;
    bool in_block = false;
    while (std::getline(log, line)) {
      if (line.rfind("--- wait ", 0) == 0) {
        if (in_block) run.log.push_back(Dump::parse(block, {}));
        block.clear();
        in_block = true;
      } else {
        block += line + "\n";
      }
    }
    if (in_block) run.log.push_back(Dump::parse(block, {}));
    const std::string marker = "start ";
    const size_t at = run.out.rfind(marker);
    if (at != std::string::npos && (at == 0 || run.out[at - 1] == '\n')) {
      const size_t end = run.out.find('\n', at);
      run.next_program = run.out.substr(at + marker.size(), end - at - marker.size());
    }
    if (std::filesystem::exists(dir / "STATE.TXT"))
      run.state = decode_shared_state(slurp(dir / "STATE.TXT"));
    return run;
  }

  Run run(const std::string& program, const std::string& keys,
          const std::map<std::string, std::string>& env = {}) {
    return finish(start(program, keys, env));
  }

  std::filesystem::path dir;
  std::unique_ptr<FileSystem> file_system;
  // When set, the program that starts each run's program (given its path).
  std::string launcher;

 private:
  std::map<std::string, std::string> fixed_env_;
};

}  // namespace till::testing
