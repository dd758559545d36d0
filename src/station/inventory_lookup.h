// Finding an invoice line's part in the inventory file by its hashed slot (following the
// supersede file when the part number was replaced), refreshing the line from the
// record, and the sale update that takes the sold quantity off the stock counts. The
// found record is locked from its look-up to its write-back, and only then.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "records/inventory.h"
#include "station/order_load.h"

namespace till::station {

// The two files and their table sizes, and how their steps run.
struct InventoryFiles {
  RecordFile& inventory;   // file 3
  RecordFile& supersede;   // file 15
  float table_size = 0;    // N: slots 1 .. N-1
  int supersede_size = 0;  // M
  FileSteps& steps;
  // The history code of the inventory record read last, whichever it was.
  std::array<uint8_t, 2>* last_history_code = nullptr;
};

struct FoundPart {
  int64_t slot = 0;         // 0: not found (nothing locked)
  std::string part_number;  // the stored number, or the replacing number
  InventoryRecord record;   // as read under the lock
  StepLock lock;            // held while the part is found
  bool found() const { return slot != 0; }
};

// The look-up of one part number: the inventory probe from its home slot; when it is
// not there, the supersede probe and, for a replaced number, the inventory probe of the
// new number. A deleted part (flag "Y") is not found.
FoundPart find_part(InventoryFiles& files, std::string_view part_number);

// What the sale update needs from the configuration.
struct SaleSettings {
  bool allow_negative_stock = false;
  bool period_tracking = false;
  int current_period = 0;
  std::string today;  // MM-DD-YY
};

// The look-up and the refresh of one line: lines that are not stock (non-stock,
// freight, labor, sublet) get the line code "Z" and are not looked up. A part on file
// gives the line its description, unit, codes and part number (the price too when the
// line asks for repricing).
FoundPart refresh_line_from_inventory(InventoryFiles& files, OrderLine& line);

// The sale update of a found part: sold totals, period, stock counts (not below 0
// unless negative stock is allowed), the "DISCOUNT" reset amounts and the sale date;
// written to its slot and unlocked. A part not found changes nothing.
void apply_sale_update(InventoryFiles& files, FoundPart& part, const OrderLine& line,
                       const SaleSettings& settings);

// Both, for one line on copy 1 of a new invoice.
void apply_line_to_inventory(InventoryFiles& files, OrderLine& line, const SaleSettings& settings);

}  // namespace till::station
