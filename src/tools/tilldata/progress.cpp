/*
 * Keeps one progress line up to date on the tool's error stream: the constructor draws 0, at()
 * notes the count and redraws once 1000 more records are done, and the destructor draws the last
 * count and ends the line.
 */
#include "tools/tilldata/progress.h"

#include <ostream>

namespace till::tilldata {

namespace {
constexpr int64_t kEvery = 1000;
}

Progress::Progress(Tool& tool, std::string what, int64_t total)
    : tool_(tool),
      what_(std::move(what)),
      total_(total),
      shown_(tool.show_progress && total > kQuietRecords) {
  if (shown_) draw(0);
}

Progress::~Progress() {
  if (!shown_) return;
  draw(last_);
  tool_.err << "\n" << std::flush;
}

void Progress::at(int64_t done) {
  last_ = done;
  if (shown_ && done - drawn_ >= kEvery) draw(done);
}

void Progress::draw(int64_t done) {
  drawn_ = done;
  const int64_t percent = total_ > 0 ? done * 100 / total_ : 100;
  tool_.err << "\r" << what_ << ": " << done << " of " << total_ << " records (" << percent << "%)"
            << std::flush;
}

}  // namespace till::tilldata
