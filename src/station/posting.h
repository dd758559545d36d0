// Posting a sale: what it books in the customer, accounts receivable, the invoice report
// record, the day's totals, the journal entries, the history lines and summary, the
// serial numbers, the card deposit, the hold file and the order counter, each filled from
// the sale's value; the writes of a sale planned over the files as they stand when it is
// written; the invoice total on the screen with the cash received and the change; the
// reprint prompt.
#pragma once

#include <string>
#include <vector>

#include "records/accounting.h"
#include "records/inventory.h"
#include "records/sales.h"
#include "records/station_files.h"
#include "records/write_plan.h"
#include "station/invoice_job.h"
#include "station/station_context.h"

namespace till::station {

// The name a customer sale's records carry, or the cash customer's name.
std::string history_customer_name(const Sale& sale);

void fill_history_line(HistoryRecord& rec, const Sale& sale, const OrderLine& line,
                       const LineFigures& figures);
void fill_history_summary(HistoryRecord& rec, const Sale& sale);
void fill_invoice_report(InvoiceReportRecord& rec, const Sale& sale);
void fill_aging(AgingRecord& rec, const Sale& sale);
// The record for one line: the serial number, the customer's name, printed city line
// and phone, the day, the customer and invoice numbers and the part number.
void fill_serial_record(SerialRecord& rec, const Sale& sale, const OrderLine& line);
// The goods sold without tax: the whole taxable amount of a sale that charged none, and
// the discount, which the invoice takes off after the tax. `taxable` is the taxable
// amount as the caller books it (rounded for the day's totals, as summed for the journal).
float untaxed_sales(const Sale& sale, float taxable);
// The shipping the invoice total holds (the printed "Shipping"): what posting books as
// freight, whether or not the order carries a freight line.
float booked_freight(const Sale& sale);

// Adds the sale to the day's record. A sale's categories (taxable, in-state or
// out-of-state without tax, labour, sublet, freight, tax) add up to its total.
void post_to_daily(DailySalesRecord& rec, const Sale& sale);

// One journal entry: its posting-table category, description and amounts.
struct JournalEntry {
  int category = 0;
  std::string description;
  float debit = 0;
  float credit = 0;
};
// The journal entries of a sale, in the order they are written: the gross sale debited,
// then the parts of the total credited (so that the entries balance), then the cost of
// the goods against the inventory. Of the sale as booked (booked_sale).
std::vector<JournalEntry> journal_entries(const Sale& sale);

// The sale as posting books it: a credit memo's labour and sublet sums turned round, so
// that the history summary, the invoice report and the journal take them back.
Sale booked_sale(const Sale& sale);

// The sale is in-state: a cash sale always; a customer sale when the customer's state
// is the company's.
bool sale_is_in_state(const Sale& sale, const SharedState& state, const ProgramConfig& config);

// The change of a cash sale: the cash received less the total, to the cent, so that cash
// of exactly the total gives 0 and never a negative hair of the single's rounding. Below
// 0 the cash is short, and it is asked for again.
double cash_change(double received, float total);

// Number text of the journal: the number-to-text form of a single, cut to 10.
std::string journal_amount_text(float v);

// Where a sale's writes are planned: the overlays of one write plan over the data files,
// and the sale's own records (its customer, its parts) as they stand now, locked.
class SaleBooks {
 public:
  virtual ~SaleBooks() = default;
  virtual WritePlan& plan() = 0;
  // The overlay of data file n (program data, customer, inventory, sales, aging,
  // history, journal, invoice report).
  virtual RecordFile& file(int n) = 0;
  virtual RecordFile& serial_file() = 0;
  virtual RecordFile& deposit_file(const std::string& name) = 0;
  // The customer record (above 1) and a part's record, locked, as they stand now.
  virtual CustomerRecord customer(int record) = 0;
  virtual InventoryRecord part(int64_t slot) = 0;
  // A file of the data directory removed once the sale is written.
  virtual void remove_when_written(const std::string& name) = 0;
  // The overlay of another file the sale appends to, opened in its slot when first
  // needed (the tender file), and the time the sale is written.
  virtual RecordFile& open_file(int slot, const std::string& name, int file_number,
                                int record_length) = 0;
  virtual DateTime now() = 0;
};

// Every record the sale writes, computed into books.plan() in the order of the sale's
// steps: its parts, history lines and serial numbers line by line; then the customer,
// the receivables, the invoice report record, the day's totals, the journal, the history
// summary (marking a credited invoice), the card deposit, the hold file and the tender
// record. The invoice number is sale.invoice_number. A lock that cannot be had at once
// (70), a file that cannot take its record: BasicError, nothing written. `sales_before`
// gets daily sales record 1 as read.
void plan_sale_writes(const Sale& sale, SaleBooks& books, StepLog& log,
                      std::vector<uint8_t>* sales_before = nullptr);

// After the sale is on file: the invoice total in its box and, for a cash sale, the cash
// received and the change. Nothing of it is stored.
void show_invoice_total(StationContext& ctx, const InvoiceJob& job);

// The job made ready to print again: rows and marks cleared, marked a reprint. The sale's
// figures stay: a reprint prints the very sale the books hold.
void reset_for_reprint(InvoiceJob& job);

// "Reprint or Escape": true for R or Y (reprint), false for Esc (the invoice is done).
bool reprint_prompt(StationContext& ctx, const InvoiceJob& job);

}  // namespace till::station
