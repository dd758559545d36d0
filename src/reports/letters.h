// Form letters from the letter file named by the caller identifier, on letterhead or plain
// paper (PCL), and the address on an envelope.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "basic/print_stream.h"
#include "foundation/config.h"
#include "foundation/customer.h"
#include "reports/roster_context.h"

namespace till::reports {

struct LetterTexts {
  std::string company_name;  // cut at its full stop
  std::string alternate_company_name;
  std::string company_street, company_city, company_state_zip;  // cut
  std::string company_phone, company_fax;
  std::string date_banner;
  std::string letter_name;  // the caller identifier, printed small at the foot
  std::vector<std::string> body;  // the 20 lines of the letter file, 75 characters each
};
LetterTexts letter_texts(const ProgramConfig& config, std::string letter_name,
                         std::vector<std::string> body);
// The first name of the contact: up to its first blank, at least its first character.
std::string first_name(std::string_view contact);
void print_letter(PrintStream& out, const LetterTexts& t, const CustomerRecord& c, int spaces_down);
void print_envelope(PrintStream& out, const CustomerRecord& c);
// The city line of a letter or envelope address.
std::string letter_city_line(const CustomerRecord& c);

// The letter questions of a menu pass (the letterhead, how far down); Esc leaves the
// program.
void letter_start(RosterContext& ctx);
// One customer's letter, and its envelope when the operator asks for one.
void letter_for_customer(RosterContext& ctx, const CustomerRecord& c);
// The run's letters sent as one job, and "Printing Complete!".
void letter_run_end(RosterContext& ctx);

}  // namespace till::reports
