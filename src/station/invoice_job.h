// One print job of the station: the sale it prints (sale.h) and what printing keeps while
// it runs; the locks a sale holds until it is written; and the few rules about whom a
// sale is billed to that printing and posting both follow.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/customer.h"
#include "foundation/error_trap.h"
#include "foundation/shared_state.h"
#include "platform/record_file.h"
#include "records/layout.h"
#include "station/order_load.h"
#include "station/sale.h"

namespace till::station {

// One print job and the sale it prints. The sale's fields are filled when the sale is
// worked out (print_invoice), once; printing only reads them.
struct InvoiceJob : Sale {
  bool reprint = false;
  std::string company_name;  // this job's: the alternate name for price levels above A
  std::string time_field;    // the time text, or one blank
  int copy = 0;              // 1 .. copies
  int rows = 0;              // rows on the page
  bool continuation = false;
  // Held from the moment the card is known charged until the sale's intent is on disk:
  // Ctrl+Z at a retry line in between (a record in use) tries again instead of leaving
  // the sale.
  ErrorTrap::LeaveHold leave_hold;

  // The sale's own records, each with one owner, the job, and held until the sale is
  // written: the customer record (above 1) from loading the order or the credited
  // invoice; a credit memo's lock of the credited invoice; the part records of its lines.
  // Whatever ends the job, they go with it.
  RecordLock customer_lock;
  RecordLock credited_invoice_lock;
  std::vector<RecordLock> part_locks;

  bool new_invoice_copy_1() const { return copy == 1 && !reprint; }
};

// The city line of an address: the city up to and including the first blank of its
// first double blank (the first 25 characters when it has none), the state, a blank
// and characters 3 to 12 of the state-and-zip field.
std::string printed_city_line(const std::string& city, const std::string& state_zip);
// The sale is billed to the order's own name block: a cash sale (record 0), and the
// shared cash account (record 1), whose record in the customer file is the file's
// header and names no customer.
bool billed_to_order_name(const SharedState& state);
// The cash customer's name: the order's, or "Cash Transactions" when it has none.
std::string cash_customer_name(const OrderHeader& header);

}  // namespace till::station
