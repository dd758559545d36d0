// One print job of the station, the sale or credit memo it prints, and what posting takes
// from it; with the few rules about whom a sale is billed to that printing and posting
// both follow.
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

namespace till::station {

// The sums of one print job, all in single precision, the precision the amounts in the
// files are stored in.
struct InvoiceTotals {
  float labor = 0;            // L: labor lines (copy 1 of a new invoice, "SOLD")
  float sublet = 0;           // SL: sublet lines
  float freight = 0;          // F: freight lines
  float all_lines = 0;        // G
  float nontaxable = 0;       // N: lines without the taxable mark
  float cost = 0;             // C: unit cost x quantity (1 for quantity 0)
  float taxable = 0;          // X: printed "Taxable"
  float labor_block = 0;      // B: printed "Labor"
  float discount = 0;         // D: the prices of the "DISCOUNT" lines
  float total = 0;            // T
  float taxable_rounded = 0;  // Xr: X rounded to cents
};

// What the invoice credit hands to printing and posting; all zero for a sold order.
struct CreditMemo {
  bool station_credit = false;          // the lines were built by the invoice credit
  int credited_invoice_number = 0;      // printed after "Credit-Invoice"
  float card_amount = 0;                // the amount the payment screen took for a card
  float carried_tax = 0;                // the credited invoice's tax (its summary record)
  float credited_total = 0;             // the credited invoice's total
  int64_t credited_summary_record = 0;  // its summary record, marked credited on posting
};

// One print job and what posting takes from it.
struct InvoiceJob {
  Order order;
  CustomerRecord customer;  // the customer on hand (blank for a cash sale)
  CreditMemo credit;
  bool reprint = false;
  int invoice_number = 0;
  std::string company_name;  // this job's: the alternate name for price levels above A
  std::string time_field;    // the time text, or one blank
  int copy = 0;              // 1 .. copies
  int rows = 0;              // rows on the page
  bool continuation = false;
  InvoiceTotals totals;
  // The history code of the inventory record read last: history lines of parts not on
  // file carry the one read before them, as the history on file has it.
  std::array<uint8_t, 2> last_history_code{};
  // In-state mark of the posting; cleared before a reprint.
  bool in_state = false;
  // The hand-over this sale came from (sale_commit.h); 0 for a credit memo.
  uint64_t token = 0;
  // Money has moved by card for this sale before it is printed: a sold order paid by
  // card (order entry took the card before the hand-over), or a credit memo whose refund
  // the card client approved. Such a sale is never dropped: its plan is made durable
  // before the print job goes out, and a printer given up with Ctrl+Z still posts it.
  bool card_charged = false;
  // Held from the moment the card is known charged until the plan is on disk: Ctrl+Z at
  // a retry line in between (a record in use) tries again instead of leaving the sale.
  ErrorTrap::LeaveHold leave_hold;

  // The two long locks of a sale, each with one owner, the job: the customer record
  // (above 1) from loading the order or the credited invoice until posting writes it,
  // and daily sales record 1 from taking the invoice number (or from the credit memo's
  // hold before a card is charged) until posting has advanced the counter. Whatever
  // ends the job, they go with it.
  RecordLock customer_lock;
  StepLock sales_hold;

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
// The shipping amount as the totals hold it: -S, or S for a credit invoice.
float held_shipping(const InvoiceJob& job, const SharedState& state);

}  // namespace till::station
