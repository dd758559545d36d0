// Printer set-up before printed reports and letters (PCL), the copies question, and the
// label printer prompt before a label run.
#include "reports/printer_setup.h"

#include "reports/locations.h"
#include "reports/screen_rows.h"

namespace till::reports {

std::string page_end() { return std::string(kNormalPitch) + "\n\f"; }

void print_printer_setup(PrintStream& out) {
  out.text("\x1b" "E");
  out.text("\x1b(8U").end();
  out.text("\x1b&l2A");
  out.text("\x1b&l0L");
  out.text("\x1b(s6T");
  out.text("\x1b(s3B");
  out.text(kCompressedPitch);
  out.text("\x1b&l2E");
  out.text("\x1b&a5L");
  out.text("\x1b&l2E");
}

std::string copies_command(char answer) {
  if (answer < '2' || answer > '9') return {};
  return std::string("\x1b&l") + answer + "X";
}

void printer_setup_and_copies(RosterContext& ctx) {
  Screen& s = ctx.screen;
  for (;;) {
    // The set-up begins the run's job; the job goes out when the run has printed.
    print_printer_setup(ctx.printer.out());
    s.screen_function(7);
    clear_row(s, 21);
    s.at(21, 27, 6, "Enter Number of Copies (1-9) ");
    s.screen_function(7);
    s.print("1");
    s.cursor_left();
    ctx.input.read_key();
    // Going back sends the whole set-up again: the printer is then in a known state.
    if (ctx.input.last_key == keycode::kEsc || ctx.input.last_key == keycode::kExtended) continue;
    const char answer = ctx.input.entry_text.empty() ? '1' : ctx.input.entry_text[0];
    ctx.printer.out().text(copies_command(answer));
    return;
  }
}

bool label_readiness(RosterContext& ctx) {
  Screen& s = ctx.screen;
  for (;;) {
    clear_from(s, 20);
    s.at(21, 18, 6, "Please Ready Printer with Labels, Press any Key ");
    s.screen_function(7);
    ctx.input.read_key();
    if (ctx.input.last_key == keycode::kEsc) return false;
    if (ctx.input.last_key == keycode::kExtended) continue;
    s.at(23, 30, 10, "Label Printing in Progress ");
    s.screen_function(7);
    return true;
  }
}

}  // namespace till::reports
