// A print queue stand-in for "|command" printers in flow tests. Like a spooler it takes
// a job only when its input ends; it then appends the job to jobs.bin and a line to
// jobs.idx: the job's length and how many key waits the program had dumped by then
// (the headless screen log gets one "--- wait" line per wait), which tells at which
// screen the job was complete.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/headless_run.h"

namespace till::flow {

inline const std::string kQueueStandIn =
    "|cat > job.$$ && n=$(wc -c < job.$$) && cat job.$$ >> jobs.bin && rm job.$$ && "
    "echo \"$n $(cat screen.txt.log 2>/dev/null | grep -c -- '--- wait')\" >> jobs.idx";

// The jobs the stand-in took in a directory, in order.
class QueueJobs {
 public:
  explicit QueueJobs(const std::filesystem::path& dir) {
    const std::string all = till::testing::slurp(dir / "jobs.bin");
    std::ifstream idx(dir / "jobs.idx");
    size_t length = 0, at = 0;
    int waits = 0;
    while (idx >> length >> waits) {
      jobs_.push_back(all.substr(at, length));
      waits_.push_back(waits);
      at += length;
    }
  }
  size_t size() const { return jobs_.size(); }
  const std::string& bytes(size_t i) const { return jobs_.at(i); }
  // The key waits dumped before job i was complete: the dump with this index is the
  // first screen the operator saw after it.
  int waits_before(size_t i) const { return waits_.at(i); }

 private:
  std::vector<std::string> jobs_;
  std::vector<int> waits_;
};

}  // namespace till::flow
