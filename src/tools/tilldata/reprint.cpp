// `tilldata reprint INVOICE`: a posted invoice or credit memo printed again exactly as
// its station printed it, from the copy the station kept of its print job; and the
// sending of a whole job to a printer port, which the day's reports share.
#include <charconv>
#include <ostream>

#include "foundation/config.h"
#include "foundation/printer_channel.h"
#include "platform/device.h"
#include "records/day_files.h"
#include "records/invoice_copies.h"
#include "records/sales.h"
#include "station/invoice_print.h"
#include "tools/tilldata/tool.h"

namespace till::tilldata {

namespace {

int invoice_number_of(const std::string& text) {
  int n = 0;
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, n);
  if (text.empty() || r.ec != std::errc() || r.ptr != end || n < 1 || n > kLastInvoiceNumber)
    throw UsageError("'" + text + "' is not an invoice number (1 to " +
                     std::to_string(kLastInvoiceNumber) + ")");
  return n;
}

// The invoice printer the program data names, as the station uses it.
std::string invoice_printer(Tool& tool) {
  const std::string path = tool.path(std::string(kProgramDataFileName));
  require_file(tool, path);
  return stored_invoice_printer(*tool.fs.open_records_for_reading(path, kProgramDataRecordLength));
}

int run_reprint(Tool& tool, const Args& args) {
  check_flags(args, {}, {"--to", "--date"});
  const Args pos = positional(args, {"--to", "--date"});
  if (pos.size() != 1) throw UsageError("reprint needs one invoice number");
  const KeptInvoice kept = kept_invoice(tool, pos[0], option_value(args, "--date"));
  std::string to = option_value(args, "--to");
  if (to.empty()) to = invoice_printer(tool);
  const std::string went = print_to(tool, to, kept.bytes, "reprint of " + kept.name);
  tool.out << kept.name << " printed again on " << went << " (" << kept.bytes.size() << " bytes)\n";
  return 0;
}

}  // namespace

KeptInvoice kept_invoice(Tool& tool, const std::string& number, const std::string& date) {
  const int n = invoice_number_of(number);
  std::optional<std::string> day;
  if (!date.empty()) day = mm_dd_yy(typed_business_date(date, "--date"));
  require_file(tool, tool.path(std::string(kProgramDataFileName)));
  const CopyLookup found = find_posted_copy(tool.fs, tool.data_dir, n, day);
  if (!found.copy) throw ToolError(found.why_not);
  const InvoiceCopy& c = *found.copy;
  return {c.job, std::string(c.credit_memo ? "credit memo " : "invoice ") + std::to_string(n) +
                     " of " + c.business_date + " (station " + c.station_id + ")"};
}

std::string print_to(Tool& tool, const std::string& destination, const std::string& bytes,
                     const std::string& what) {
  const std::optional<PortName> port = parse_port_name(destination);
  // "LPT4:", "PRN:": a port mistyped, never a file that takes its name.
  if (!port && destination.ends_with(':') && destination.find('/') == std::string::npos)
    throw ToolError("'" + destination + "' is not a printer port (" +
                    std::string(port_names_text()) + "); a file of that name is ./" +
                    destination);
  if (!port) {
    try {
      tool.fs.append_file(destination, bytes);
    } catch (const std::exception& e) {
      throw ToolError("cannot write " + destination + ": " + e.what());
    }
    return destination;
  }
  ProgramConfig config;
  config.invoice_printer = destination;
  const std::string device = station::invoice_device_name(config);
  std::unique_ptr<Printers> printers = make_printers_from_environment();
  const std::string described = printers->describe(device);
  PrintJob job{bytes, 0};
  try {
    printers->deliver(device, job, [](const JobWait&) {});
  } catch (const BasicError& e) {
    // The whole story, what the printer said among it (the error's note is the short
    // form of the same words, for a printer line).
    const std::string said = e.what();
    append_printer_log(
        tool.fs, tool.path(std::string(kPrinterLogName)), tool.clock.now(), "tool",
        described + "  " + what + "  error " + std::to_string(e.code()) + ": " + said);
    throw ToolError(described + ": " + what + " not printed: " + said);
  }
  return described;
}

const Command kReprintCommand{
    "reprint",
    "print a posted invoice or credit memo again, as its station printed it",
    "usage: tilldata [--data DIR] reprint INVOICE [--date MM-DD-YY] [--to PORT|FILE]\n\n"
    "Prints invoice (or credit memo) INVOICE again, byte for byte as its station sent\n"
    "it, every copy of the job, from the copy each station keeps of its invoice jobs\n"
    "(INVCOPY-YYYY-MM-DD-STATION.CPY in the data folder, one file per station and\n"
    "business date). The newest invoice of that number is taken; --date picks the\n"
    "business date (MM-DD-YY or YYYY-MM-DD). Only an invoice on file is printed: a\n"
    "printout given up before its sale was posted is refused.\n\n"
    "--to  a port (LPT1: to LPT3:, COM1: to COM4:, mapped by TILL_LPT1 ... as at the\n"
    "      stations) or a file to add the job to; without it, the invoice printer of the\n"
    "      program data (invoice_printer).\n\n"
    "To look at it first: tilldata preview --invoice INVOICE.\n",
    run_reprint,
};

}  // namespace till::tilldata
