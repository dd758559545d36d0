// The report menu: one pass after another, each from fresh answers through the menu's
// questions to the run they ask for.
#include "reports/menu.h"

#include "reports/individual_labels.h"
#include "reports/letters.h"
#include "reports/menu_screen.h"
#include "reports/options_dialog.h"
#include "reports/printer_setup.h"
#include "reports/selection.h"

namespace till::reports {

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

}  // namespace till::reports
