// Every error location of the station, in one list. The number on the error screen is
// what an operator writes down for the supervisor, so each one names one step, is written
// here once next to that step's name, and is never reused or moved to another step.
// Start-up 100-199, log-in and menu 200-299, invoicing and posting 400-799, credit memos
// and the card exchange 800-999; 9000 is a program that could not be started.
#pragma once

#include <string_view>

#include "foundation/chain.h"
#include "foundation/error_trap.h"

namespace till::station {

// X(name, first, last, step): one step, or (program data) a step per record.
#define TILL_STATION_LOCATIONS(X)                                                                  \
  X(program_data, 101, 178, "program data #PGM.DAT: record r read (and repaired) at 100 + r")      \
  X(day_book_read, 179, 179, "start-up: DAYBOOK.DAT, whether the business date was closed")        \
  X(open_customer, 181, 181, "start-up: opening I-CUST.DAT")                                       \
  X(open_inventory, 182, 182, "start-up: opening #INV.DAT")                                        \
  X(open_sales, 183, 183, "start-up: opening SALES.DAT")                                           \
  X(open_aging, 184, 184, "start-up: opening I-AGING.DAT")                                         \
  X(open_gl_table, 185, 185, "start-up: opening GLTABLE.DAT")                                      \
  X(open_history, 186, 186, "start-up: opening HISTORY.DAT")                                       \
  X(open_journal, 187, 187, "start-up: opening JOURNAL.DAT")                                       \
  X(open_invoice_report, 188, 188, "start-up: opening INVOIRPT.DAT")                               \
  X(open_gl, 189, 189, "start-up: opening GL.DAT")                                                 \
  X(open_supersede, 190, 190, "start-up: opening #USE.DAT")                                        \
  X(header_customer, 191, 191, "start-up: reading the customer file's record 1")                   \
  X(header_sales, 192, 192, "start-up: the invoice counter of SALES.DAT record 1")                 \
  X(header_history, 193, 193, "start-up: reading HISTORY.DAT record 1")                            \
  X(header_journal, 194, 194, "start-up: reading JOURNAL.DAT record 1")                            \
  X(header_invoice_report, 195, 195, "start-up: reading INVOIRPT.DAT record 1")                    \
  X(header_gl, 196, 196, "start-up: reading GL.DAT record 1")                                      \
  X(header_aging, 197, 197, "start-up: I-AGING.DAT record 1, for its almost-full warning")         \
  X(serial_peek, 198, 198, "start-up: SERIAL.DAT record 1, for its almost-full warning")           \
  X(deposit_peek, 199, 199, "start-up: the deposit file's record 1, for its almost-full warning")  \
  X(employee_open, 200, 200, "log-in: opening EMP.DAT")                                            \
  X(employee_search, 201, 201, "log-in: looking the initials up in EMP.DAT")                       \
  X(customer_number_check, 202, 202, "customer prompt: the customer file's end read for a number") \
  X(printer_reset, 210, 210, "end of an invoice: the printer reset")                               \
  X(invoice_number, 402, 402, "{M} taking the invoice number (SALES.DAT record 1)")                \
  X(inventory_read, 403, 403, "{KK} the inventory probe and the part's hash")                      \
  X(inventory_lock, 404, 404, "{LLL} locking and reading the part found")                          \
  X(inventory_write, 405, 405, "{N} the sale update of the part")                                  \
  X(supersede_read, 406, 406, "{JJ} the supersede probe")                                          \
  X(history_line, 407, 407, "{X} a history line record")                                           \
  X(serial_open, 408, 408, "{II} opening SERIAL.DAT")                                              \
  X(serial_record, 409, 409, "{W} a serial-number record")                                         \
  X(aging_header, 412, 412, "{R} the aging file's record 1 and its counter")                       \
  X(aging_record, 413, 413, "{S} the aging record of the sale")                                    \
  X(report_record, 414, 414, "{T} the invoice report record")                                      \
  X(daily_record, 415, 415, "{Z} the day's totals record")                                         \
  X(daily_header, 416, 416, "{AA} the day's record number in SALES.DAT record 1")                  \
  X(journal_entry, 417, 417, "{T1} a journal entry (posting table, accounts, journal)")            \
  X(summary_header, 418, 418, "{h1} the history summary's record 1, the credited invoice's mark")  \
  X(summary_record, 419, 419, "{h2} the history summary record")                                   \
  X(deposit_append, 420, 420, "{J} the deposit file: opened, record 1, the new record")            \
  X(deposit_counter, 421, 421, "{K} the next deposit record number stored")                        \
  X(invoice_counter, 422, 422, "{U} the next invoice number in SALES.DAT record 1")                \
  X(redo_write, 423, 423, "{Y1} the sale's plan written into the station's redo file")             \
  X(sale_apply, 424, 424, "{Y} writing the sale's records to the data files")                      \
  X(redo_mark, 425, 425, "{Y2} the sale marked applied, the hand-over used up")                    \
  X(redo_replay, 426, 426, "{Y3} completing the sales that stations left pending")                 \
  X(tender_record, 427, 427, "{T2} the sale's record in the tender file TENDERS.DAT")              \
  X(order_open, 450, 450, "{F2} opening the station order file")                                   \
  X(order_read, 451, 451, "{F2} reading the station order file")                                   \
  X(order_customer, 452, 452, "{H} locking and reading the sale's customer")                       \
  X(order_customer_past_end, 453, 453, "{H} a sale's customer at or past the customer file's end") \
  X(printer_job, 480, 480, "{O} sending the invoice to the printer")                               \
  X(untagged_file_step, 499, 499, "a file step of invoicing whose tag has no number here")         \
  X(customer_write, 700, 700, "{Q} writing the sale's customer record")                            \
  X(hold_file_delete, 701, 701, "{U} deleting the order's hold file")                              \
  X(customer_reread, 703, 703, "{H} the sale's customer read again after a pending sale")          \
  X(credit_history_batch, 801, 801, "{V1} reading the history for the invoice to credit")          \
  X(credit_customer, 802, 802, "{V3} locking and reading the credited invoice's customer")         \
  X(credit_sales_hold, 803, 803, "{M} the credit memo's hold of SALES.DAT record 1")               \
  X(credit_recheck, 804, 804, "{V4} the credited mark read again under that hold")                 \
  X(credit_history_header, 805, 805, "{V1} the history's next free record, read for a look-up")    \
  X(card_batch, 901, 901, "card exchange: writing CREDCARD.BAT")                                   \
  X(card_request, 902, 902, "card exchange: writing REQUEST.TXT")                                  \
  X(card_client, 903, 903, "card exchange: running the card client")                               \
  X(card_reply_open, 904, 904, "card exchange: opening RESPONSE.TXT")                              \
  X(card_reply_read, 905, 905, "card exchange: reading RESPONSE.TXT")                              \
  X(card_reply_remove, 906, 906, "card exchange: removing RESPONSE.TXT")                           \
  X(card_activity, 907, 907, "card exchange: the card activity mark of the program data")          \
  X(card_old_reply_remove, 908, 908, "card exchange: an old RESPONSE.TXT removed first")           \
  X(card_update, 921, 921, "payment: the customer's card number and expiry written")               \
  X(outside_any_step, 999, 999, "an error that no step caught (main's last resort)")               \
  X(program_start, kChainLocation, kChainLocation, "starting the next program")

namespace loc {
// Expands the list once into named constants, so a step is written as loc::printer_reset and not
// as a bare 210; kStationLocations expands the same rows, which keeps names and table from
// drifting apart. A name used twice fails to compile, but two rows sharing a number compile
// quietly, which is why the table is there for a test. A new row needs its trailing backslash
// unless it is the last. Commas inside the quoted step texts are harmless, because a string
// literal is one macro argument. The last row takes its number from kChainLocation, so that one is
// changed in foundation/chain.h.
TILL_STATION_LOCATIONS(TILL_LOCATION_CONSTANT)

// Reading record r of the program data file.
constexpr int program_data_record(int r) {
  // Records count from 1 and program_data is the number of record 1, hence the minus one: record 1
  // gives 101 - 1 + 1 = 101 and record 78 gives 178, the last number of the program_data row. The
  // range of r is not checked here, so the caller must keep it within 1 to 78. Record 0 would give
  // 100 and record 79 would give 179, which no row names, and record 81 would give 181, the number
  // of open_customer. If the file gains records, the row's last number must grow too, and only 179
  // and 180 are free before open_customer.
  return program_data - 1 + r;
}
}  // namespace loc

// The list, for the test that finds no two steps with one number.
inline constexpr LocationEntry kStationLocations[] = {TILL_STATION_LOCATIONS(TILL_LOCATION_ENTRY)};

// Every step tag of the station, in one list: the text the retry line and the error
// screen show before the file's name, written here once and used by its name. A tag
// that several steps have always shown is one name, used by each of them; a tag that
// names one step of the list above has that step's name.
// X(name, text, steps)
#define TILL_STATION_TAGS(X)                                                                \
  X(program_data, "{A}", "start-up: a program data record read")                            \
  X(day_book_read, "{A1}", "start-up: DAYBOOK.DAT, whether the business date was closed")   \
  X(open_customer, "{BB}", "start-up: opening I-CUST.DAT")                                  \
  X(open_inventory, "{CC}", "start-up: opening #INV.DAT")                                   \
  X(sales_at_start, "{DD}", "start-up: opening SALES.DAT, its record 1, the pending sales") \
  X(aging_and_gl_table, "{EE}", "start-up: I-AGING.DAT and GLTABLE.DAT opened, aging's 1")  \
  X(open_history, "{GG}", "start-up: opening HISTORY.DAT")                                  \
  X(open_journal, "{D}", "start-up: opening JOURNAL.DAT")                                   \
  X(invoice_report_and_printer, "{IIa}", "opening INVOIRPT.DAT; the printer reset")         \
  X(open_gl, "{D1}", "start-up: opening GL.DAT")                                            \
  X(open_supersede, "{IId}", "start-up: opening #USE.DAT")                                  \
  X(employee_file, "{E}", "log-in: opening EMP.DAT and looking the initials up")            \
  X(customer_number_check, "{CN}", "customer prompt: the customer file's end read")         \
  X(order_file, "{F2}", "opening and reading the station order file")                       \
  X(order_customer, "{H}", "locking and reading the sale's customer")                       \
  X(invoice_number, "{M}", "taking the invoice number (SALES.DAT record 1)")                \
  X(inventory_read, "{KK}", "the inventory probe and the part's hash")                      \
  X(inventory_lock, "{LLL}", "locking and reading the part found")                          \
  X(inventory_write, "{N}", "the sale update of the part")                                  \
  X(supersede_read, "{JJ}", "the supersede probe")                                          \
  X(history_line, "{X}", "a history line record")                                           \
  X(serial_open, "{II}", "opening SERIAL.DAT")                                              \
  X(serial_record, "{W}", "a serial-number record")                                         \
  X(aging_header, "{R}", "the aging file's record 1 and its counter")                       \
  X(aging_record, "{S}", "the aging record of the sale")                                    \
  X(report_record, "{T}", "the invoice report record")                                      \
  X(daily_record, "{Z}", "the day's totals record")                                         \
  X(daily_header, "{AA}", "the day's record number in SALES.DAT record 1")                  \
  X(journal_entry, "{T1}", "a journal entry (posting table, accounts, journal)")            \
  X(summary_header, "{h1}", "the history summary's record 1, the credited invoice's mark")  \
  X(summary_record, "{h2}", "the history summary record")                                   \
  X(deposit_append, "{J}", "the deposit file: opened, record 1, the new record")            \
  X(deposit_counter, "{K}", "the next deposit record number stored")                        \
  X(invoice_counter, "{U}", "the next invoice number in SALES.DAT record 1")                \
  X(redo_write, "{Y1}", "the sale's intent written into the station's side file")           \
  X(sale_apply, "{Y}", "writing the sale's records to the data files")                      \
  X(redo_mark, "{Y2}", "the side file cleared, the hand-over used up, a number voided")     \
  X(redo_replay, "{Y3}", "completing the sales stations left pending; the register")        \
  X(tender_record, "{T2}", "TENDERS.DAT: record 1, the sale's record, the counter stored")  \
  X(customer_write, "{Q}", "writing the sale's customer record")                            \
  X(printer_job, "{O}", "sending the invoice to the printer")                               \
  X(card_update, "{CU}", "payment: the customer's card number and expiry written")          \
  X(credit_history, "{V1}", "reading the history for the invoice to credit")                \
  X(credit_customer, "{V3}", "locking and reading the credited invoice's customer")         \
  X(credit_recheck, "{V4}", "the credited invoice's own lock, its mark read again")         \
  X(card_batch, "{CB}", "card exchange: writing CREDCARD.BAT")                              \
  X(card_request, "{RQ}", "card exchange: writing REQUEST.TXT")                             \
  X(card_reply, "{RS}", "card exchange: RESPONSE.TXT removed, read, removed")               \
  X(card_activity, "{CA}", "card exchange: the card activity mark of the program data")

namespace tag {
TILL_STATION_TAGS(TILL_TAG_CONSTANT)
}  // namespace tag

// The list, for the test that finds each tag written once.
inline constexpr TagEntry kStationTags[] = {TILL_STATION_TAGS(TILL_TAG_ENTRY)};

// The file steps of invoicing and posting that run through StationSteps are named by
// the tag the retry line shows; this is their number.
struct TaggedLocation {
  // The tag is kept with its braces and exact letter case, as the step passes it: "{h1}" is lower
  // case, "{T1}" is not. It has to be matched whole, since some tags begin alike: "{K}" is the
  // deposit counter at 421 while "{KK}" is the inventory probe at 403, and "{Y}", "{Y1}", "{Y2}"
  // and "{Y3}" are four different steps. The view owns no text; it points at a string literal,
  // which lasts for the whole run, so an entry must not be built from a temporary string.
  std::string_view tag;
  // Filled from a loc constant and not from a digit, so the number is still written only in the
  // list above. It holds a single number, which suits the steps used here because each of their
  // rows has the same first and last; a row covering a range, such as program_data, would need its
  // record number worked out separately.
  int location;
};
inline constexpr TaggedLocation kInvoicingTagLocations[] = {
    {tag::invoice_number, loc::invoice_number},   {tag::inventory_read, loc::inventory_read},
    {tag::inventory_lock, loc::inventory_lock},   {tag::inventory_write, loc::inventory_write},
    {tag::supersede_read, loc::supersede_read},   {tag::history_line, loc::history_line},
    {tag::serial_open, loc::serial_open},         {tag::serial_record, loc::serial_record},
    {tag::aging_header, loc::aging_header},       {tag::aging_record, loc::aging_record},
    {tag::report_record, loc::report_record},     {tag::daily_record, loc::daily_record},
    {tag::daily_header, loc::daily_header},       {tag::journal_entry, loc::journal_entry},
    {tag::summary_header, loc::summary_header},   {tag::summary_record, loc::summary_record},
    {tag::deposit_append, loc::deposit_append},   {tag::deposit_counter, loc::deposit_counter},
    {tag::invoice_counter, loc::invoice_counter}, {tag::sale_apply, loc::sale_apply},
    {tag::redo_write, loc::redo_write},           {tag::redo_mark, loc::redo_mark},
    {tag::redo_replay, loc::redo_replay},         {tag::tender_record, loc::tender_record},
    {tag::sales_at_start, loc::header_sales},
};

}  // namespace till::station
