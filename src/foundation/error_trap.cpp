// The error trap of both programs. The tables say what each error leads to; the rest
// draws the row-25 lines and the error screen and carries the decision out.
#include "foundation/error_trap.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "foundation/chain.h"

namespace till {

namespace {

// 16 to 18 are the text files of the card exchange, which no record file shares; 19 is
// the card deposit file, whose steps are recorded as the employee file's (14) but whose
// full or damaged counter is its own; 20 and 21 are the tender file and the day book; 22,
// the side files N.RDO, is labelled with the name of the file that failed.
const std::array<std::string_view, 22> kStationLabels = {
    "",          "(PROGRAM DATA)", "(CUSTOMER)",     "(INVENTORY)",   "(SALES)",
    "(A/R)",     "(CHECKS)",       "(HISTORY)",      "(JOURNAL)",     "(SALES-ORDER)",
    "(INVOIRPT)", "(SERIAL)",      "(PRINTER)",      "(GL-FILE)",     "(EMPLOYEE)",
    "(SUPERSEDE)", "(CREDCARD.BAT)", "(REQUEST.TXT)", "(RESPONSE.TXT)", "(DEPOSIT)",
    "(TENDERS)", "(DAYBOOK)"};
const std::array<std::string_view, 5> kRosterLabels = {"(PROGRAM-DATA)", "(CUSTOMER)", "(SORT.TMP)",
                                                       "(Alpha-CUST)", "(Zip-CUST)"};

// One case of a table: the error codes it takes (0 fills the unused places) and, when it
// only applies to one kind of step, that step.
struct TrapRow {
  std::array<int, 5> codes;
  bool any_step;
  StepKind step;
  TrapCase action;
};

constexpr TrapRow kStationTable[] = {
    {{err::kOverflow}, false, StepKind::line_entry_conversion, TrapCase::skip_step},
    {{err::kOverflow}, false, StepKind::receivable_fill, TrapCase::skip_step},
    {{err::kDivisionByZero}, false, StepKind::inventory_hash, TrapCase::inventory_repair},
    {{err::kFileNotFound}, false, StepKind::card_reply_read, TrapCase::continue_payment_entry},
    {{err::kFileNotFound}, false, StepKind::hold_file_delete, TrapCase::skip_step},
    {{err::kBadRecordNumber}, false, StepKind::inventory_write_back, TrapCase::skip_step},
    {{err::kInvalidArgument}, false, StepKind::serial_lines_print, TrapCase::skip_step},
    {{err::kDriveNotReady, err::kDeviceUnavailable, err::kOutOfPaper, err::kDeviceFault,
      err::kDeviceTimeout},
     true,
     StepKind::ordinary,
     TrapCase::device_retry_line},
    {{err::kAccessDenied, err::kPathFileAccess},
     true,
     StepKind::ordinary,
     TrapCase::file_retry_line},
};

constexpr TrapRow kRosterTable[] = {
    {{err::kInvalidArgument}, false, StepKind::config_tail_read, TrapCase::skip_step},
    // A print job given up after its time limit is not skipped like other timeouts: the
    // printout would be lost without a word. It gets the printer line, retry or Esc.
    {{err::kDeviceTimeout}, false, StepKind::printer_job, TrapCase::device_retry_line},
    {{err::kOverflow, err::kDeviceTimeout}, true, StepKind::ordinary, TrapCase::skip_step},
    {{err::kBadFileName}, true, StepKind::ordinary, TrapCase::bad_file_name},
    {{err::kDeviceIO}, true, StepKind::ordinary, TrapCase::drive_malfunction},
    {{err::kBadRecordNumber}, true, StepKind::ordinary, TrapCase::skip_step},
    {{err::kDriveNotReady, err::kDeviceUnavailable, err::kOutOfPaper, err::kDeviceFault},
     true,
     StepKind::ordinary,
     TrapCase::device_retry_line},
    {{err::kAccessDenied, err::kPathFileAccess},
     true,
     StepKind::ordinary,
     TrapCase::file_retry_line},
};

template <size_t N>
TrapCase look_up(const TrapRow (&table)[N], int code, StepKind step) {
  for (const TrapRow& row : table) {
    if (!row.any_step && row.step != step) continue;
    for (int c : row.codes)
      if (c != 0 && c == code) return row.action;
  }
  return TrapCase::error_screen;
}

constexpr int kCtrlZ = 26;
constexpr int kEsc = 27;

std::string blanks(int n) {
  return std::string(size_t(n), ' ');
}

}  // namespace

std::string_view file_label(ProgramKind kind, int file_number) {
  if (kind == ProgramKind::Station)
    return file_number >= 0 && file_number < int(kStationLabels.size())
               ? kStationLabels[file_number]
               : "";
  return file_number >= 0 && file_number < int(kRosterLabels.size()) ? kRosterLabels[file_number]
                                                                     : "";
}

TrapCase station_case(int code, StepKind step) {
  return look_up(kStationTable, code, step);
}
TrapCase roster_case(int code, StepKind step) {
  return look_up(kRosterTable, code, step);
}

ErrorTrap::ErrorTrap(ProgramKind kind, Screen& screen, Input& input, SharedState& state)
    : kind_(kind), screen_(screen), input_(input), state_(state) {}

void ErrorTrap::record_file_step(int file, std::string tag) {
  failing_file_ = file;
  location_tag_ = std::move(tag);
}

int ErrorTrap::try_step(const std::function<void()>& step) {
  try {
    step();
    note_.clear();
    about_file_ = 0;
    failing_path_.clear();
    return 0;
  } catch (const BasicError& e) {
    note_ = e.note();
    detail_ = e.what();
    about_file_ = e.file();
    failing_path_ = e.path();
    return e.code();
  }
}

std::string ErrorTrap::label_for(int file) const {
  if (kind_ == ProgramKind::Station && file == kStationFileNamedByItself &&
      !failing_path_.empty())
    return "(" + failing_path_.substr(failing_path_.rfind('/') + 1) + ")";
  return std::string(file_label(kind_, file));
}

bool ErrorTrap::is_leave_key(const Key& k) const {
  if (leave_holds_ > 0) return false;
  return !k.extended && k.code == (kind_ == ProgramKind::Station ? kCtrlZ : kEsc);
}

bool ErrorTrap::attempt(int location, StepKind kind, const std::function<void()>& step) {
  int code = try_step(step);
  while (code != 0) {
    if (code == err::kAccessDenied && trap_case(kind_, code, kind) == TrapCase::file_retry_line) {
      // Another station holds the record, usually for a moment: wait for it.
      code = wait_while_in_use(step);
      continue;
    }
    Decision d = handle_error(code, location, kind);
    switch (d.kind) {
      case Decision::Kind::retry:
        code = try_step(step);
        break;
      case Decision::Kind::skip:
        return false;
      case Decision::Kind::continue_at:
        throw ContinueAt{d.point};
      case Decision::Kind::leave:
        leave(d.way);
    }
  }
  return true;
}

// Tries the step again until it stops meeting a record in use, and returns what it met
// then (0: it ran through). For the first half second the pauses are slept without a
// word and without reading the keyboard, so that keys typed ahead are left for the
// prompt they were meant for; from then on the line says what the station waits for,
// and each pause is a wait for a key, which ends it at once.
int ErrorTrap::wait_while_in_use(const std::function<void()>& step) {
  const int64_t started = wait_clock_->now_us();
  const std::string refused = detail_;
  bool line_shown = false;
  for (int tries = 1;; ++tries) {
    const int64_t waited = (wait_clock_->now_us() - started) / 1000;
    const int pause = retry_pause_ms(waited);
    if (waited < kQuietRetryMs) {
      wait_clock_->pause_ms(int(std::min<int64_t>(pause, kQuietRetryMs - waited)));
    } else {
      if (!line_shown) {
        draw_file_retry_line(err::kAccessDenied);
        line_shown = true;
      }
      if (std::optional<Key> key = screen_.wait_key_for(pause)) {
        clear_retry_line();
        line_shown = false;
        if (is_leave_key(*key)) {
          log_wait(started, tries - 1, refused, "left");
          leave(kind_ == ProgramKind::Station ? LeaveWay::main_menu : LeaveWay::report_exit);
        }
      }
    }
    const int code = try_step(step);
    if (code != err::kAccessDenied) {
      if (line_shown) clear_retry_line();
      log_wait(started, tries, refused, code == 0 ? "got" : "other");
      return code;
    }
  }
}

void ErrorTrap::log_wait(int64_t started_us, int tries, const std::string& what,
                         std::string_view end) {
  if (!wait_log_) return;
  wait_log_("wait station=" + state_.station_id + " file=" + std::to_string(failing_file_) +
            " tag=" + location_tag_ + " started_us=" + std::to_string(started_us) + " waited_us=" +
            std::to_string(wait_clock_->now_us() - started_us) + " tries=" + std::to_string(tries) +
            " end=" + std::string(end) + " what=" + what + "\n");
}

void log_waits_as_the_environment_says(ErrorTrap& trap, FileSystem& fs) {
  const char* path = std::getenv("TILL_WAIT_LOG");
  if (!path || !*path) return;
  trap.set_wait_log([&fs, file = std::string(path)](const std::string& line) {
    try {
      fs.append_file(file, line);
    } catch (const BasicError&) {
      // A measurement that cannot be written is no reason to stop a sale.
    }
  });
}

// The screen from `clear_row` down cleared (colour code 3), the tone, and at
// `row`,`column` of the message the face (character 2) in code 7 followed by the text in
// code 6; colour code 7 after it.
void ErrorTrap::face_message(int clear_row, int row, int column, std::string_view text) {
  screen_.move_cursor(clear_row, 1);
  screen_.screen_function(3);
  screen_.error_tone();
  screen_.at(row, column, 7, "\x02");
  screen_.screen_function(6);
  screen_.print(text);
  screen_.screen_function(7);
}

Decision ErrorTrap::handle_error(int code, int location, StepKind kind) {
  const bool station = kind_ == ProgramKind::Station;
  Decision retry{Decision::Kind::retry};
  switch (trap_case(kind_, code, kind)) {
    case TrapCase::skip_step:
      return Decision{Decision::Kind::skip};

    case TrapCase::inventory_repair:
      face_message(8, 8, 8, " Your Inventory File Needs Repair. Please Contact Your Supervisor ");
      input_.read_key();
      return Decision{Decision::Kind::leave, {}, LeaveWay::restart_station};

    case TrapCase::continue_payment_entry:
      return Decision{Decision::Kind::continue_at, ContinuePoint::payment_type_entry};

    case TrapCase::device_retry_line: {
      Key k = device_retry_line(code);
      if (!is_leave_key(k)) return retry;
      state_.caller_id = station ? "NONE" : "DUM";
      return Decision{Decision::Kind::leave, {}, LeaveWay::main_menu};
    }

    case TrapCase::file_retry_line: {
      Key k = file_retry_line(code);
      if (!is_leave_key(k)) return retry;
      return Decision{
          Decision::Kind::leave, {}, station ? LeaveWay::main_menu : LeaveWay::report_exit};
    }

    case TrapCase::bad_file_name:
      screen_.error_tone();
      screen_.at(12, 24, "Bad File Name - Press Any Key ");
      screen_.wait_key();
      state_.caller_id = "DUM";
      return Decision{Decision::Kind::leave, {}, LeaveWay::main_menu};

    case TrapCase::drive_malfunction:
      face_message(18, 20, 10, " I Have Detected a Drive Malfunction, Please Check Hardware ");
      screen_.wait_key();
      return Decision{Decision::Kind::leave, {}, LeaveWay::report_exit};

    case TrapCase::error_screen:
      show_error_screen(code, location);
      screen_.wait_key();
      return Decision{Decision::Kind::leave, {}, LeaveWay::after_error_screen};
  }
  return Decision{};
}

void ErrorTrap::fail(int code, int location) {
  show_error_screen(code, location);
  screen_.wait_key();
  leave(LeaveWay::after_error_screen);
}

void ErrorTrap::show_error_screen(int code, int location) {
  const bool station = kind_ == ProgramKind::Station;
  screen_.screen_function(1);
  screen_.move_cursor(2, 30);
  screen_.print_number(code);
  screen_.print("< ERROR >");
  screen_.print_number(location);
  screen_.at(4, 11, " Please Write Down These Numbers and Contact Your Supervisor ");
  // The file the failure is about: a file whose steps are recorded under another file's
  // number (for the retry line operators know) is named here by its own label.
  std::string label = label_for(about_file_ != 0 ? about_file_ : failing_file_);
  if (label.empty()) label = label_;
  if (code == err::kDamagedFile) {
    // The one failure that is the file's own: say which file, and that it needs repair
    // rather than a retry.
    screen_.at(6, 11, label + " File Is Damaged: Its Record Counter Is Past Its End");
  } else if (!note_.empty()) {
    // What the failing step itself said (a file whose counter is full, a printer's
    // words), beside the file's label, within the row.
    const std::string line = label.empty() ? note_ : label + " " + note_;
    screen_.at(6, 11, line.substr(0, 70));
  }
  screen_.at(8, 30, station ? "(PROGRAM - TILLMAIN)" : "(PROGRAM - ROSTER)");
  if (station)
    screen_.at(10, 33, "Version 6.0 ");
  else
    screen_.at(10, 34, "Version " + std::string(kVersionText));
}

Key ErrorTrap::device_retry_line(int code) {
  const bool station = kind_ == ProgramKind::Station;
  saved_row_ = screen_.row();
  saved_col_ = screen_.col();
  screen_.error_tone();
  if (station) {
    screen_.at(25, 2, 7, blanks(78));
    screen_.at(25, 11, 6, "Device Error ");
    screen_.screen_function(7);
    screen_.print(std::to_string(code));
    screen_.screen_function(10);
    screen_.print("  Printer is Not Ready  ");
    screen_.screen_function(6);
    screen_.print("Press any key to Retry ");
  } else {
    screen_.at(25, 2, blanks(77));
    screen_.at(25, 5, 6, "Device Error ");
    screen_.screen_function(7);
    screen_.print(std::to_string(code));
    screen_.screen_function(10);
    screen_.print("  Printer is Not Ready  ");
    screen_.screen_function(6);
    screen_.print("Press any key to Retry or ");
    screen_.screen_function(7);
    screen_.print("Esc");
    screen_.screen_function(6);
    screen_.print("ape ");
    screen_.screen_function(7);
  }
  const Screen::Row row_24 = screen_.row_cells(24);
  if (!note_.empty()) show_note_line();
  Key k = screen_.wait_key();
  screen_.put_back_row(24, row_24);
  if (station) screen_.screen_function(7);
  screen_.at(25, 2, blanks(77));
  screen_.move_cursor(saved_row_, saved_col_);
  return k;
}

// What the printer said, in one line above the device line, where the operator looks;
// the row belongs to the screen below and is put back after.
void ErrorTrap::show_note_line() {
  const int fg = screen_.fg(), bg = screen_.bg(), row = screen_.row(), col = screen_.col();
  const int at = kind_ == ProgramKind::Station ? 11 : 5;
  screen_.at(24, 1, 7, blanks(kCols));
  screen_.at(24, at, 7, note_.substr(0, size_t(kCols - at)));
  screen_.set_colour(fg, bg);
  screen_.move_cursor(row, col);
}

void ErrorTrap::draw_file_retry_line(int code) {
  if (std::string label = label_for(failing_file_); !label.empty()) label_ = std::move(label);
  saved_row_ = screen_.row();
  saved_col_ = screen_.col();
  if (kind_ == ProgramKind::Station) {
    screen_.at(25, 2, 5, blanks(78));
    screen_.at(25, 12, 4, location_tag_ + " " + label_);
    screen_.screen_function(10);
    screen_.print(code == err::kAccessDenied ? "  File is in Use  " : "  File Path Error ");
    screen_.screen_function(4);
    screen_.print("Press any key to Retry ");
    screen_.screen_function(5);
  } else {
    screen_.at(25, 2, 7, blanks(77));
    screen_.at(25, 7, 6, location_tag_ + " " + label_);
    screen_.screen_function(10);
    screen_.print("  File is in Use  ");
    screen_.screen_function(6);
    screen_.print("Press any key to Retry or ");
    screen_.screen_function(7);
    screen_.print("Esc");
    screen_.screen_function(6);
    screen_.print("ape ");
    screen_.screen_function(7);
  }
}

void ErrorTrap::clear_retry_line() {
  screen_.at(25, 2, blanks(kind_ == ProgramKind::Station ? 78 : 77));
  screen_.move_cursor(saved_row_, saved_col_);
}

Key ErrorTrap::file_retry_line(int code) {
  draw_file_retry_line(code);
  Key k = screen_.wait_key();
  clear_retry_line();
  return k;
}

void ErrorTrap::leave(LeaveWay way) {
  if (leave_) leave_(way);
  throw ChainTo{"MAINHUB"};
}

}  // namespace till
