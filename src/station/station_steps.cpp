// The file steps of invoicing and posting: the tag names the step on the retry line and
// gives its error location.
#include "station/station_steps.h"

#include "station/locations.h"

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

}  // namespace till::station
