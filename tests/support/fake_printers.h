// A printer seam for unit tests: jobs taken per port, or the next deliveries made to
// fail (with a code and what the printer said) or to wait first.
#pragma once

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/error.h"

namespace till::testing {

class FakePrinters : public Printers {
 public:
  struct Outcome {
    int code = 0;  // 0: the job is taken
    std::string note;
    std::chrono::milliseconds waits{0};  // said to the channel before the outcome
    std::chrono::milliseconds lasted{0};  // how long the delivery has lasted then, if longer
    size_t takes = 0;  // bytes a failing delivery takes before it fails (a device's part)
  };

  std::string describe(const std::string& port) const override { return port + " (fake)"; }
  bool takes_pieces(const std::string&) const override { return pieces; }

  void deliver(const std::string& port, PrintJob& job, const WaitNotice& notice) override {
    ++deliveries;
    if (at_delivery) at_delivery();
    const Outcome o = outcomes.empty() ? Outcome{} : outcomes.front();
    if (!outcomes.empty()) outcomes.pop_front();
    if (o.waits.count() > 0 || o.lasted.count() > 0) {
      notice(JobWait{o.waits, std::chrono::milliseconds(30000), std::max(o.waits, o.lasted)});
      if (while_waiting) while_waiting();
    }
    if (o.code != 0) {
      // A device that took the first bytes before it failed.
      const size_t taken = std::min(o.takes, job.bytes.size() - job.delivered);
      if (taken > 0) jobs[port].push_back(job.bytes.substr(job.delivered, taken));
      job.delivered += taken;
      throw BasicError(o.code, "fake printer " + port + ": " + o.note, o.note);
    }
    jobs[port].push_back(job.bytes.substr(job.delivered));
    job.delivered = job.bytes.size();
  }

  std::deque<Outcome> outcomes;         // of the next deliveries, in order
  std::function<void()> while_waiting;  // runs while a delivery waits
  std::function<void()> at_delivery;    // runs as each delivery begins
  std::map<std::string, std::vector<std::string>> jobs;  // each delivery's bytes taken
  bool pieces = false;  // takes printouts in pieces: a file or a device, not a command
  int deliveries = 0;
};

}  // namespace till::testing
