// A sale as a value: its lines as priced from the inventory, what every line prints and
// counts, the totals, the tender, and what the sale books in every file. It is worked out
// once, before the invoice has a number; the print job and the writes to the files both
// come from it, so the paper and the books always say the same. Nothing here touches a
// file: tests check a sale's figures without files, and its printout without printing
// anything else.
//
// Where each booked field comes from:
// - fixed when the sale is worked out: every amount (the lines' amounts, X, Xr, B, the
//   tax, D, T, G, N, C, L, SL, F, the costs), the quantities taken off each part, the
//   customer's change of year-to-date sales and balance, the journal's accounts, the
//   business date, the period, the tender and the operator;
// - read when the sale is written, under the shop-wide lock: the records every sale
//   adds to (the day's totals record, the record-1 counters that say where the next
//   history, report, aging, journal, serial and deposit record goes, the receivables
//   total), and the sale's own customer and part records, to which the fixed amounts are
//   applied as they stand then (a stock count, a balance);
// - given when the sale is written: the invoice number.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "foundation/customer.h"
#include "foundation/shared_state.h"
#include "station/order_load.h"

namespace till::station {

// The sums of a sale, all in single precision, the precision the amounts in the files
// are stored in.
struct InvoiceTotals {
  float labor = 0;            // L: labor lines ("SOLD")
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

// What one line prints and books, worked out on the lines in their order (a line's
// amount depends on the labour, sublet and freight counted before it).
struct LineFigures {
  float amount = 0;              // E, as printed and as counted into the totals
  bool skipped = false;          // a "DELETED" part: not printed, not counted, not posted
  bool sales_tax = false;        // a "SALES-TAX" line: not printed or counted, no history
  bool held_by_shipping = false; // a freight line the shipping amount stands for
  bool gives_back_row = false;   // a freight line: copy 1 of a new invoice counts no row
  bool serial = false;           // a serial record is written for it
  // The history code its history line carries: that of the inventory record read last
  // when it was looked up.
  std::array<uint8_t, 2> history_code{};
  int64_t slot = 0;  // the part's inventory record the sale updates (0: none)
};

// The switches and names of the program data posting follows.
struct PostingSettings {
  bool post_to_journal = false;
  bool record_card_sales = false;
  std::string deposit_file;  // DEPOSIT*.DAT of the drawer
  bool allow_negative_stock = false;
  bool period_tracking = false;
};

// The facts of a sale that the record fills need besides the lines and sums.
struct SaleFacts {
  std::string today;  // MM-DD-YY
  int current_period = 0;
  bool in_state = true;
};

// One journal entry of the sale, its account already found in the account file.
struct BookedEntry {
  std::string account;
  std::string description;
  float debit = 0;
  float credit = 0;
};

struct Sale {
  Order order;                       // the lines as priced, the order's header and costs
  std::vector<LineFigures> figures;  // one per line of `order`
  CustomerRecord customer;           // the customer on hand (blank for a cash sale)
  CreditMemo credit;
  InvoiceTotals totals;
  SharedState state;  // the tender, the customer record, the operator (no card number)
  SaleFacts facts;
  PostingSettings settings;
  std::vector<BookedEntry> journal;
  // The account of the last posting-table entry read, which the card deposit carries.
  std::string deposit_account;
  // The hand-over this sale came from (sale_commit.h); 0 for a credit memo.
  uint64_t token = 0;
  // Money has moved by card for this sale before it is printed (a sold order paid by
  // card, a credit memo whose refund the card client approved): it is never dropped.
  bool card_charged = false;
  int invoice_number = 0;  // given when the sale is written down as intended
};

// The figures of every line and the sums, worked out from the lines as priced, the way
// copy 1 of the invoice counts them; then the totals block: Xr, the tax worked out again
// for a counter sale when asked, and T. Sets sale.figures (keeping what the inventory
// look-up put there: slot and history code) and sale.totals; may make a negative price
// of a positive quantity positive, as the invoice prints it. A credit memo's labour and
// sublet sums (L, SL) are kept as given: they are the credited invoice's.
void figure_sale(Sale& sale);
// A line the sale leaves out altogether: a deleted part's line (a core charge always
// stays). It is neither looked up, printed nor counted.
bool skipped_line(const OrderLine& line);
// The totals block alone, from the sums figure_sale gathered: Xr, the tax, T.
void total_sale(Sale& sale);

// The shipping amount as the totals hold it: -S, or S for a credit invoice.
float held_shipping(const Sale& sale);

// The sale's bytes for the station's side file, and back (std::invalid_argument for
// bytes that are not a sale). The card number is never among them.
std::vector<uint8_t> encode_sale(const Sale& sale);
Sale decode_sale(std::span<const uint8_t> bytes);

}  // namespace till::station
