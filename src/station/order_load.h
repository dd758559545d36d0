// The order being invoiced: its lines, the header values order entry wrote with every
// line, and the costs gathered while loading; and its load from the station order file
// order entry left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/station_files.h"
#include "station/station_context.h"

namespace till::station {

// The line table holds at most this many lines.
inline constexpr int kMaxOrderLines = 179;

// One line of the order. Texts hold the stored characters (blank-padded).
struct OrderLine {
  std::string part_number;  // 15
  std::string description;  // up to 70
  float quantity = 0;       // negative for goods returned
  float unit_price = 0;
  float unit_cost = 0;
  float list_price = 0;
  float base_price = 0;  // the price when reprice_flag is set
  int reprice_flag = 0;
  int labor_mark = 0, sublet_mark = 0, freight_mark = 0, nonstock_mark = 0;
  int taxable_mark = 0;
  std::string serial_number;    // 23
  std::string superseded_from;  // 15: the part number this one replaced
  std::string unit;             // 3
  std::string line_code;        // one character (2 stored)
  std::string line_ref;         // 8
  std::string salesperson;      // 3
  std::string order_code;       // 2, carried
  float order_value = 0;        // carried
  float line_value = 0;         // carried

  bool is_labor() const { return labor_mark != 0; }
  bool is_sublet() const { return sublet_mark != 0; }
  bool is_freight() const { return freight_mark != 0; }
  bool is_nonstock() const { return nonstock_mark != 0; }
  // None of the labor, sublet and freight marks.
  bool is_stock_line() const { return !is_labor() && !is_sublet() && !is_freight(); }
};

// The order's header values: those of the last line record read.
struct OrderHeader {
  std::string name;        // the cash customer's name (28)
  std::string address_1;   // 28
  std::string address_2;   // 28
  std::string city;        // 13, not printed
  std::string contact;     // 19, printed under the bill-to address
  std::string parcels;     // 5, printed under #-of-PARCELS
  std::string po_number;   // 15
  std::string order_code;  // 2
  float tax = 0;           // rounded with 0.5005
  float shipping = 0;      // S, rounded to cents
};

// Gathered over the lines while loading.
struct OrderCosts {
  float labor_cost = 0;          // unit cost x quantity over labor lines
  float sublet_cost = 0;         // over sublet lines
  float inventory_cost = 0;      // over stock lines
  float merchandise_amount = 0;  // unit price x |quantity| over stock lines
};

struct Order {
  std::vector<OrderLine> lines;
  OrderHeader header;
  OrderCosts costs;
  uint64_t digest = 0;  // of the order file's records as read (0 for a credit memo)
};

// One line record turned into a line, with the roundings and the sign of the quantity
// (a stored negative price makes the quantity change sign); the header values of the
// record go into `header`, and the costs are gathered into `costs`. The quantity of a
// "DISCOUNT" line is turned round once more after the costs.
OrderLine load_order_line(const StationOrderRecord& rec, OrderHeader& header, OrderCosts& costs);

// Records 2 to M of an open station order file (M from record 1, at most 180), read
// without locks.
Order read_station_order(RecordFile& file);

// The station's load: the station identifier made effective, its order file opened as
// file 9 (tag::order_file) and read; then, for a customer record above 1, that customer
// locked and read (tag::order_customer; the lock stays until posting). Returns the order
// and the customer on hand (for record 1, the shared cash account, the file's record 1 as
// it is; for a cash sale an empty record). An order file that does not exist is not made,
// and it or one that holds no line gives an order without lines and no customer.
struct LoadedOrder {
  Order order;
  CustomerRecord customer;
  // The sale's customer record (above 1), locked from here until posting has written it.
  RecordLock customer_lock;
};
LoadedOrder load_station_order(StationContext& ctx);

}  // namespace till::station
