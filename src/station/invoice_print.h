// Printing an invoice: the copies of one print job, each with its page header, the
// bill-to and ship-to blocks, the order and card lines, the line items (with the page
// break of a long invoice), the totals and the copy label. The bytes are produced into
// a print stream; what printing changes in the data files (inventory, serial numbers,
// history lines) and shows on the screen goes through InvoiceEffects, so that the bytes
// can be checked on their own.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "basic/print_stream.h"
#include "foundation/config.h"
#include "foundation/customer.h"
#include "foundation/shared_state.h"
#include "station/order_load.h"
#include "station/station_context.h"

namespace till::station {

// File steps of invoicing and posting under the station's error trap: the file number
// and tag are recorded for the retry line and the error screen, then the step is
// attempted. The error location is the tag's number in station/locations.h.
class StationSteps final : public FileSteps {
 public:
  explicit StationSteps(StationContext& ctx) : ctx_(ctx) {}
  static int location_of(std::string_view tag);

 protected:
  bool run_step(int file_number, std::string_view tag, StepKind kind,
                const std::function<void()>& step) override;

 private:
  StationContext& ctx_;
};

// The sums of one print job, all single precision as the totals have always been.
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
  // file carry the one read before, as they always have.
  std::array<uint8_t, 2> last_history_code{};
  // In-state mark of the posting; cleared before a reprint.
  bool in_state = false;
  // The hand-over this sale came from (sale_commit.h); 0 for a credit memo.
  uint64_t token = 0;

  // The two long locks of a sale, each with one owner, the job: the customer record
  // (above 1) from loading the order or the credited invoice until posting writes it,
  // and daily sales record 1 from taking the invoice number (or from the credit memo's
  // hold before a card is charged) until posting has advanced the counter. Whatever
  // ends the job, they go with it.
  RecordLock customer_lock;
  StepLock sales_hold;

  bool new_invoice_copy_1() const { return copy == 1 && !reprint; }
};

// What printing does besides producing bytes.
class InvoiceEffects {
 public:
  virtual ~InvoiceEffects() = default;
  // Copy 1 of a new invoice: the line is looked up and applied to its inventory record;
  // a part on file refreshes the line.
  virtual void apply_to_inventory(InvoiceJob& job, OrderLine& line) = 0;
  virtual void append_serial(const InvoiceJob& job, const OrderLine& line) = 0;
  virtual void append_history_line(const InvoiceJob& job, const OrderLine& line) = 0;
  // " Invoicing... " on row 17 at the start of a copy's lines.
  virtual void show_invoicing() = 0;
  // The card amount and the total differ in whole units: the warning, and one key.
  virtual void card_total_warning(float card_amount, float total) = 0;
  // The time of day for the heading.
  virtual std::string time_text() = 0;
};

// The job-start steps that a continuation page repeats: the time field, and the
// alternate company name for a customer whose price level is above "A".
void start_job_page(InvoiceJob& job, const ProgramConfig& config, InvoiceEffects& effects);

// Prints copy `k` (printer set-up, form, header, lines, totals, label) into `out`.
void print_copy(PrintStream& out, InvoiceJob& job, int k, const ProgramConfig& config,
                const SharedState& state, InvoiceEffects& effects);

// The pieces, for tests and for the continuation page.
void print_page_header(PrintStream& out, const InvoiceJob& job, const ProgramConfig& config,
                       const SharedState& state);
void print_totals(PrintStream& out, InvoiceJob& job, int k, const ProgramConfig& config,
                  const SharedState& state, InvoiceEffects& effects);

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

// The invoice printer's device name: a serial port runs at 9600 baud, 8N1, with a line
// feed after each carriage return.
std::string invoice_device_name(const ProgramConfig& config);

// Sends one whole print job to the invoice printer under the error trap (file 12): the
// command of a "|command" device is started for the job, given every byte, its input
// closed and its exit waited for; a file or device gets every byte written. Returns
// once the printer has the job. A printer that fails or makes no progress for the time
// limit is the printer line of the trap (what it said on row 24, the failure logged);
// a key sends the whole job again, Ctrl+Z leaves without it. `what` names the job in
// the printer log.
void send_to_printer(StationContext& ctx, const std::string& bytes,
                     std::string_view what = "invoice");

// The whole job at the station: the job-entry set-up, the job start (the invoice number
// taken under the lock of daily sales record 1), every copy, and posting, all made into
// one print job and the sale's plan; then the job goes to the printer, then the sale is
// applied to the files and its locks let go, and then the invoice total is shown and the
// cash taken. A reprint takes no number and no lock and posts nothing.
void print_invoice(StationContext& ctx, InvoiceJob& job);

// The totals of a job marked a reprint, as its reprint would print them, with nothing
// sent anywhere (a sale found already on file when its hand-over comes again).
void total_printed_invoice(StationContext& ctx, InvoiceJob& job);

}  // namespace till::station
