// `tilldata employees add|list`: the operators who log in at the stations (EMP.DAT).
#include <ostream>

#include "basic/fields.h"
#include "records/station_files.h"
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

// Text that is too long is refused, not cut short; an empty value passes.
void check_text(const std::string& what, const std::string& value, size_t width) {
  if (value.size() > width)
    throw UsageError(what + " has " + std::to_string(value.size()) + " characters; at most " +
                     std::to_string(width) + " fit");
  for (unsigned char c : value)
    if (c < 32 || c > 126) throw UsageError(what + " may hold printable characters only");
}

int add(Tool& tool, const Args& pos) {
  // pos[0] is the word "add" itself, hence 4. All arguments are checked before the file is opened.
  if (pos.size() != 4) throw UsageError("add needs INITIALS NAME CODE");
  const std::string initials = checked_initials(pos[1]);
  check_text("the name", pos[2], 28);
  check_text("the code", pos[3], 7);
  auto file = open_employees(tool);
  // Record 1 is locked while the list grows, so two additions cannot take one record.
  RecordLock lock(*file, 1);
  // Read under the lock, so the count is current. The whole header is kept, and only its count is
  // changed before it is written back.
  EmployeeHeader header = read_record<EmployeeHeader>(*file, 1);
  const int end = employee_end(*file);
  for (int r = 2; r < end; ++r) {
    if (read_record<EmployeeRecord>(*file, r).initials() == initials)
      throw ToolError("initials " + initials + " are already on file (record " + std::to_string(r) +
                      "); log-in would find only the first");
  }
  // The count is stored as an int16_t and becomes end + 1, so the last record that can be filled
  // is 32766, which leaves the count at 32767.
  if (end >= 32767) throw ToolError("the employee file is full");
  EmployeeRecord e;
  e.raw.fill(' ');
  e.set_initials(initials);
  e.set_employee_name(pos[2]);
  e.set_employee_code(pos[3]);
  // The employee is written before the count. If the run stops in between, the count still leaves
  // the new record out and the next add reuses it.
  file->write(end, e.bytes());
  header.set_employee_end(int16_t(end + 1));
  file->write(1, header.bytes());
  tool.out << "added " << initials << " " << pos[2] << " as record " << end << "\n";
  return 0;
}

int list(Tool& tool, const Args& pos) {
  if (pos.size() != 1) throw UsageError("list takes no arguments");
  auto file = open_employees(tool);
  const int end = employee_end(*file);
  // With an empty list end is 2, so nothing is printed and the command still succeeds.
  for (int r = 2; r < end; ++r) {
    const EmployeeRecord e = read_record<EmployeeRecord>(*file, r);
    tool.out << e.initials() << "  " << e.employee_name() << "  " << rtrim(e.employee_code())
             << "\n";
  }
  return 0;
}

int run_employees(Tool& tool, const Args& args) {
  check_flags(args, {});
  if (args.empty()) throw UsageError("say add or list");
  if (args[0] == "add") return add(tool, args);
  if (args[0] == "list") return list(tool, args);
  throw UsageError("unknown employees command '" + args[0] + "'");
}

}  // namespace

// The limits of 28 and 7 characters in the usage text repeat those passed to check_text in add;
// change them together.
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
    "list shows the initials, name and code of every employee in file order.\n"
    "Example:\n"
    "  tilldata employees add JMD \"JANE M. DOE\" 1001\n",
    run_employees,
};

}  // namespace till::tilldata
