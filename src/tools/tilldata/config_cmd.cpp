// `tilldata config get|set|list`: one named field of #PGM.DAT read or changed alone.
#include <ostream>

#include "foundation/business_day.h"
#include "foundation/config.h"
#include "tools/tilldata/program_data.h"
#include "tools/tilldata/tool.h"

namespace till::tilldata {

namespace {

const ProgramDataField& field_named(const std::string& name) {
  const ProgramDataField* f = find_program_data_field(name);
  if (!f) throw UsageError("no field '" + name + "' (run 'tilldata config list' for the names)");
  return *f;
}

std::unique_ptr<RecordFile> open_program_data(Tool& tool) {
  const std::string path = tool.path(std::string(kProgramDataFileName));
  require_file(tool, path);
  return tool.fs.open_records(path, kProgramDataRecordLength);
}

std::array<uint8_t, kProgramDataRecordLength> read_record(RecordFile& file, int n) {
  std::array<uint8_t, kProgramDataRecordLength> rec{};
  file.read(n, rec);
  return rec;
}

// The business date and the date in words are one date: set together, under the lock,
// and the banner that goes with it said.
int set_business_date(Tool& tool, RecordFile& file, const std::string& value) {
  std::array<uint8_t, kProgramDataRecordLength> checked{};
  set_program_data_value(*find_program_data_field("business_date"), value, checked);
  const std::optional<BusinessDate> date = parse_business_date(value);
  if (!date) throw ToolError("business_date: '" + value + "' is not a date MM-DD-YY");
  write_business_date(file, *date);
  tool.out << "date_banner=" << date_banner_text(*date) << "\n";
  return 0;
}

int run_config(Tool& tool, const Args& args) {
  check_flags(args, {});
  const Args& pos = args;
  if (pos.empty()) throw UsageError("say get, set or list");
  const std::string& verb = pos[0];
  if (verb == "list") {
    if (pos.size() != 1) throw UsageError("list takes no arguments");
    auto file = open_program_data(tool);
    for (const ProgramDataField& f : program_data_fields()) {
      tool.out << f.name << "=" << program_data_value(f, read_record(*file, f.record)) << "\n";
    }
    return 0;
  }
  if (verb == "get") {
    if (pos.size() != 2) throw UsageError("get needs one field name");
    const ProgramDataField& f = field_named(pos[1]);
    auto file = open_program_data(tool);
    tool.out << program_data_value(f, read_record(*file, f.record)) << "\n";
    return 0;
  }
  if (verb == "set") {
    if (pos.size() != 3) throw UsageError("set needs a field name and a value");
    const ProgramDataField& f = field_named(pos[1]);
    auto file = open_program_data(tool);
    if (std::string_view(f.name) == "business_date") return set_business_date(tool, *file, pos[2]);
    // Locked while it is read and written, as a station changing the record would.
    RecordLock lock(*file, f.record);
    auto rec = read_record(*file, f.record);
    set_program_data_value(f, pos[2], rec);
    file->write(f.record, rec);
    return 0;
  }
  throw UsageError("unknown config command '" + verb + "'");
}

}  // namespace

const Command kConfigCommand{
    "config",
    "read or change one field of the program data file #PGM.DAT",
    "usage: tilldata [--data DIR] config list\n"
    "       tilldata [--data DIR] config get NAME\n"
    "       tilldata [--data DIR] config set NAME VALUE\n\n"
    "list shows every named field as NAME=VALUE; get prints one value; set checks VALUE\n"
    "and writes that field's bytes and nothing else. Values: texts up to the field's\n"
    "width (company_name must end with a full stop, business_date is MM-DD-YY and\n"
    "sets date_banner with it, the same date in words), switches Y or N\n"
    "(period_tracking M or N), digit fields as digits, numbers as decimal text, the\n"
    "printer fields (invoice_printer, label_printer, printer_port_N) one of the ports\n"
    "LPT1: to LPT3:, COM1: to COM4:. To open a shop's day, 'tilldata day open' also\n"
    "refuses a date before the one in force and keeps the opening float. Examples:\n"
    "  tilldata config set business_date 12-22-26\n"
    "  tilldata config set date_banner \"December 22, 2026\"\n"
    "  tilldata config set invoice_printer COM1:\n",
    run_config,
};

}  // namespace till::tilldata
