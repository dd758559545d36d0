// The menu boxes, the operator's log-in, the customer prompt and its dispatch.
#include "station/menu.h"

#include <cmath>

#include "basic/mbf.h"
#include "records/station_files.h"
#include "station/calendar.h"
#include "station/credit_lookup.h"
#include "station/leaving.h"
#include "station/locations.h"

namespace till::station {

namespace {

constexpr int kEmployeeRecordLength = 128;

// Records 2 up to (the count in record 1) - 1, in order and without locks: the first
// whose initials are the answer.
std::optional<EmployeeRecord> find_employee(RecordFile& file, const std::string& initials) {
  const auto header = read_record<EmployeeHeader>(file, 1);
  for (int r = 2; r <= header.employee_end() - 1; ++r) {
    auto e = read_record<EmployeeRecord>(file, r);
    if (e.initials() == initials) return e;
  }
  return std::nullopt;
}

// The letters that answer the customer prompt at once, wherever they are typed.
constexpr std::string_view kCommandLetters = "ABCDHILMNROV";

struct MenuBox {
  int row, col;
  const char* label;
  char hot;
  int hot_col;
};

// The hot letter is printed over the label's own letter (a small "l" for the calendar,
// a capital "N" over the small one of Invoice-Credit).
constexpr MenuBox kMenuBoxes[] = {
    {17, 4, "    Backorders    ", 'B', 8},   {19, 4, "     History      ", 'H', 9},
    {21, 4, "     Calendar     ", 'l', 11},  {17, 27, "  Invoice-Credit  ", 'N', 30},
    {19, 27, "  Inventory Maint.", 'I', 29}, {21, 27, "  Customer Maint. ", 'C', 29},
    {17, 50, " Retrieve Orders  ", 'R', 51}, {19, 50, " Open Order Report ", 'O', 51},
    {21, 50, " Invoice Message  ", 'M', 59},
};

std::string blanks(int n) {
  return std::string(size_t(n), ' ');
}

// A message on the log-in line, then a key.
void login_message(StationContext& ctx, const char* text) {
  Screen& s = ctx.screen;
  s.at(11, 3, blanks(30));
  s.at(11, 3, 10, text);
  s.screen_function(5);
  ctx.input.read_key();
}

enum class LoginResult { logged_in, ask_again };

LoginResult try_login(StationContext& ctx) {
  Screen& s = ctx.screen;
  Input& in = ctx.input;
  SharedState& st = ctx.state;
  s.at(11, 3, 5, blanks(30));
  s.at(11, 3, 4, "Enter Your Initials ");
  s.screen_function(5);

  std::string answer;
  const bool remembered = !st.operator_initials.empty();
  if (remembered) {
    answer = st.operator_initials;
  } else {
    in.line(CharClass::any_printable, 3, true);
    if (in.last_key == keycode::kExtended) restart_station(ctx);
    if (in.last_key == keycode::kEsc) leave_to_main_menu(ctx);
    answer = in.entry_text;
    if (answer.size() < 3) {
      login_message(ctx, " Must Be 3 Digits ");
      return LoginResult::ask_again;
    }
  }

  ctx.step(file_no::employee, tag::employee_file);
  ctx.trap.attempt(loc::employee_open, [&] {
    ctx.files.open(file_no::employee, ctx.fs, ctx.data_path(kEmployeeFileName),
                   kEmployeeRecordLength);
  });
  std::optional<EmployeeRecord> found;
  ctx.trap.attempt(loc::employee_search,
                   [&] { found = find_employee(ctx.files[file_no::employee], answer); });
  if (!found) {
    // Initials carried over from an earlier start that are no longer on file would be
    // tried again for ever; forget them so the operator can log in anew.
    if (remembered) st.operator_initials.clear();
    login_message(ctx, " Invalid Initials ");
    return LoginResult::ask_again;
  }
  st.employee_code = found->employee_code();
  st.salesperson_code = answer;
  st.operator_initials = found->initials();
  s.at(24, 25, 4, "You Are Logged in as ");
  s.screen_function(9);
  s.print(found->employee_name());
  return LoginResult::logged_in;
}

}  // namespace

void draw_menu_boxes(StationContext& ctx) {
  Screen& s = ctx.screen;
  const int shadow_bg = ctx.config.background_colour;
  for (const MenuBox& b : kMenuBoxes) {
    s.at(b.row, b.col, 13, b.label);
    s.set_colour(11, 5);
    s.at(b.row, b.hot_col, std::string(1, b.hot));
    s.set_colour(0, shadow_bg);
    s.at(b.row, b.col + 18, std::string(1, char(220)));
    s.at(b.row + 1, b.col + 1, std::string(18, char(223)));
  }
  s.screen_function(13);
}

void main_menu(StationContext& ctx) {
  Screen& s = ctx.screen;
  for (;;) {
    ctx.state.caller_id = "NONE";
    ctx.state.hold_file_name.clear();
    s.at(9, 2, 9, blanks(29));
    s.screen_function(13);
    draw_menu_boxes(ctx);
    operator_login(ctx);
    while (customer_prompt(ctx) == PromptOutcome::log_in_again) operator_login(ctx);
  }
}

void operator_login(StationContext& ctx) {
  if (!ctx.config.require_login) {
    // Other programs read the code as the MBF single 10 when nobody logs in.
    const auto ten = to_mbf_single(10.0f);
    ctx.state.employee_code.assign(ten.begin(), ten.end());
    return;
  }
  while (try_login(ctx) == LoginResult::ask_again) {
  }
}

namespace {

void draw_customer_prompt(Screen& s) {
  s.at(11, 3, 9, blanks(49));
  s.at(11, 3, 8, "Cust-");
  s.screen_function(9);
  s.print("Number");
  s.screen_function(8);
  s.print(",");
  s.screen_function(9);
  s.print(" A");
  s.screen_function(8);
  s.print("lpha, or ");
  s.screen_function(9);
  s.print(Screen::enter_glyph() + " ");
}

// Only the customers on file: a number past the last one would start a sale that writes
// a record no report shows.
bool customer_on_file(StationContext& ctx, int record) {
  CustomerFileHeader header;
  ctx.step(file_no::customer, tag::customer_number_check);
  ctx.trap.attempt(loc::customer_number_check,
                   [&] { header = ctx.files.customers->peek_header(); });
  return record < header.next_record;
}

// Where a command letter, or Enter alone, leads; an answer that is none of them leads
// back to the menu.
void follow_answer(StationContext& ctx, const std::string& answer, int last_key) {
  SharedState& st = ctx.state;
  if (answer == "N" || answer == "n") {
    st.caller_id = "TURNPIKE";
    run_invoice_credit(ctx);
  } else if (answer == "L" || answer == "l") {
    run_calendar(ctx);
  } else if (answer == "M") {
    st.station_id = "1";
    start_with(ctx, "NOTICES", "WICKET");
  } else if (answer.empty()) {
    st.caller_id = "CASH";
    go_to_order_entry(ctx);
  } else if (last_key == 'A') {
    start_with(ctx, "ATILLMAIN", "TURNSTIL");
  } else if (answer == "O") {
    start_with(ctx, "HOLD", "TURNSTIL");
  } else if (answer == "R") {
    st.caller_id = "RETRIEVE";
    go_to_order_entry(ctx);
  } else if (answer == "C") {
    start_with(ctx, "COUNTER", "PATRONS");
  } else if (answer == "I") {
    start_with(ctx, "COUNTER", "STOCKRM");
  } else if (answer == "B") {
    start_with(ctx, "COUNTER", "PENDING");
  } else if (answer == "H") {
    start_with(ctx, "TILLMAIN", "ARCHIVE");
  }
}

}  // namespace

PromptOutcome customer_prompt(StationContext& ctx) {
  Input& in = ctx.input;
  SharedState& st = ctx.state;
  draw_customer_prompt(ctx.screen);
  in.read_line(CharClass::any_printable,
               LineOptions{.max_length = 5, .capitals = true, .command_keys = kCommandLetters});

  if (in.last_key == keycode::kExtended || in.last_key == keycode::kEsc) {
    if (!ctx.config.require_login) leave_to_main_menu(ctx);
    st.operator_initials.clear();
    return PromptOutcome::log_in_again;
  }

  ctx.screen.at(11, 2, blanks(49));
  st.customer_record = static_cast<int>(std::nearbyint(in.entry_value - 999));
  if (st.customer_record > 1) {
    if (!customer_on_file(ctx, st.customer_record)) {
      st.customer_record = 0;
      login_message(ctx, " Invalid Customer Number ");
      return PromptOutcome::show_menu;
    }
    go_to_order_entry(ctx);
  }
  follow_answer(ctx, in.entry_text, in.last_key);
  return PromptOutcome::show_menu;
}

void lookup_return(StationContext& ctx) {
  Screen& s = ctx.screen;
  s.screen_function(9);
  for (int row = 2; row <= 4; ++row) {
    s.at(row, 8, blanks(32));
    s.at(row, 42, blanks(38));
  }
  s.at(10, 2, blanks(30));
  s.at(11, 2, blanks(49));
  ctx.state.caller_id = "4100A";
  go_to_order_entry(ctx);
}

}  // namespace till::station
