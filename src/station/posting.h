// Posting a printed sale: the customer, accounts receivable, the invoice report record,
// the day's totals, the journal entries, the history summary, the card deposit, the
// hold file and the invoice counter, all computed into the sale's plan with
// the history lines and the inventory and serial records printing put there, and then
// applied at once; the invoice total on the screen with the cash received and the
// change; the reprint prompt.
#pragma once

#include <string>
#include <vector>

#include "records/accounting.h"
#include "records/write_plan.h"
#include "records/sales.h"
#include "station/invoice_job.h"
#include "station/sale_plan.h"
#include "station/station_steps.h"

namespace till::station {

// Daily sales record 1 locked (unless the job holds it already: a credit memo paid back
// on a card) and read through the plan: the invoice number (at least 1). The job holds
// the lock until the plan has been applied, which advances the counter.
// Before the number is read, every sale another station left pending is completed
// (and the job's customer, locked since the order was loaded, read again when one was).
int take_invoice_number(StationContext& ctx, SalePlan& sale, InvoiceJob& job);

// The facts of a sale that the record fills need besides the job.
struct SaleFacts {
  std::string today;  // MM-DD-YY
  int current_period = 0;
  bool in_state = true;
};

// The name a customer sale's records carry, or the cash customer's name.
std::string history_customer_name(const InvoiceJob& job, const SharedState& state);

void fill_history_line(HistoryRecord& rec, const InvoiceJob& job, const OrderLine& line,
                       const SharedState& state, const std::string& today);
void fill_history_summary(HistoryRecord& rec, const InvoiceJob& job, const SharedState& state,
                          const std::string& today);
void fill_invoice_report(InvoiceReportRecord& rec, const InvoiceJob& job, const SharedState& state,
                         const std::string& today);
void fill_aging(AgingRecord& rec, const InvoiceJob& job, const SharedState& state,
                const std::string& today);
// The goods sold without tax: the whole taxable amount of a sale that charged none, and
// the discount, which the invoice takes off after the tax. `taxable` is the taxable
// amount as the caller books it (rounded for the day's totals, as summed for the journal).
float untaxed_sales(const InvoiceJob& job, float taxable);
// The shipping the invoice total holds (the printed "Shipping"): what posting books as
// freight, whether or not the order carries a freight line.
float booked_freight(const InvoiceJob& job, const SharedState& state);

// Adds the sale to the day's record. A sale's categories (taxable, in-state or
// out-of-state without tax, labour, sublet, freight, tax) add up to its total.
void post_to_daily(DailySalesRecord& rec, const InvoiceJob& job, const SharedState& state,
                   const SaleFacts& facts);

// One journal entry: its posting-table category, description and amounts.
struct JournalEntry {
  int category = 0;
  std::string description;
  float debit = 0;
  float credit = 0;
};
// The journal entries of a sale, in the order they are written: the gross sale debited,
// then the parts of the total credited (so that the entries balance), then the cost of
// the goods against the inventory. `job.totals.labor` and `.sublet` as posting holds
// them (turned round for a credit memo).
std::vector<JournalEntry> journal_entries(const InvoiceJob& job, const SharedState& state,
                                          const SaleFacts& facts);

// The sale is in-state: a cash sale always; a customer sale when the customer's state
// is the company's.
bool sale_is_in_state(const InvoiceJob& job, const SharedState& state, const ProgramConfig& config);

// The change of a cash sale: the cash received less the total, to the cent, so that cash
// of exactly the total gives 0 and never a negative hair of the single's rounding. Below
// 0 the cash is short, and it is asked for again.
double cash_change(double received, float total);

// Number text of the journal: the number-to-text form of a single, cut to 10.
std::string journal_amount_text(float v);

// One history line record (copy 1 of a new invoice), appended to the plan under the
// lock of record 1 ("{X}").
void plan_history_line(StationContext& ctx, SalePlan& sale, const InvoiceJob& job,
                       const OrderLine& line);

// Every step of posting computed into the plan, in its order: the customer, the
// receivables, the invoice report record, the day's totals, the journal, the history
// summary, the card deposit, the hold file and the invoice counter. A file
// that cannot take its record stops it here, before anything is written.
void plan_posting(StationContext& ctx, SalePlan& sale, InvoiceJob& job);

// After the sale is on file: the invoice total in its box and, for a cash sale, the cash
// received and the change. Nothing of it is stored.
void show_invoice_total(StationContext& ctx, const InvoiceJob& job);

// The job made ready to print again: rows, sums and marks cleared, marked a reprint.
void reset_for_reprint(InvoiceJob& job);

// "Reprint or Escape": true for R or Y (reprint), false for Esc (the invoice is done).
bool reprint_prompt(StationContext& ctx, const InvoiceJob& job);

}  // namespace till::station
