// `tilldata employees add|list`: the operators who log in at the stations (EMP.DAT).
#include <ostream>

#include "basic/fields.h"
#include "records/station_files.h"
#include "tools/tilldata/beside_stations.h"
#include "tools/tilldata/text_encoding.h"
#include "tools/tilldata/tool.h"

namespace till::tilldata {

namespace {

// Both add and list open the file here, so the record length they use has one source,
// EmployeeRecord::kLength.
std::unique_ptr<RecordFile> open_employees(Tool& tool) {
  const std::string path = tool.path(std::string(kEmployeeFileName));
  require_file(tool, path);
  return tool.fs.open_records(path, int(EmployeeRecord::kLength));
}

// Records 2 up to the count in record 1, less one: what log-in searches.
int employee_end(RecordFile& file) {
  const int end = read_record<EmployeeHeader>(file, 1).employee_end();
  // The stored count is one past the last used record. A count below 2 is read as an empty list,
  // so the first employee goes into record 2 and the header in record 1 is not overwritten.
  return end < 2 ? 2 : end;
}

// Initials are typed in capitals at the station, so they are stored in capitals.
std::string checked_initials(const std::string& typed) {
  std::string initials;
  for (unsigned char c : typed) {
    if (c < 33 || c > 126) throw UsageError("initials take letters, digits and marks, no blanks");
    // In ASCII a small letter lies 32 above its capital: 'j' (106) is stored as 'J' (74).
    initials.push_back(char(c >= 'a' && c <= 'z' ? c - 32 : c));
  }
  // Checked after the loop, so "J D" is refused for its blank, while "JD" and an empty argument
  // are refused here.
  if (initials.size() != 3) throw UsageError("initials must be exactly 3 characters");
  return initials;
}

// A text as stored (code page 437), refused when it does not fit.
std::string checked_text(const std::string& what, const std::string& typed, size_t width,
                         Encoding encoding) {
  const std::string value = typed_text(typed, encoding, what);
  if (value.size() > width)
    throw UsageError(what + " has " + std::to_string(value.size()) + " characters; at most " +
                     std::to_string(width) + " fit");
  return value;
}

int add(Tool& tool, const Args& args, const Args& pos) {
  if (pos.size() != 4) throw UsageError("add needs INITIALS NAME CODE");
  const Encoding encoding = encoding_option(args);
  const std::string initials = checked_initials(pos[1]);
  const std::string name = checked_text("the name", pos[2], 28, encoding);
  const std::string code = checked_text("the code", pos[3], 7, encoding);
  check_no_sale_is_pending(tool);
  auto file = open_employees(tool);
  // Record 1 is locked while the list grows, so two additions cannot take one record;
  // then the new record, as every append of the suite locks it.
  auto record_name = [](int64_t n) {
    return n < 2 ? std::string("the header of EMP.DAT")
                 : "record " + std::to_string(n) + " of EMP.DAT";
  };
  const HeldLocks header_lock = take_locks(tool, {WantedLock{file.get(), 1, 1, record_name, {}}});
  EmployeeHeader header = read_record<EmployeeHeader>(*file, 1);
  const int end = employee_end(*file);
  const HeldLocks record_lock =
      take_locks(tool, {WantedLock{file.get(), end, 1, record_name, {}}});
  for (int r = 2; r < end; ++r) {
    if (read_record<EmployeeRecord>(*file, r).initials() == initials)
      throw ToolError("initials " + initials + " are already on file (record " + std::to_string(r) +
                      "); log-in would find only the first");
  }
  if (end >= 32767) throw ToolError("the employee file is full");
  EmployeeRecord e;
  e.raw.fill(' ');
  e.set_initials(initials);
  e.set_employee_name(name);
  e.set_employee_code(code);
  file->write(end, e.bytes());
  header.set_employee_end(int16_t(end + 1));
  file->write(1, header.bytes());
  file->sync();
  tool.out << "added " << initials << " " << text_out(name, encoding) << " as record " << end
           << "\n";
  return 0;
}

int list(Tool& tool, const Args& args, const Args& pos) {
  if (pos.size() != 1) throw UsageError("list takes no arguments");
  const Encoding encoding = encoding_option(args);
  const std::string path = tool.path(std::string(kEmployeeFileName));
  require_file(tool, path);
  auto file = tool.fs.open_records_for_reading(path, int(EmployeeRecord::kLength));
  const int end = employee_end(*file);
  for (int r = 2; r < end; ++r) {
    const EmployeeRecord e = read_record<EmployeeRecord>(*file, r);
    tool.out << e.initials() << "  " << text_out(e.employee_name(), encoding) << "  "
             << text_out(rtrim(e.employee_code()), encoding) << "\n";
  }
  return 0;
}

int run_employees(Tool& tool, const Args& args) {
  check_flags(args, {}, {"--encoding"});
  const Args pos = positional(args, {"--encoding"});
  if (pos.empty()) throw UsageError("say add or list");
  if (pos[0] == "add") return add(tool, args, pos);
  if (pos[0] == "list") return list(tool, args, pos);
  throw UsageError("unknown employees command '" + pos[0] + "'");
}

}  // namespace

const Command kEmployeesCommand{
    "employees",
    "add or list the operators who log in at the stations (EMP.DAT)",
    "usage: tilldata [--data DIR] employees add INITIALS NAME CODE\n"
    "       tilldata [--data DIR] employees list\n\n"
    "add appends an employee: INITIALS are the 3 characters typed at log-in (stored in\n"
    "capitals), NAME is shown as \"You Are Logged in as NAME\" (at most 28 characters),\n"
    "CODE is handed to the other programs of the suite (at most 7 characters). Initials\n"
    "already on file are refused. Log-in is asked only when the program data field\n"
    "require_login is Y (tilldata config set require_login Y).\n"
    "list shows the initials, name and code of every employee in file order. Names are\n"
    "UTF-8 (--encoding cp437: as stored); add locks the records it writes.\n"
    "Example:\n"
    "  tilldata employees add JMD \"JANE M. DOE\" 1001\n",
    run_employees,
};

}  // namespace till::tilldata
