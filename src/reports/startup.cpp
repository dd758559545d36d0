// Start-up of the report program: the program data file, the customer file of the data
// set, and the branch on the caller identifier.
#include "reports/startup.h"

#include <string_view>

#include "records/file_replacement.h"
#include "reports/charts.h"
#include "reports/leaving.h"
#include "reports/locations.h"
#include "reports/menu.h"

namespace till::reports {

namespace {

bool is_letter_caller(std::string_view caller) { return caller.substr(0, 6) == "LETTER"; }

void open_customer_file(RosterContext& ctx) {
  ctx.trap.attempt(loc::data_set, StepKind::config_tail_read, [&] {
    ctx.data_set = roster_data_set(ctx.state.data_set_suffix);
    ctx.state.data_set_suffix = ctx.data_set.suffix;
  });
  ctx.step(file_no::customer, tag::customer_file);
  ctx.trap.attempt(loc::customer_open, [&] {
    ctx.customers.emplace(CustomerFile::open(ctx.fs, ctx.data_dir, ctx.data_set.customer_file));
  });
  ctx.step(file_no::customer, tag::customer_file);
  ctx.trap.attempt(loc::customer_header, [&] { ctx.header = ctx.customers->read_header(); });
}

}  // namespace

void run_roster(RosterContext& ctx) {
  Screen& s = ctx.screen;
  // The trap's way out is the report program's own, set before any step can fail.
  ctx.trap.set_leave_routine([&ctx](LeaveWay way) { leave_after_trap(ctx, way); });
  // The printer channel has no line length of its own, so 135-character lines and
  // control sequences go out unbroken.
  ctx.printer.set_port("LPT1:");
  s.move_cursor(1, 1);
  s.show_cursor(true);

  ctx.step(file_no::program_data, tag::program_data);
  ProgramDataLoad load = load_program_config(
      ProgramKind::Roster, ctx.fs, ctx.data_dir, s, ctx.input,
      [&](int record, const std::function<void()>& step) {
        ctx.step(file_no::program_data, tag::program_data);
        ctx.trap.attempt(loc::program_data_record(record),
                         record >= 8 ? StepKind::config_tail_read : StepKind::ordinary, step);
      });
  ctx.config = std::move(load.config);
  s.set_colour_settings(ctx.config.colour_settings());

  // Held for the run, so that tilldata replaces no customer file under the reports; a
  // replacement under way or stopped half-way refuses the start.
  const RunHold hold = hold_for_run(ctx.fs, ctx.data_dir, *customer_reader("roster"));
  refuse_while_files_are_replaced(ctx.fs, ctx.data_dir);
  open_customer_file(ctx);

  const std::string& caller = ctx.state.caller_id;
  if (caller == "STATE") reference_charts(ctx);
  if (caller == "553") area_code_lookup(ctx);
  if (is_letter_caller(caller)) ctx.letter_name = caller;
  report_menu(ctx);
}

}  // namespace till::reports
