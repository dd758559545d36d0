// Serial-number records: every invoiced line with a serial number leaves a record in
// SERIAL.DAT (copy 1 of a new invoice only), so that the number can later be traced to
// the customer, the invoice and the day of the sale.
#pragma once

#include <string>

#include "records/station_files.h"
#include "station/invoice_job.h"
#include "station/sale_plan.h"

namespace till::station {

// The record for one line: the serial number, the customer's name, printed city line
// and phone, the day, the customer and invoice numbers and the part number.
void fill_serial_record(SerialRecord& rec, const InvoiceJob& job, const OrderLine& line,
                        const SharedState& state, const std::string& today);

// Appends the line's record to SERIAL.DAT in the sale's plan, under the lock of record
// 1. The plan opens the file for the first serial-numbered line and keeps it open, with
// the locks of the records it will write, until the sale is applied.
void plan_serial_record(StationContext& ctx, SalePlan& sale, const InvoiceJob& job,
                        const OrderLine& line);

}  // namespace till::station
