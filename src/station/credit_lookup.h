// The invoice credit: the number of an earlier invoice, its lines found in the sales
// history and shown for confirmation, then loaded reversed as the lines of a credit memo,
// which goes through the payment screen to printing and posting.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/customer.h"
#include "records/sales.h"
#include "station/invoice_print.h"
#include "station/order_load.h"
#include "station/station_context.h"

namespace till::station {

// The history run of an invoice is looked for from this many records before its newest
// record on.
inline constexpr int64_t kForwardWindow = 205;
// The most records one credit memo takes from the history (its lines and summary).
inline constexpr int kMaxCreditLines = 180;

// The invoice being credited, as its history records gave it.
struct CreditedInvoice {
  int invoice_number = 0;
  int64_t stop_record = 0;    // the first record after the invoice's run
  std::string customer_name;  // 20 as stored
  float total = 0;            // the summary record's invoice_total
  float labor_total = 0;
  float sublet_total = 0;
  float shipping = 0;         // the summary record's freight_amount
  float tax = 0;              // tax_mark of the last "SALES-TAX" record
  int line_count = 0;
  // The summary record, which posting marks as credited.
  int64_t summary_record() const { return stop_record - 1; }
};

// What a confirmed look-up hands on. For a customer record of 2 or more the customer is
// locked from its first loaded line on; for 0 and 1 `customer` holds what was read from
// the customer file's first record when the files were opened.
struct LoadedCredit {
  CreditedInvoice invoice;
  Order order;  // the lines, the credit memo's tax (-tax) and shipping (-shipping)
  CustomerRecord customer;
  RecordLock customer_lock;  // held for a customer record of 2 or more
  // The credited invoice's own lock (credit_lock_record), held from the look-up that
  // found it to the credit memo's posting: two stations never credit one invoice.
  RecordLock invoice_lock;
};

// The record of the history file whose lock stands for invoice n being credited: past any
// record the file can hold, so that no scan of the history ever meets it.
inline constexpr int64_t kCreditLockBase = int64_t{1} << 32;
inline int64_t credit_lock_record(int invoice_number) {
  return kCreditLockBase + invoice_number;
}

// What carries over from one look-up to the next within a run.
struct CreditLookupCarry {
  // The forward scan's start, kept when a later number is not found at all.
  int64_t forward_start = 0;
};

// One history record turned into the next line of the credit memo (the loading rules:
// quantities reversed except on "ON-ACC" terms, prices and costs rounded to cents, the
// marks, the tax, and the summary values). The "SALES-TAX" record sets the tax-line
// mark, state.tax_recompute; the summary record leaves its terms in state.payment_type.
struct CreditLoadState {
  bool freight_seen = false;
};
OrderLine credit_line_from_history(const HistoryRecord& rec, CreditedInvoice& invoice,
                                   CreditLoadState& load, SharedState& state);

// The number prompt, the scans, the display and the confirmation, again until an
// invoice is confirmed. Esc at the number prompt: nullopt (the caller restarts the
// station).
std::optional<LoadedCredit> look_up_invoice(StationContext& ctx, CreditLookupCarry& carry);

// The credit memo's print job as the look-up hands it on; the customer's lock goes to
// the job.
InvoiceJob credit_memo_job(LoadedCredit& credit, float card_amount);

// Run by the invoice credit before a card is charged and before the print job, with the
// invoice's own lock held since the look-up: reads the credited flag of the invoice's
// summary record again. True: not credited.
bool still_creditable(StationContext& ctx, const CreditedInvoice& invoice);

// "Sorry, This Invoice has Already been Credited, " "Press Any Key " on row 7, and a key.
void show_already_credited(StationContext& ctx);

// The invoice credit (menu "N", or "TURNPIKE" from WICKET), entered with the main screen
// drawn and caller_id "TURNPIKE": look-ups until one is confirmed, the payment screen,
// the credit memo printed and posted; ends by finish_invoice, or by restarting the
// station when the look-up or the payment is left (throws ChainTo).
[[noreturn]] void run_invoice_credit(StationContext& ctx);

}  // namespace till::station
