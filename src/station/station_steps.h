// The file steps of invoicing and posting under the station's error trap.
#pragma once

#include <functional>
#include <string_view>

#include "records/layout.h"
#include "station/station_context.h"

namespace till::station {

// File steps of invoicing and posting under the station's error trap: the file number
// and tag are recorded for the retry line and the error screen, then the step is
// attempted. The error location is the tag's number in station/locations.h.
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

}  // namespace till::station
