// Mailing labels as small EPL2 programs for the thermal label printer: those of a label
// run, those of one customer (individual labels), and the label device they go to.
#pragma once

#include <string>
#include <string_view>

#include "basic/print_stream.h"
#include "foundation/customer.h"
#include "reports/roster_context.h"

namespace till::reports {

struct LabelSettings {
  bool bill_to_labels = true;
  bool label_customer_number = false;
  int label_gap = 0;
  int label_column = 1;
};
// The seven set-up lines every label starts with.
void print_label_setup(PrintStream& out);
// One mailing label of a label run; label_count rises for ship-to labels that carry the
// customer number (the feed at the end of the run counts on them).
void print_label(PrintStream& out, const LabelSettings& s, const CustomerRecord& c, int record,
                 int& label_count);
// The city line of a mailing label: the city, the state and the zip.
std::string label_city_line(std::string_view city, std::string_view state_zip);

// The city line of an individual label: the state-and-zip text loses its leading
// blanks, so a blank state leaves only the zip after the city.
std::string individual_city_line(std::string_view city, std::string_view state_zip);
// `quantity` identical labels of one customer, after one set-up block.
void print_individual_labels(PrintStream& out, const CustomerRecord& c, int record, bool ship_to,
                             int quantity, bool label_customer_number);

// The label run on the label device (file 2).
void open_label_device(RosterContext& ctx);
void label_for_customer(RosterContext& ctx, const CustomerRecord& c, int record);
// The feed after a run, a job of its own.
void label_feed(RosterContext& ctx);

}  // namespace till::reports
