// The records one sale writes, gathered in the sale's plan over the station's open files
// before any of them reaches a file.
#pragma once

#include <string>
#include <string_view>

#include "records/layout.h"
#include "records/write_plan.h"
#include "station/station_context.h"

namespace till::station {

// The files one sale writes, each read and written through the sale's plan: nothing of
// the sale reaches a file before the whole of it is known (every record image, every
// counter checked), and then all of it is applied in one place.
class SalePlan {
 public:
  explicit SalePlan(StationContext& ctx) : ctx_(ctx) {}

  // The overlay of the station's open file n (program data, customer, inventory,
  // sales, aging, history, journal, invoice report).
  RecordFile& file(int n);
  // SERIAL.DAT and the card deposit file, opened in their slots when a sale first needs
  // them.
  RecordFile& serial_file(FileSteps& steps);
  RecordFile& deposit_file(FileSteps& steps);
  WritePlan& writes() { return plan_; }

 private:
  RecordFile& open_for_sale(FileSteps& steps, int slot, const std::string& name,
                            int open_number, std::string_view open_tag, int file_number,
                            int record_length);

  StationContext& ctx_;
  WritePlan plan_;
};

// The data files posting writes, by number, and their names in the data directory (0
// and nullptr for others).
const char* posted_file_name(int n);
int posted_file_number(std::string_view name);

}  // namespace till::station
