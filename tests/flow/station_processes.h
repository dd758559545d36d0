// Stations run as programs of their own on one data set, side by side: each with its own
// shared-state, key and screen files in the data folder, started, waited for, or looked
// at while it runs.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>

#include "flow/posting_fixture.h"

namespace till::posting_flow {

// Station `s.station_id` started with the keys on any data set of the flow harness; its
// screen in screenN.txt, its output in outN.txt, its printer LPTN.PRN (unless `env` says
// otherwise: a variable of `env` with an empty value is unset).
inline pid_t launch(station_flow::DataSet& d, const SharedState& s, const std::string& keys,
                    const std::map<std::string, std::string>& env = {},
                    const std::string& program = "tillmain") {
  const std::string id = s.station_id;
  station_flow::spit(d.dir / ("STATE" + id + ".TXT"), encode_shared_state(s));
  station_flow::spit(d.dir / ("keys" + id + ".txt"), keys);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (::chdir(d.dir.c_str()) != 0) ::_exit(126);
  const int out = ::open(("out" + id + ".txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(out, 1);
  ::dup2(out, 2);
  ::setenv("TILL_DATA", d.dir.c_str(), 1);
  ::setenv("TILL_STATE", (d.dir / ("STATE" + id + ".TXT")).c_str(), 1);
  ::setenv("TILL_KEYS", (d.dir / ("keys" + id + ".txt")).c_str(), 1);
  ::setenv("TILL_SCREEN", (d.dir / ("screen" + id + ".txt")).c_str(), 1);
  ::setenv("TILL_LPT1", (d.dir / ("LPT" + id + ".PRN")).c_str(), 1);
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

// The environment of station `id` whose printer takes two seconds before it takes the
// job (into LPTid.PRN): long enough for what a test does while the station waits there.
inline std::map<std::string, std::string> slow_printer(station_flow::DataSet& d, const std::string& id) {
  return {{"TILL_LPT1", "|sleep 2; cat >> " + (d.dir / ("LPT" + id + ".PRN")).string()}};
}

// Its exit status, or 128 + the signal that ended it.
inline int wait_for(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline bool still_running(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) == 0;
}

// The invoice numbers the invoice report holds, in its record order.
inline std::multiset<int> report_numbers(PostingData& d) {
  std::multiset<int> numbers;
  const int64_t next = read_next_record(d.rec<InvoiceReportHeader>("INVOIRPT.DAT", 1).raw,
                                        InvoiceReportHeader::F::next_record);
  for (int64_t n = 2; n < next; ++n)
    numbers.insert(d.rec<InvoiceReportRecord>("INVOIRPT.DAT", n).invoice_number());
  return numbers;
}

}  // namespace till::posting_flow
