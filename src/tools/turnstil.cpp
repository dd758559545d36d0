// turnstil: stands in for the name look-up and the held-order report. The look-up
// ("ATILLMAIN") finds customers by the first letters of their name through the
// alphabetic index and hands the chosen one back to the station; held orders ("HOLD")
// are not kept in this installation.
#include <vector>

#include "tools/standin.h"

using namespace till;

namespace {

constexpr int kPageSize = 9;

// Index entries whose key begins with the typed letters (keys are upper case). A
// deleted customer keeps its place in the index under "(DELETED)"; a sale is never
// started for one, so the look-up does not offer them.
std::vector<IndexEntry> matches(standin::Context& c, const std::string& prefix) {
  const std::string customers = customer_file_name("");
  auto index = c.fs.open_records(path_in(c.data_dir, alphabetic_index_name(customers)),
                                 kAlphabeticIndexRecordLength);
  std::vector<IndexEntry> found;
  for (IndexEntry& e : read_alphabetic_index(*index)) {
    if (e.key.starts_with("(DELETED)")) continue;
    if (e.key.compare(0, prefix.size(), prefix) == 0) found.push_back(std::move(e));
  }
  return found;
}

[[noreturn]] void back_to_station(standin::Context& c, int record) {
  c.state.caller_id = "ATILLMAIN";
  c.state.customer_record = record;
  throw ChainTo{"TILLMAIN"};
}

// One page of matches; returns the chosen record, 0 for the next page, -1 to type anew.
int choose(standin::Context& c, const std::vector<IndexEntry>& found, size_t first) {
  Screen& s = c.screen;
  for (int row = 7; row <= 21; ++row) s.at(row, 4, standin::blanks(74));
  size_t shown = 0;
  for (; shown < kPageSize && first + shown < found.size(); ++shown) {
    const IndexEntry& e = found[first + shown];
    standin::say(s, int(8 + shown),
                 std::to_string(shown + 1) + "  " +
                     std::to_string(customer_number_of_record(e.record)) + "  " + rtrim(e.key));
  }
  if (shown == 0) standin::say(s, 8, "No customer name begins with these letters.", 12);
  standin::say(
      s, 20, "1-" + std::to_string(shown) + " choose, Enter more, Bksp type again, Esc back ", 14);
  for (;;) {
    c.input.read_key();
    const int key = c.input.last_key;
    if (key == keycode::kEsc) back_to_station(c, 0);
    if (key == keycode::kEnter) return 0;
    if (key == keycode::kBackspace) return -1;
    if (key >= '1' && key < '1' + int(shown)) return found[first + size_t(key - '1')].record;
    s.error_tone();
  }
}

void name_lookup(standin::Context& c) {
  Screen& s = c.screen;
  for (;;) {
    standin::draw_frame(s, "NAME LOOK-UP");
    standin::say(s, 5, "First letters of the name: ", 14);
    c.input.line(CharClass::any_printable, 20, true);
    if (c.input.last_key == keycode::kEsc) back_to_station(c, 0);
    const std::vector<IndexEntry> found = matches(c, c.input.entry_text);
    size_t first = 0;
    for (;;) {
      const int picked = choose(c, found, first);
      if (picked > 0) back_to_station(c, picked);
      if (picked < 0) break;
      first = first + kPageSize < found.size() ? first + kPageSize : 0;
    }
  }
}

void held_orders(standin::Context& c) {
  standin::draw_frame(c.screen, "OPEN ORDER REPORT");
  standin::show_caller(c, 5);
  standin::say(c.screen, 8, "Held orders are not kept in this installation.");
  standin::say(c.screen, 20, "Press any key to go back to the station ", 14);
  c.input.read_key();
  c.state.caller_id = "NONE";
  throw ChainTo{"TILLMAIN"};
}

void turnstil(standin::Context& c) {
  if (c.state.caller_id == "ATILLMAIN") name_lookup(c);
  held_orders(c);
}

}  // namespace

constexpr std::string_view kAbout =
    "Stands in for the suite's name look-up and held-order report: finds a customer\n"
    "by the first letters of the name and hands it back to the station.\n";

int main(int argc, char** argv) {
  return standin::run(argc, argv, ProgramKind::Station, {"turnstil", kAbout, "tillmain(1)"},
                      turnstil);
}
