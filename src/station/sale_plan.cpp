// The sale's plan over the station's files.
#include "station/sale_plan.h"

#include "records/accounting.h"
#include "records/sales.h"
#include "records/station_files.h"
#include "station/locations.h"

namespace till::station {

// This switch is the one list of posted files: posted_file_number searches it as well, so a new
// case works in both directions, provided its number is not above invoice_report, where that
// search ends.
const char* posted_file_name(int n) {
  switch (n) {
    case file_no::program_data:
      return "#PGM.DAT";
    case file_no::customer:
      return "I-CUST.DAT";
    case file_no::inventory:
      return "#INV.DAT";
    case file_no::sales:
      return "SALES.DAT";
    case file_no::aging:
      return "I-AGING.DAT";
    case file_no::history:
      return "HISTORY.DAT";
    case file_no::journal:
      return "JOURNAL.DAT";
    case file_no::invoice_report:
      return "INVOIRPT.DAT";
    default:
      return nullptr;
  }
}

// Searches upwards from 1, so 0 is free to mean a name that is not in the switch;
// StationRedoTarget::file then opens such a file by name.
int posted_file_number(std::string_view name) {
  for (int n = 1; n <= file_no::invoice_report; ++n) {
    const char* known = posted_file_name(n);
    // Numbers without a posted file give nullptr, which must not reach the comparison with a
    // string_view.
    if (known && name == known) return n;
  }
  return 0;
}

// An unlisted number throws before ctx_.files is touched.
RecordFile& SalePlan::file(int n) {
  const char* name = posted_file_name(n);
  if (!name) throw BasicError(err::kInvalidArgument, "file " + std::to_string(n) + " is not posted to");
  return plan_.over(ctx_.files[n], name, n);
}

// The opening step runs under open_number and open_tag, while the overlay gets file_number; slot
// only selects the entry in ctx_.files.
RecordFile& SalePlan::open_for_sale(FileSteps& steps, int slot, const std::string& name,
                                    int open_number, std::string_view open_tag, int file_number,
                                    int record_length) {
  steps.run(open_number, open_tag,
            [&] { ctx_.files.open(slot, ctx_.fs, ctx_.data_path(name), record_length); });
  return plan_.over(ctx_.files[slot], name, file_number);
}

RecordFile& SalePlan::serial_file(FileSteps& steps) {
  // Named "(SERIAL)" while it is opened and "(SALES-ORDER)" while its records are
  // written, under the order file's number.
  return open_for_sale(steps, file_slot::serial, std::string(kSerialFileName), file_no::serial,
                       "{II}", file_no::sales_order, SerialHeader::kLength);
}

// The name depends on the drawer suffix; opening and overlay share the employee number.
RecordFile& SalePlan::deposit_file(FileSteps& steps) {
  return open_for_sale(steps, file_slot::deposit, deposit_file_name(ctx_.config.drawer_suffix),
                       file_no::employee, "{J}", file_no::employee, DepositHeader::kLength);
}

}  // namespace till::station
