// `tilldata config get|set|list`: one named field of #PGM.DAT read or changed alone.
#include <ostream>

#include "foundation/config.h"
#include "tools/tilldata/beside_stations.h"
#include "tools/tilldata/program_data.h"
#include "tools/tilldata/text_encoding.h"
#include "tools/tilldata/tool.h"

namespace till::tilldata {

namespace {

// Turns a name from the command line into its entry in the field table, which says in which record
// the field lies. An unknown name is a usage error, so the callers may use the result without a
// test.
const ProgramDataField& field_named(const std::string& name) {
  const ProgramDataField* f = find_program_data_field(name);
  if (!f) throw UsageError("no field '" + name + "' (run 'tilldata config list' for the names)");
  return *f;
}

std::unique_ptr<RecordFile> open_program_data(Tool& tool, bool to_write) {
  const std::string path = tool.path(std::string(kProgramDataFileName));
  require_file(tool, path);
  return to_write ? tool.fs.open_records(path, kProgramDataRecordLength)
                  : tool.fs.open_records_for_reading(path, kProgramDataRecordLength);
}

// Reads a whole record, since a field's value is taken from, or put into, the full record's bytes.
std::array<uint8_t, kProgramDataRecordLength> read_record(RecordFile& file, int n) {
  std::array<uint8_t, kProgramDataRecordLength> rec{};
  file.read(n, rec);
  return rec;
}

int run_config(Tool& tool, const Args& args) {
  check_flags(args, {}, {"--encoding"});
  const Args pos = positional(args, {"--encoding"});
  const Encoding encoding = encoding_option(args);
  if (pos.empty()) throw UsageError("say get, set or list");
  const std::string& verb = pos[0];
  if (verb == "list") {
    if (pos.size() != 1) throw UsageError("list takes no arguments");
    auto file = open_program_data(tool, false);
    for (const ProgramDataField& f : program_data_fields()) {
      tool.out << f.name << "="
               << text_out(program_data_value(f, read_record(*file, f.record)), encoding) << "\n";
    }
    return 0;
  }
  if (verb == "get") {
    if (pos.size() != 2) throw UsageError("get needs one field name");
    const ProgramDataField& f = field_named(pos[1]);
    auto file = open_program_data(tool, false);
    tool.out << text_out(program_data_value(f, read_record(*file, f.record)), encoding) << "\n";
    return 0;
  }
  if (verb == "set") {
    if (pos.size() != 3) throw UsageError("set needs a field name and a value");
    const ProgramDataField& f = field_named(pos[1]);
    const std::string value = typed_text(pos[2], encoding, f.name);
    check_no_sale_is_pending(tool);
    auto file = open_program_data(tool, true);
    // Locked while it is read and written, as a station changing the record locks it.
    const HeldLocks lock = take_locks(
        tool, {WantedLock{file.get(), f.record, 1, [](int64_t n) {
                            return "record " + std::to_string(n) + " of " +
                                   std::string(kProgramDataFileName);
                          }, {}}});
    auto rec = read_record(*file, f.record);
    set_program_data_value(f, value, rec);
    file->write(f.record, rec);
    file->sync();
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
    "width (company_name must end with a full stop, business_date is MM-DD-YY),\n"
    "switches Y or N (period_tracking M or N), digit fields as digits, numbers as\n"
    "decimal text, the printer fields (invoice_printer, label_printer, printer_port_N)\n"
    "one of the ports LPT1: to LPT3:, COM1: to COM4:. Examples:\n"
    "  tilldata config set business_date 12-22-26\n"
    "  tilldata config set date_banner \"December 22, 2026\"\n"
    "  tilldata config set invoice_printer COM1:\n"
    "Texts are UTF-8 (--encoding cp437: as stored). set locks the record it writes, as a\n"
    "station does, and waits for a station that holds it (--wait).\n",
    run_config,
};

}  // namespace till::tilldata
