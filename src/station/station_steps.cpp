// The file steps of invoicing and posting: the tag names the step on the retry line and
// gives its error location.
#include "station/station_steps.h"

#include "station/locations.h"

#include <exception>
#include <utility>

namespace till::station {

int StationSteps::location_of(std::string_view tag) {
  for (const TaggedLocation& t : kInvoicingTagLocations)
    if (t.tag == tag) return t.location;
  return loc::untagged_file_step;
}

bool StationSteps::run_step(int file_number, std::string_view tag, StepKind kind,
                            const std::function<void()>& step) {
  ctx_.step(file_number, std::string(tag));
  return ctx_.trap.attempt(location_of(tag), kind, step);
}

StepLock::StepLock(RecordFile& file, FileSteps& steps, int file_number, std::string_view tag,
                   int64_t n) {
  steps.run(file_number, tag, [&] { lock_ = RecordLock(file, n); });
}

void StationLog::noted(int file_number, std::string_view tag) {
  ctx_.step(file_number, std::string(tag));
}

bool run_noted(StationContext& ctx, const std::function<void(StepLog&)>& routine, StepKind kind) {
  StationLog log(ctx);
  std::exception_ptr failed;
  try {
    routine(log);
    return true;
  } catch (const BasicError&) {
    failed = std::current_exception();
  }
  // Where it stopped is recorded; the trap now decides on that very failure, and runs the
  // routine again from its start on a retry.
  bool first = true;
  return ctx.trap.attempt(StationSteps::location_of(log.tag()), kind, [&] {
    if (std::exchange(first, false)) std::rethrow_exception(failed);
    routine(log);
  });
}

}  // namespace till::station
