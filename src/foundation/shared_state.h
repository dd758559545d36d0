// The values handed from one program of the suite to the next, and the text file they
// travel in: one name=value line per field, in the order below, so that a person can read
// it and the programs we do not own can keep their reserved slots.
#pragma once

#include <string>
#include <string_view>

#include "foundation/program.h"
#include "platform/record_file.h"

namespace till {

// Field order is the order of the file. Truth values are 16-bit integers in the suite
// (0 false, -1 true); in memory they are bools, on file "-1" and "0" (any other non-zero
// number reads as true). Reserved slots belong to other programs and are carried as text.
struct SharedState {
  std::string station_id;           // 1
  std::string caller_id;            // 2
  std::string reserved_3;           // 3
  std::string return_program;       // 4
  int customer_record = 0;          // 5 (16-bit); 0 = no customer
  std::string authorization_reply;  // 6
  std::string card_number;          // 7
  std::string card_expiry;          // 8
  std::string card_type;            // 9
  std::string credit_label;         // 10
  std::string payment_type;         // 11
  std::string salesperson_code;     // 12
  bool credit_invoice = false;      // 13
  bool paid_at_sale = false;        // 14
  bool tax_recompute = false;       // 15
  float tax_rate = 0;               // 16
  bool refund_warning = false;      // 17
  std::string hold_file_name;       // 18
  float order_number = 0;           // 19
  std::string entry_code;           // 20
  std::string reserved_21;          // 21
  std::string data_set_suffix;      // 22
  std::string reserved_23;          // 23
  std::string employee_code;        // 24 (raw bytes: with log-in off the MBF single 10)
  std::string operator_initials;    // 25

  bool operator==(const SharedState&) const = default;
};

// The file form. The report program's block ends before employee_code: its text leaves
// out fields 24 and 25 (a program after it finds them empty).
std::string encode_shared_state(const SharedState& state, ProgramKind kind = ProgramKind::Station);
// Reads the file form. Unknown names and malformed lines are ignored; a missing field is
// empty text or 0; a bad number reads as 0; "\xHH" escapes are undone.
SharedState decode_shared_state(std::string_view text);

// The cards a sale may be paid with, each with the letter the payment prompts take for it:
// the card_type a hand-over carries is one of these names.
struct CardType {
  char key;
  std::string_view name;
};
inline constexpr CardType kCardTypes[] = {
    {'V', "VISA-CARD"}, {'M', "MASTER-CARD"}, {'A', "AMERICAN-EXPRESS"}, {'D', "DISCOVER-CARD"}};
// The card a payment prompt's answer names ("V" ...); empty for any other answer.
inline std::string_view card_type_of_key(std::string_view key) {
  for (const CardType& c : kCardTypes)
    if (key.size() == 1 && key[0] == c.key) return c.name;
  return {};
}

// Where this chain keeps its state.
struct SharedStateFile {
  std::string path;    // absolute
  bool fresh = false;  // TILL_STATE was unset: the chain starts here with an empty state
};

// TILL_STATE when set; otherwise a new file "TILLSTATE.TXT" in the working directory
// (the station's directory). Either way TILL_STATE is exported with the absolute path, so
// every program started from here finds the same file.
SharedStateFile shared_state_file_from_environment();

// The state the previous program left. A fresh chain, or a named file that does not
// exist, gives the empty state; a fresh chain also creates the file at once (so a program
// that chains away before saving still hands on a valid file).
SharedState load_shared_state(FileSystem& fs, const SharedStateFile& file);

// Replaces the file with the state, whole or not at all (BasicError from the file system
// on failure; the old file then stays as it was).
void save_shared_state(FileSystem& fs, const std::string& path, const SharedState& state,
                       ProgramKind kind = ProgramKind::Station);
// The same in two steps (FileSystem::prepare_replacement): the new file written and
// flushed now, put in place by its commit().
std::unique_ptr<FileSystem::Replacement> prepare_shared_state_save(
    FileSystem& fs, const std::string& path, const SharedState& state,
    ProgramKind kind = ProgramKind::Station);

}  // namespace till
