// The station's part in the shop's day: the copy it keeps of each invoice job for
// reprints, the record of how each sale was paid (and where, and by whom) that the X and
// Z reports read, and the start-up warning of a business date behind the calendar or
// already closed. Each is called from one place of the sale's flow or the start-up.
#pragma once

#include <string>

#include "station/invoice_job.h"
#include "station/posting.h"
#include "station/sale_plan.h"
#include "station/station_context.h"

namespace till::station {

// Keeps a copy of a new invoice's (or credit memo's) whole print job in the station's
// copy file of the business date (records/invoice_copies.h), flushed, before the job is
// sent: a job the printer may never have had (the station stopped while it printed)
// can then still be printed again. It takes no lock of the shop and is not part of the
// sale: when it cannot be written the sale goes on all the same, and the printer log
// says that the copy is missing. Never throws.
void keep_invoice_copy(StationContext& ctx, const InvoiceJob& job, const std::string& bytes);

// The sale's record in the tender file TENDERS.DAT, computed into the sale's writes with
// the rest of posting (so it is on file exactly when the sale is): the invoice number,
// business date, time, station, operator, kind, tender, card type, terms, totals.
void plan_tender_record(const Sale& sale, SaleBooks& books, StepLog& log);

// The start-up warnings of the business date, each with its key: a business date
// before the calendar's day (or none at all), and a business date whose Z report has
// closed it. Nothing is changed.
void warn_of_business_date(StationContext& ctx);

// The third line of the warning of an invoice whose printout may be missing.
std::string reprint_advice(int invoice_number);

}  // namespace till::station
