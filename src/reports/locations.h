// Every error location of the report program, in one list: each number on the error
// screen names one step, is written here once next to that step's name, and is never
// reused or moved to another step. Start-up 5100-5199, the menu 5200, the options 5300,
// the scan 5400, report lines 5500, letters 5600, labels 5700, individual labels 5800,
// charts 5900; 9000 is a program that could not be started.
#pragma once

#include <string_view>

#include "foundation/chain.h"
#include "foundation/error_trap.h"

namespace till::reports {

// X(name, first, last, step): one step, or (program data) a step per record.
#define TILL_ROSTER_LOCATIONS(X)                                                                 \
  X(program_data, 5101, 5178, "program data #PGM.DAT: record r read (and repaired) at 5100 + r") \
  X(data_set, 5182, 5182, "start-up: naming the customer file of the data set")                  \
  X(customer_open, 5183, 5183, "start-up: opening the customer file")                            \
  X(customer_header, 5184, 5184, "start-up: reading the customer file's record 1")               \
  X(printer_reset, 5201, 5201, "leaving: the printer reset, a job of its own")                   \
  X(leave_printout, 5202, 5202, "leaving: what was printed sent as its job")                     \
  X(range_customer, 5313, 5313, "options: reading the customer of the starting number")          \
  X(scan_open_index, 5401, 5401, "scan: opening the alphabetic or zip index")                    \
  X(lookup_open_index, 5410, 5410, "name look-up: opening the alphabetic index")                 \
  X(lookup_entry, 5411, 5411, "name look-up: reading an index entry")                            \
  X(lookup_bound, 5412, 5412, "name look-up: the alphabetic index's search bound")               \
  X(lookup_customer, 5413, 5413, "name look-up: reading the customer shown")                     \
  X(scan_customers, 5420, 5420, "scan: reading a customer record")                               \
  X(scan_index, 5421, 5421, "scan: reading an index entry")                                      \
  X(report_printer, 5501, 5501, "report: the printed report sent as its job")                    \
  X(letterhead, 5601, 5601, "letters: storing the letterhead switch")                            \
  X(letter_open, 5602, 5602, "letters: opening the letter file")                                 \
  X(letter_read, 5603, 5603, "letters: reading the letter file")                                 \
  X(letter_printer, 5604, 5604, "letters: the run's letters and envelopes sent")                 \
  X(label_feed, 5703, 5703, "labels: the feed at the end of a run")                              \
  X(label_queued, 5704, 5704, "labels: the run's labels sent as their job")                      \
  X(individual_customer, 5801, 5801, "individual labels: reading the customer")                  \
  X(individual_printer, 5802, 5802, "individual labels: the labels sent as their job")           \
  X(chart_file, 5901, 5901, "charts: reading the chart's text file")                             \
  X(outside_any_step, 5999, 5999, "an error that no step caught (main's last resort)")           \
  X(program_start, kChainLocation, kChainLocation, "starting the next program")

namespace loc {
TILL_ROSTER_LOCATIONS(TILL_LOCATION_CONSTANT)

// Reading record r of the program data file.
constexpr int program_data_record(int r) {
  return program_data - 1 + r;
}
}  // namespace loc

// The list, for the test that finds no two steps with one number.
inline constexpr LocationEntry kRosterLocations[] = {TILL_ROSTER_LOCATIONS(TILL_LOCATION_ENTRY)};

// Every step tag of the report program, in one list: the text the error screen shows
// before the file's name, written here once and used by its name.
// X(name, text, steps)
#define TILL_ROSTER_TAGS(X)                                                            \
  X(program_data, "{P}", "start-up: the program data records read")                    \
  X(customer_file, "{S}", "start-up: opening the customer file, reading its record 1") \
  X(customer_read, "{V}", "a customer record read for the customer display")           \
  X(after_display, "{L}", "name look-up: after a customer display")                    \
  X(scan_index, "{C}", "scan: opening the index, its next entry")                      \
  X(scan_customers, "{D}", "scan: a customer record")                                  \
  X(lookup_index, "{F}", "name look-up: opening the alphabetic index, its record 1")   \
  X(lookup_halving, "{G}", "name look-up: a read of the halving search")               \
  X(lookup_back, "{I}", "name look-up: walking back to the first match")               \
  X(lookup_forward, "{H}", "name look-up: stepping forward onto the first match")      \
  X(lookup_answer, "{J}", "name look-up: after the answer at \"is this Correct\"")     \
  X(lookup_entry, "{K}", "name look-up: stepping to the next or previous match")       \
  X(letterhead, "{M}", "letters: storing the letterhead switch")                       \
  X(letter_file, "{N}", "letters: opening and reading the letter file")                \
  X(label_device, "{E}", "labels: the label device's jobs")

namespace tag {
TILL_ROSTER_TAGS(TILL_TAG_CONSTANT)
}  // namespace tag

// The list, for the test that finds each tag written once.
inline constexpr TagEntry kRosterTags[] = {TILL_ROSTER_TAGS(TILL_TAG_ENTRY)};

}  // namespace till::reports
