// What every stand-in for the suite's other programs shares: the console, the shared
// state handed over, a framed screen with a title, and the chain to the next program.
// A stand-in is small on purpose: it shows what it was handed and hands control back.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "basic/fields.h"
#include "foundation/chain.h"
#include "foundation/command_line.h"
#include "foundation/customer.h"
#include "foundation/error_trap.h"
#include "foundation/input.h"
#include "foundation/program_main.h"
#include "foundation/screen.h"
#include "foundation/shared_state.h"
#include "platform/console.h"
#include "platform/programs.h"
#include "platform/record_file.h"
#include "records/file_replacement.h"

namespace till::standin {

struct Context {
  Screen& screen;
  Input& input;
  SharedState& state;
  FileSystem& fs;
  std::string data_dir;
  std::string station;  // TILL_STATION: the station's own number, empty when unset
  Clock& clock;
  Printers& printers;
  ErrorTrap& trap;
};

inline std::string blanks(int n) {
  return std::string(size_t(n), ' ');
}

// A blue screen with a double frame and the title centred in the top edge.
inline void draw_frame(Screen& s, std::string_view title) {
  s.set_colour(15, 1);
  s.screen_function(1);
  s.set_colour(11, 1);
  s.at(2, 3, char(201) + std::string(74, char(205)) + char(187));
  for (int row = 3; row <= 22; ++row) {
    s.at(row, 3, std::string(1, char(186)));
    s.at(row, 78, std::string(1, char(186)));
  }
  s.at(23, 3, char(200) + std::string(74, char(205)) + char(188));
  const std::string t = " " + std::string(title) + " ";
  s.set_colour(14, 1);
  s.at(2, int(41 - t.size() / 2), t);
  s.set_colour(15, 1);
}

// Text inside the frame.
inline void say(Screen& s, int row, std::string_view text, int fg = 15) {
  s.set_colour(fg, 1);
  s.at(row, 6, text);
  s.set_colour(15, 1);
}

// One line naming where the stand-in was started from.
inline void show_caller(Context& c, int row) {
  say(c.screen, row, "Started with caller identifier \"" + c.state.caller_id + "\".", 7);
}

// The customer handed over in customer_record, by number and name.
inline void show_customer(Context& c, int row) {
  const int record = c.state.customer_record;
  if (record <= 1) {
    say(c.screen, row, "No customer was handed over (record " + std::to_string(record) + ").", 7);
    return;
  }
  CustomerFile file = CustomerFile::open(c.fs, c.data_dir, customer_file_name(""));
  const CustomerRecord customer = file.read(record);
  say(c.screen, row,
      "Customer " + std::to_string(customer_number_of_record(record)) + " (record " +
          std::to_string(record) + "): " + rtrim(customer.company_name));
}

// A program this installation does not have: what it is, then any key back to the
// station with nothing pending.
[[noreturn]] inline void not_installed(Context& c, std::string_view title, std::string_view what) {
  draw_frame(c.screen, title);
  show_caller(c, 5);
  say(c.screen, 8, what);
  say(c.screen, 10, "It is not part of this installation.", 7);
  say(c.screen, 20, "Press any key to go back to the station ", 14);
  c.input.read_key();
  c.state.caller_id = "NONE";
  throw ChainTo{"TILLMAIN"};
}

// Runs one stand-in: --help and --version first, then its body draws, reads keys and
// ends by throwing ChainTo (or by returning, which ends the suite). Exit status as the
// station's: 3 when a key script is used up, 1 when nothing could be started.
inline int run(int argc, char** argv, ProgramKind kind, const ProgramAbout& about,
               const std::function<void(Context&)>& body) {
  if (std::optional<int> answered = answer_command_line(argc, argv, about)) return *answered;
  const std::string name(about.program);
  const char* program_name = name.c_str();
  std::optional<ProgramEnvironment> env = open_program_environment(program_name, true);
  if (!env) return 1;
  FileSystem& fs = *env->fs;
  SharedState& state = env->state;
  Screen screen(*env->console, kind);
  Input input(screen);
  ErrorTrap trap(kind, screen, input, state);
  Context ctx{screen, input, state, fs, env->data_dir, env->station, *env->clock, *env->printers,
              trap};
  ChainSite site{kind, screen, trap, fs, *env->starter, state, env->state_file.path, {}};
  // A stand-in that reads the customer file, or hands a customer's record on, is seen by
  // tilldata for its run, and does not start while customer files are being replaced.
  const CustomerReader* reader = customer_reader(about.program);
  const RunHold hold = reader ? hold_for_run(fs, env->data_dir, *reader) : RunHold{};
  std::string next;
  const int status = run_giving_terminal_back(program_name, *env->console, screen, [&] {
    if (reader) refuse_while_files_are_replaced(fs, env->data_dir);
    try {
      try {
        body(ctx);
      } catch (const BasicError& e) {
        trap.fail(e.code(), 1);
      }
    } catch (const ChainTo& chain) {
      next = chain.program;
    }
    return 0;
  });
  if (status != 0) return status;
  if (!next.empty()) {
    try {
      return start_next_program(site, next);
    } catch (const ScriptExhausted&) {
      env->console->finish(screen.image());
      return kExitScriptUsedUp;
    }
  }
  // Quitting the suite: the state is kept for whoever starts it next with TILL_STATE.
  try {
    save_shared_state(fs, env->state_file.path, state, kind);
  } catch (const BasicError&) {
  }
  env->console->finish(screen.image());
  return 0;
}

}  // namespace till::standin
