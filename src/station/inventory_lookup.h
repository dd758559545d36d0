// Finding an invoice line's part in the inventory file by its hashed slot (following the
// supersede file when the part number was replaced), refreshing the line from the
// record, and the sale update that takes the sold quantity off the stock counts. The
// look-up reads without a lock; the sale locks the records it found (sale_plan.h) and
// keeps them locked until it is written.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/inventory.h"
#include "station/order_load.h"
#include "station/station_steps.h"

namespace till::station {

// The two files and their table sizes, and how their steps run. The supersede file is
// asked for only when a part number is not in the inventory (the station opens it then).
struct InventoryFiles {
  RecordFile& inventory;                     // file 3
  std::function<RecordFile&()> supersede;    // file 15
  float table_size = 0;    // N: slots 1 .. N-1
  int supersede_size = 0;  // M
  FileSteps& steps;
  // The history code of the inventory record read last, whichever it was.
  std::array<uint8_t, 2>* last_history_code = nullptr;
  // Where the probes read their runs of slots, kept from one look-up to the next (a
  // buffer of up to 1.5 MB made anew for every line would be asked of the system anew).
  std::vector<uint8_t>* run_buffer = nullptr;
};

struct FoundPart {
  int64_t slot = 0;         // 0: not found
  std::string part_number;  // the stored number, or the replacing number
  InventoryRecord record;   // as the probe read it
  bool found() const { return slot != 0; }
};

// The look-up of one part number: the inventory probe from its home slot; when it is
// not there, the supersede probe and, for a replaced number, the inventory probe of the
// new number. A deleted part (flag "Y") is not found. Nothing is locked.
FoundPart find_part(InventoryFiles& files, std::string_view part_number);

// What the sale update needs from the configuration.
struct SaleSettings {
  bool allow_negative_stock = false;
  bool period_tracking = false;
  int current_period = 0;
  std::string today;  // MM-DD-YY
};

// Lines that are not stock (non-stock, freight, labor, sublet) are not looked up; they
// get the line code "Z".
bool looked_up_in_inventory(OrderLine& line);

// A part on file gives the line its description, unit, codes and part number (the price
// too when the line asks for repricing).
void refresh_line(OrderLine& line, const FoundPart& part);

// The sale update of a part's record: sold totals, period, stock counts (not below 0
// unless negative stock is allowed), the "DISCOUNT" reset amounts and the sale date.
void sell_from_part(InventoryRecord& record, const OrderLine& line, const SaleSettings& settings);

}  // namespace till::station
