// The file steps of invoicing and posting under the station's error trap: the station
// decides what a failing step leads to; the routines of src/records only report where
// they stand (StepLog) and let the error go.
#pragma once

#include <functional>
#include <string_view>

#include "foundation/error_trap.h"
#include "records/layout.h"
#include "station/station_context.h"

namespace till::station {

// How one step on a file runs: under the station's error trap, which may show a retry
// line and run the step again, or skip it (then run() returns false). `kind` tells the
// trap the few steps its table treats apart (the inventory hash, an inventory write-back).
class FileSteps {
 public:
  virtual ~FileSteps() = default;
  bool run(int file_number, std::string_view tag, const std::function<void()>& step,
           StepKind kind = StepKind::ordinary) {
    return run_step(file_number, tag, kind, step);
  }

 protected:
  virtual bool run_step(int file_number, std::string_view tag, StepKind kind,
                        const std::function<void()>& step) = 0;
};

// The file number and tag are recorded for the retry line and the error screen, then the
// step is attempted. The error location is the tag's number in station/locations.h.
class StationSteps final : public FileSteps {
 public:
  explicit StationSteps(StationContext& ctx) : ctx_(ctx) {}
  static int location_of(std::string_view tag);

 protected:
  bool run_step(int file_number, std::string_view tag, StepKind kind,
                const std::function<void()>& step) override;

 private:
  StationContext& ctx_;
};

// A lock taken as a step under `steps` and released when the value goes (or at
// release()). A step the trap skips leaves it empty.
class StepLock {
 public:
  StepLock() = default;
  StepLock(RecordFile& file, FileSteps& steps, int file_number, std::string_view tag, int64_t n);
  explicit StepLock(RecordLock lock) : lock_(std::move(lock)) {}
  bool held() const { return lock_.held(); }
  void release() { lock_.release(); }
  RecordLock take() { return std::move(lock_); }

 private:
  RecordLock lock_;
};

// Every step a records routine notes is recorded with the trap as it goes, so that a
// retry line or the error screen names the step where it stopped.
class StationLog final : public StepLog {
 public:
  explicit StationLog(StationContext& ctx) : ctx_(ctx) {}

 protected:
  void noted(int file_number, std::string_view tag) override;

 private:
  StationContext& ctx_;
};

// Runs a records routine under the trap as one step: a failure goes to the trap with the
// step the routine noted last, and a retry runs the routine again from its start (so it
// must change nothing it would not change again). False when the trap skips it.
bool run_noted(StationContext& ctx, const std::function<void(StepLog&)>& routine,
               StepKind kind = StepKind::ordinary);

}  // namespace till::station
