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
#include "station/invoice_job.h"
#include "station/order_load.h"
#include "station/station_steps.h"
#include "station/station_context.h"

namespace till::station {

// What printing shows on the screen besides producing bytes.
class InvoiceEffects {
 public:
  virtual ~InvoiceEffects() = default;
  // " Invoicing... " on row 17 at the start of a copy's lines.
  virtual void show_invoicing() = 0;
  // The time of day for the heading.
  virtual std::string time_text() = 0;
};

// The job-start steps that a continuation page repeats: the time field, and the
// alternate company name for a customer whose price level is above "A".
void start_job_page(InvoiceJob& job, const ProgramConfig& config, InvoiceEffects& effects);

// Prints copy `k` (printer set-up, form, header, lines, totals, label) of the job's sale
// into `out`, from the sale's figures and totals (figure_sale): every copy and every
// reprint prints the very amounts the books hold.
void print_copy(PrintStream& out, InvoiceJob& job, int k, const ProgramConfig& config,
                InvoiceEffects& effects);

// The pieces, for tests and for the continuation page.
void print_page_header(PrintStream& out, const InvoiceJob& job, const ProgramConfig& config);
void print_totals(PrintStream& out, InvoiceJob& job, int k, const ProgramConfig& config);

// A card paid, and its amount and the total differ in whole units (cents are not
// compared): the card warning is due.
bool card_total_differs(const Sale& sale);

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

// The whole job at the station: the sale worked out, its intent on disk, its number
// taken, the copies printed as one job, and the sale written; then the invoice total is
// shown and the cash taken (sale_commit.h). A reprint takes no number and no lock and
// posts nothing.
void print_invoice(StationContext& ctx, InvoiceJob& job);

// The sale of a job marked a reprint worked out again, as its reprint would print it,
// with nothing sent anywhere (a sale found already on file when its hand-over comes
// again).
void total_printed_invoice(StationContext& ctx, InvoiceJob& job);

}  // namespace till::station
