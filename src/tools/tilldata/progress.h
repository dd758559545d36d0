// How far a long import or export has got, on one line of standard error kept up to date
// in place: only when standard error is a terminal, and only for more than a few
// thousand records, so that a short job and a script see nothing of it.
#pragma once

#include <cstdint>
#include <string>

#include "tools/tilldata/tool.h"

namespace till::tilldata {

// Jobs of at most this many records say nothing.
inline constexpr int64_t kQuietRecords = 5000;

class Progress {
 public:
  // `what` names the job ("exporting HISTORY.DAT"); `total` is the number of records.
  Progress(Tool& tool, std::string what, int64_t total);
  // Ends the line with the count done.
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // `done` records of the total so far; the line is redrawn every thousand or so.
  void at(int64_t done);

 private:
  void draw(int64_t done);
  Tool& tool_;
  std::string what_;
  int64_t total_;
  bool shown_;
  int64_t drawn_ = -1;
  int64_t last_ = 0;
};

}  // namespace till::tilldata
