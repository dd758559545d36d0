// Start-up, the report menu and the way out of the report program.
#include <string_view>

#include "foundation/chain.h"
#include "reports/locations.h"
#include "reports/roster.h"

namespace till::reports {

namespace {

constexpr std::string_view kEnterGlyph = "\x11\xC4\xD9";

// One piece of a screen row: a colour code and its text.
struct Piece {
  int code;
  std::string_view text;
};
struct ScreenRow {
  int row, col;
  Piece pieces[6];  // unused pieces have code 0
};

void draw_row(Screen& s, const ScreenRow& r) {
  s.move_cursor(r.row, r.col);
  for (const Piece& p : r.pieces) {
    if (p.code == 0) break;
    s.screen_function(p.code);
    s.print(p.text);
  }
}

// The report menu as the operator sees it; the answers are typed left of each question.
const ScreenRow kMenuRows[] = {
    {2, 30, {{4, "  CUSTOMER REPORTS                              "}}},
    {5, 28, {{6, "Print Labels "}, {7, "(Y/N) "}}},
    {7, 28, {{6, "Print By State "}, {7, "(Y/N) "}}},
    {9, 28, {{7, "A"}, {6, "bbreviated, "}, {7, "C"}, {6, "omplete, or "}, {7, "D"}, {6, "eleted"}}},
    {11, 28, {{6, "Price Level "}, {7, "A-D"}, {6, " or "}, {7, "\x11\xC4\xD9 "}, {6, "for All "}}},
    {12, 28, {{6, "Minimum $YTD Sales to Report or "}, {7, kEnterGlyph}}},
    {13, 28, {{7, "N"}, {6, "umerically,"}, {7, " A"}, {6, "lphabetically or"}, {7, " Z"}, {6, "ip"}}},
    {15, 25, {{6, "Approaching Credit Limit Within 10% (Y/N)"}}},
    {16, 25, {{6, "Enter "}, {7, "Sales-Code Initials "}, {6, "or "}, {7, kEnterGlyph}, {6, " for All"}}},
    {17, 25, {{6, "Enter "}, {7, "STARTING "}, {6, "Customer Number, "}, {7, "A"}, {6, "lpha or "},
              {6, kEnterGlyph}}},
    {18, 25, {{6, "Enter  "}, {7, "ENDING  "}, {6, "Customer Number or "}, {6, kEnterGlyph}}},
    {19, 25, {{6, "Enter Customer "}, {7, "Filter-Code "}, {6, "or "}, {6, kEnterGlyph}}},
    {20, 25, {{6, "Enter Customer's "}, {7, "Last-Sale "}, {6, "Year or "}, {6, kEnterGlyph}}},
    {21, 25, {{6, "Print Customers with eMail Address Only (Y/N)"}}},
    {25, 26, {{6, "Enter an "}, {7, "\x18"}, {6, " for Previous Entry"}}},
};

bool is_letter_caller(std::string_view caller) { return caller.substr(0, 6) == "LETTER"; }

void open_customer_file(RosterContext& ctx) {
  ctx.trap.attempt(loc::data_set, StepKind::config_tail_read, [&] {
    ctx.data_set = roster_data_set(ctx.state.data_set_suffix);
    ctx.state.data_set_suffix = ctx.data_set.suffix;
  });
  ctx.step(file_no::customer, "{S}");
  ctx.trap.attempt(loc::customer_open, [&] {
    ctx.customers.emplace(CustomerFile::open(ctx.fs, ctx.data_dir, ctx.data_set.customer_file));
  });
  ctx.step(file_no::customer, "{S}");
  ctx.trap.attempt(loc::customer_header, [&] { ctx.header = ctx.customers->read_header(); });
}

}  // namespace

void draw_menu(RosterContext& ctx) {
  Screen& s = ctx.screen;
  s.move_cursor(4, 1);
  s.screen_function(7);
  s.screen_function(3);
  for (const ScreenRow& r : kMenuRows) draw_row(s, r);
  s.screen_function(7);
}

void draw_customer_range_prompts(RosterContext& ctx) {
  draw_row(ctx.screen, kMenuRows[9]);
  draw_row(ctx.screen, kMenuRows[10]);
  ctx.screen.screen_function(7);
}

void run_roster(RosterContext& ctx) {
  Screen& s = ctx.screen;
  // The error trap was installed with the context; the printer channel has no line
  // length of its own, so 135-character lines and control sequences go out unbroken.
  ctx.printer.set_port("LPT1:");
  s.move_cursor(1, 1);
  s.show_cursor(true);

  ctx.step(file_no::program_data, "{P}");
  ProgramDataLoad load = load_program_config(
      ProgramKind::Roster, ctx.fs, ctx.data_dir, s, ctx.input,
      [&](int record, const std::function<void()>& step) {
        ctx.step(file_no::program_data, "{P}");
        ctx.trap.attempt(loc::program_data_record(record),
                         record >= 8 ? StepKind::config_tail_read : StepKind::ordinary, step);
      });
  ctx.config = std::move(load.config);
  s.set_colour_settings(ctx.config.colour_settings());

  open_customer_file(ctx);

  const std::string& caller = ctx.state.caller_id;
  if (caller == "STATE") reference_charts(ctx);
  if (caller == "553") area_code_lookup(ctx);
  if (is_letter_caller(caller)) ctx.letter_name = caller;
  report_menu(ctx);
}

void report_menu(RosterContext& ctx) {
  for (;;) {
    ctx.options = fresh_options(ctx.options, !ctx.letter_name.empty(), ctx.header.next_record);
    draw_menu(ctx);
    if (ctx.options.letter_mode) letter_start(ctx);
    const DialogEnd end = options_dialog(ctx);
    if (end == DialogEnd::restart) continue;
    if (end == DialogEnd::individual_labels) {
      individual_labels(ctx);
      continue;
    }
    if (ctx.options.labels) {
      if (!label_readiness(ctx)) continue;
    } else if (ctx.options.to_printer) {
      printer_setup_and_copies(ctx);
    }
    run_report(ctx);
  }
}

// The ways out set the shared state, queue what their exit sends and throw; main closes
// the files and the devices (sending what is queued) once the flow has unwound.
void leave_roster(RosterContext& ctx) {
  ctx.state.caller_id = "DUM";
  // The reset is a job of its own, after whatever was printed has reached the printer.
  ctx.printer.end_job(loc::leave_printout, "printout");
  ctx.printer.send_job("\x1b" "E", loc::printer_reset, "printer reset");
  throw ChainTo{"PATRONS"};
}

void leave_after_trap(RosterContext& ctx, LeaveWay way) {
  switch (way) {
    case LeaveWay::report_exit: leave_roster(ctx);
    case LeaveWay::after_error_screen:
      // The printer may be what failed: its reset is only queued, and main's closing
      // sends it once, whatever happens to it then, so the way to the main menu stays
      // open.
      ctx.printer.out().text("\x1b" "E");
      throw ChainTo{"MAINHUB"};
    case LeaveWay::main_menu:
    case LeaveWay::restart_station:
      ctx.state.caller_id = "DUM";
      throw ChainTo{"MAINHUB"};
  }
  throw ChainTo{"MAINHUB"};
}

}  // namespace till::reports
