// `tilldata show FILE [RECORD] [--json]`: a data file as a person reads it, field by
// field where the layout is known, in hex where it is not.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <ostream>

#include "foundation/config.h"
#include "foundation/customer.h"
#include "records/accounting.h"
#include "records/day_files.h"
#include "records/inventory.h"
#include "records/sales.h"
#include "records/station_files.h"
#include "records/station_register.h"
#include "tools/tilldata/backup.h"
#include "tools/tilldata/program_data.h"
#include "tools/tilldata/tool.h"

namespace till::tilldata {

namespace {

// --- output helpers ----------------------------------------------------------------

std::string json_string(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c > 0x7E) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The backslash itself is written as \x5C, so a backslash in the output always begins an escape: a
// zero byte shows as \x00.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c >= 0x20 && c <= 0x7E && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out + "\"";
}

// The shortest decimal text that reads back as the same value (singles as singles).
template <class T>
std::string shortest(T v) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

const char* records_word(int64_t n) {
  return n == 1 ? " record" : " records";
}

std::string padded(std::string s, size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

// Writes 16 bytes a row: offset, hex, then the same bytes as text with a full stop for each
// unprintable one. A 128-byte record takes 8 rows, with offsets 0000 to 0070.
void hex_dump(std::ostream& out, ConstBytes rec) {
  for (size_t at = 0; at < rec.size(); at += 16) {
    char line[32];
    std::snprintf(line, sizeof line, "  %04zx ", at);
    out << line;
    std::string text;
    for (size_t i = at; i < at + 16; ++i) {
      if (i < rec.size()) {
        char b[4];
        std::snprintf(b, sizeof b, " %02x", rec[i]);
        out << b;
        text += rec[i] >= 0x20 && rec[i] <= 0x7E ? static_cast<char>(rec[i]) : '.';
      } else {
        // Three blanks stand for each missing byte of a short last row, which keeps the text
        // column in line.
        out << "   ";
      }
    }
    out << "  " << text << "\n";
  }
}

std::string hex_string(ConstBytes rec) {
  std::string out;
  for (uint8_t b : rec) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

// --- which file ---------------------------------------------------------------------

std::string upper_base_name(std::string_view path) {
  // Drops the directories and raises only a to z, so data/i-cust.dat gives I-CUST.DAT and is
  // recognised in either case.
  std::string name(path.substr(
      path.find_last_of('/') == std::string_view::npos ? 0 : path.find_last_of('/') + 1));
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

// Ten is the length of I-CUST.DAT. The size test comes first so that name[0] and the compare at
// index 1 stay within the string and the start cannot overlap the ending. Characters between the
// two are accepted, as in I-CUST2.DAT.
bool data_set_file(const std::string& name, char first) {
  return name.size() >= 10 && name[0] == first && name.compare(1, 5, "-CUST") == 0 &&
         name.ends_with(".DAT");
}

// A file whose records the record layouts describe: record 1 may be a header of its own.
struct LayoutFile {
  std::string_view name;  // "" matches DEPOSITn.DAT
  int record_length;
  std::span<const FieldSpec> header;  // empty: record 1 is a data record
  std::span<const FieldSpec> records;
  bool skip_empty_slots = false;  // hash files: empty slots are counted, not listed
};

const LayoutFile* layout_file(const std::string& name) {
  static const LayoutFile kFiles[] = {
      {kInventoryFileName, 384, {}, InventoryRecord::kLayout, true},
      {kSupersedeFileName, 30, {}, SupersedeRecord::kLayout, true},
      {kSalesFileName, 128, SalesHeader::kLayout, DailySalesRecord::kLayout},
      {kHistoryFileName, 128, HistoryHeader::kLayout, HistoryRecord::kLayout},
      {kInvoiceReportFileName, 128, InvoiceReportHeader::kLayout, InvoiceReportRecord::kLayout},
      {kAgingFileName, 128, AgingHeader::kLayout, AgingRecord::kLayout},
      {kGlTableFileName, 32, {}, GlTableRecord::kLayout},
      {kJournalFileName, 128, JournalHeader::kLayout, JournalRecord::kLayout},
      {kGlAccountFileName, 512, GlAccountHeader::kLayout, GlAccountRecord::kLayout},
      {kEmployeeFileName, 128, EmployeeHeader::kLayout, EmployeeRecord::kLayout},
      {kSerialFileName, 128, SerialHeader::kLayout, SerialRecord::kLayout},
      {"", 64, DepositHeader::kLayout, DepositRecord::kLayout},
      {kTenderFileName, 128, DayFileHeader::kLayout, TenderRecord::kLayout},
      {kDayBookFileName, 128, DayFileHeader::kLayout, DayRecord::kLayout},
  };
  for (const LayoutFile& f : kFiles) {
    if (f.name == name) return &f;
    if (f.name.empty() && name.starts_with("DEPOSIT") && name.ends_with(".DAT")) return &f;
  }
  return nullptr;
}

// What the user asked for, filled in by run_show and only read after that. The file is opened by
// path, while name decides how it is shown and heads the output.
struct ShowRequest {
  Tool* tool;
  std::string path;
  std::string name;    // upper-case base name
  int64_t record = 0;  // 0: the whole file
  bool json = false;
};

std::vector<uint8_t> read_record(RecordFile& file, int64_t n) {
  std::vector<uint8_t> rec(static_cast<size_t>(file.record_length()));
  file.read(n, rec);
  return rec;
}

// Tests only the upper end: run_show has refused numbers below 1, and 0, the whole file, passes.
void check_record(const ShowRequest& q, RecordFile& file) {
  if (q.record > file.record_count()) {
    throw ToolError(q.path + " has " + std::to_string(file.record_count()) +
                    " records, no record " + std::to_string(q.record));
  }
}

// --- #PGM.DAT ------------------------------------------------------------------------

int show_program_data(const ShowRequest& q) {
  auto file = q.tool->fs.open_records_for_reading(q.path, kProgramDataRecordLength);
  check_record(q, *file);
  std::ostream& out = q.tool->out;
  std::vector<std::pair<const ProgramDataField*, std::string>> values;
  for (const ProgramDataField& f : program_data_fields()) {
    if (q.record && f.record != q.record) continue;
    values.emplace_back(&f, program_data_value(f, read_record(*file, f.record)));
  }
  auto is_number = [](const ProgramDataField& f) {
    return f.stored_as == StoredAs::int16 || f.stored_as == StoredAs::single;
  };
  if (q.json) {
    out << "{\"file\":" << json_string(q.name)
        << ",\"record_length\":128,\"records\":" << file->record_count() << ",\"fields\":[";
    for (size_t i = 0; i < values.size(); ++i) {
      const ProgramDataField& f = *values[i].first;
      out << (i ? "," : "") << "{\"name\":" << json_string(f.name) << ",\"record\":" << f.record
          << ",\"offset\":" << f.offset << ",\"width\":" << f.width
          << ",\"value\":" << (is_number(f) ? values[i].second : json_string(values[i].second))
          << "}";
    }
    out << "]";
    if (q.record) out << ",\"hex\":" << json_string(hex_string(read_record(*file, q.record)));
    out << "}\n";
    return 0;
  }
  out << q.name << ": " << file->record_count() << " records of 128 bytes\n";
  out << "record offset width  name                    value\n";
  for (const auto& [f, v] : values) {
    char head[32];
    std::snprintf(head, sizeof head, "%6d %6d %5d  ", f->record, f->offset, f->width);
    out << head << padded(f->name, 24) << (is_number(*f) ? v : quoted(v)) << "\n";
  }
  if (q.record) hex_dump(out, read_record(*file, q.record));
  return 0;
}

// --- customer file ---------------------------------------------------------------------

std::string customer_value(const CustomerRecord& c, const CustomerFieldInfo& f, bool json) {
  // The decoded record is encoded again so that the field table's offsets and widths can pick out
  // each value, with no separate code for each member. What is shown is thus the re-encoded form,
  // not the bytes as read from the file.
  std::array<uint8_t, kCustomerRecordLength> rec{};
  encode_customer(c, rec);
  const auto off = static_cast<size_t>(f.offset);
  switch (f.kind) {
    case CustomerFieldKind::single:
      return shortest(get_single(rec, off));
    case CustomerFieldKind::integer:
      return std::to_string(get_int16(rec, off));
    case CustomerFieldKind::text: {
      const std::string t = rtrim(get_text(rec, off, static_cast<size_t>(f.width)));
      return json ? json_string(t) : quoted(t);
    }
  }
  return {};
}

void customer_json(std::ostream& out, const CustomerRecord& c, int64_t r) {
  out << "{\"record\":" << r
      << ",\"customer_number\":" << customer_number_of_record(static_cast<int>(r));
  for (const CustomerFieldInfo& f : customer_fields()) {
    out << "," << json_string(f.name) << ":" << customer_value(c, f, true);
  }
  out << "}";
}

int show_customers(const ShowRequest& q) {
  CustomerFile file(q.tool->fs.open_records_for_reading(q.path, kCustomerRecordLength));
  check_record(q, file.records());
  std::ostream& out = q.tool->out;
  const CustomerFileHeader h = file.peek_header();
  const int64_t last = std::min<int64_t>(h.next_record - 1, file.records().record_count());
  auto header_json = [&] {
    out << "{\"next_record\":" << h.next_record
        << ",\"first_customer_number\":" << h.first_customer_number
        << ",\"heading_text\":" << json_string(rtrim(h.heading_text)) << "}";
  };
  if (q.json) {
    out << "{\"file\":" << json_string(q.name)
        << ",\"record_length\":512,\"records\":" << file.records().record_count();
    if (q.record == 1) {
      out << ",\"header\":";
      header_json();
    } else if (q.record > 1) {
      out << ",\"customer\":";
      customer_json(out, file.read(q.record), q.record);
    } else {
      out << ",\"header\":";
      header_json();
      out << ",\"customers\":[";
      for (int64_t r = 2; r <= last; ++r) {
        if (r > 2) out << ",";
        customer_json(out, file.read(r), r);
      }
      out << "]";
    }
    out << "}\n";
    return 0;
  }
  if (q.record <= 1) {
    out << q.name << ": next_record " << h.next_record << ", first_customer_number "
        << h.first_customer_number << ", heading_text " << quoted(rtrim(h.heading_text)) << "\n";
  }
  if (q.record > 1) {
    const CustomerRecord c = file.read(q.record);
    out << "record " << q.record << ", customer "
        << customer_number_of_record(static_cast<int>(q.record)) << "\n";
    for (const CustomerFieldInfo& f : customer_fields()) {
      char head[24];
      std::snprintf(head, sizeof head, "%4d %4d  ", f.offset, f.width);
      out << head << padded(f.name, 20) << customer_value(c, f, false) << "\n";
    }
  } else if (q.record == 0) {
    for (int64_t r = 2; r <= last; ++r) {
      const CustomerRecord c = file.read(r);
      char line[160];
      std::snprintf(line, sizeof line, "%5d  %-28s %-16.16s %-13s %-2s %-3s %10.2f\n",
                    customer_number_of_record(static_cast<int>(r)), c.company_name.c_str(),
                    rtrim(c.city).c_str(), rtrim(c.state_zip).c_str(), rtrim(c.price_level).c_str(),
                    rtrim(c.salesperson).c_str(), static_cast<double>(balance_owed(c)));
      out << line;
    }
  }
  return 0;
}

// --- index files -----------------------------------------------------------------------

int show_index(const ShowRequest& q, bool alphabetic) {
  const int length = alphabetic ? kAlphabeticIndexRecordLength : kZipIndexRecordLength;
  auto file = q.tool->fs.open_records_for_reading(q.path, length);
  check_record(q, *file);
  std::ostream& out = q.tool->out;
  const int64_t count = file->record_count();
  const int64_t from = q.record ? q.record : 2;
  const int64_t to = q.record ? q.record : count;
  if (q.json) {
    out << "{\"file\":" << json_string(q.name) << ",\"record_length\":" << length
        << ",\"records\":" << count;
    if (alphabetic) out << ",\"bound\":" << read_alphabetic_bound(*file);
    out << ",\"entries\":[";
    bool first = true;
    for (int64_t n = std::max<int64_t>(from, 2); n <= to; ++n) {
      const auto e = alphabetic ? read_alphabetic_entry(*file, n) : read_zip_entry(*file, n);
      if (!e) continue;
      out << (first ? "" : ",") << "{\"entry\":" << n << ",\"key\":" << json_string(rtrim(e->key))
          << ",\"record\":" << e->record << "}";
      first = false;
    }
    out << "]}\n";
    return 0;
  }
  out << q.name << ": " << count << records_word(count) << " of " << length << " bytes";
  if (alphabetic) out << ", bound " << read_alphabetic_bound(*file);
  out << "\n";
  for (int64_t n = std::max<int64_t>(from, 2); n <= to; ++n) {
    const auto e = alphabetic ? read_alphabetic_entry(*file, n) : read_zip_entry(*file, n);
    if (!e) continue;
    char head[32];
    std::snprintf(head, sizeof head, "%5lld  ", static_cast<long long>(n));
    out << head << padded(quoted(e->key), 34) << " record " << e->record;
    if (e->record >= 2) out << " (customer " << customer_number_of_record(e->record) << ")";
    out << "\n";
  }
  return 0;
}

// --- the register of stations -------------------------------------------------------------

// STATIONS.DAT: record 1 names the data set, each record after it is a station's (its
// layout at the head of records/station_register.h). Numbers drawn or checksummed (the
// data set, a plan's identity, a hand-over token) are shown in hex, as they are compared.
std::string hex_number(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%016llx", static_cast<unsigned long long>(v));
  return buf;
}

const char* state_words(StationState s) {
  switch (s) {
    case StationState::idle:
      return "idle";
    case StationState::intended:
      return "sale pending";
    case StationState::voided:
      return "number void";
    case StationState::card_exchange:
      return "card exchange";
  }
  return "?";
}

bool all_zero(ConstBytes rec) {
  return std::all_of(rec.begin(), rec.end(), [](uint8_t b) { return b == 0; });
}

// One record's fields as (name, value as text, value as JSON); empty for a record that is
// blank (a station record never written, or a register without its data set yet) or
// damaged (`damaged` set).
std::vector<std::array<std::string, 3>> register_fields(RecordFile& file, int64_t n,
                                                        ConstBytes rec, bool& damaged) {
  damaged = false;
  if (all_zero(rec)) return {};
  if (n == 1) {
    uint64_t data_set = 0;
    StationRegister(file).read_all(&data_set);
    if (data_set == 0) {
      damaged = true;
      return {};
    }
    const std::string id = hex_number(data_set);
    return {{"data_set", id, json_string(id)}};
  }
  const StationEntry e = decode_station_entry(rec, int(n));
  if (e.damaged) {
    damaged = true;
    return {};
  }
  const std::string plan = hex_number(e.plan_id), token = hex_number(e.last_token);
  const std::string words = state_words(e.state);
  const std::string number = std::to_string(int(e.state));
  return {{"station_id", quoted(e.station_id), json_string(e.station_id)},
          {"state", number + " (" + words + ")", number + ",\"state_means\":" + json_string(words)},
          {"invoice_number", std::to_string(e.invoice_number), std::to_string(e.invoice_number)},
          {"plan_id", plan, json_string(plan)},
          {"amount", shortest(e.amount), shortest(e.amount)},
          {"last_token", token, json_string(token)},
          {"last_invoice", std::to_string(e.last_invoice), std::to_string(e.last_invoice)},
          {"held_customer", std::to_string(e.held_customer), std::to_string(e.held_customer)},
          {"held_invoice", std::to_string(e.held_invoice), std::to_string(e.held_invoice)}};
}

int show_register(const ShowRequest& q) {
  auto file = q.tool->fs.open_records_for_reading(q.path, kRegisterRecordLength);
  check_record(q, *file);
  std::ostream& out = q.tool->out;
  const int64_t count = file->record_count();
  const int64_t from = q.record ? q.record : 1;
  const int64_t to = q.record ? q.record : count;
  if (q.json) {
    out << "{\"file\":" << json_string(q.name) << ",\"record_length\":" << kRegisterRecordLength
        << ",\"records\":" << count << ",\"rows\":[";
    for (int64_t n = from; n <= to; ++n) {
      const std::vector<uint8_t> rec = read_record(*file, n);
      bool damaged = false;
      const auto fields = register_fields(*file, n, rec, damaged);
      out << (n > from ? "," : "") << "{\"record\":" << n;
      if (damaged) out << ",\"damaged\":true";
      if (!fields.empty()) {
        out << ",\"fields\":{";
        for (size_t i = 0; i < fields.size(); ++i)
          out << (i ? "," : "") << json_string(fields[i][0]) << ":" << fields[i][2];
        out << "}";
      }
      out << "}";
    }
    out << "]}\n";
    return 0;
  }
  out << q.name << ": " << count << records_word(count) << " of " << kRegisterRecordLength
      << " bytes\n";
  for (int64_t n = from; n <= to; ++n) {
    const std::vector<uint8_t> rec = read_record(*file, n);
    bool damaged = false;
    const auto fields = register_fields(*file, n, rec, damaged);
    out << "record " << n << ":";
    if (damaged)
      out << " damaged (it fails its checksum: it says nothing)";
    else if (fields.empty())
      out << " blank";
    for (size_t i = 0; i < fields.size(); ++i)
      out << (i ? "  " : " ") << fields[i][0] << "=" << fields[i][1];
    out << "\n";
    if (q.record) hex_dump(out, rec);
  }
  return 0;
}

// --- files with a record layout, or none ------------------------------------------------

void fields_text(std::ostream& out, ConstBytes rec, std::span<const FieldSpec> layout) {
  bool first = true;
  for (const FieldSpec& f : layout) {
    if (f.enc == Enc::unused) continue;
    out << (first ? "" : "  ") << f.name << "=" << format_field(rec, f);
    first = false;
  }
}

// Unlike fields_text, this chooses by encoding, so that numbers stay JSON numbers and texts are
// trimmed and quoted.
void fields_json(std::ostream& out, ConstBytes rec, std::span<const FieldSpec> layout) {
  out << "{";
  bool first = true;
  for (const FieldSpec& f : layout) {
    if (f.enc == Enc::unused) continue;
    out << (first ? "" : ",") << json_string(f.name) << ":";
    switch (f.enc) {
      case Enc::text:
        out << json_string(rtrim(field_text(rec, f)));
        break;
      case Enc::int16:
        out << field_int16(rec, f);
        break;
      case Enc::single:
        out << shortest(field_single(rec, f));
        break;
      case Enc::dbl:
        out << shortest(field_double(rec, f));
        break;
      default:
        // An encoding with no case of its own is written as the hex of its raw bytes, cut out by
        // the field's offset and width.
        out << json_string(hex_string(rec.subspan(f.offset, f.width)));
        break;
    }
    first = false;
  }
  out << "}";
}

int show_records(const ShowRequest& q, const LayoutFile* layout, int record_length) {
  auto file = q.tool->fs.open_records_for_reading(q.path, record_length);
  check_record(q, *file);
  std::ostream& out = q.tool->out;
  const int64_t count = file->record_count();
  const int64_t from = q.record ? q.record : 1;
  const int64_t to = q.record ? q.record : count;
  auto layout_of = [&](int64_t n) -> std::span<const FieldSpec> {
    if (!layout) return {};
    return n == 1 && !layout->header.empty() ? layout->header : layout->records;
  };
  auto skipped = [&](const std::vector<uint8_t>& rec) {
    return !q.record && layout && layout->skip_empty_slots &&
           std::string_view(reinterpret_cast<const char*>(rec.data()), 15) == kEmptySlotMark;
  };
  int64_t empty_slots = 0;
  if (q.json) {
    out << "{\"file\":" << json_string(q.name) << ",\"record_length\":" << record_length
        << ",\"records\":" << count << ",\"rows\":[";
    bool first = true;
    for (int64_t n = from; n <= to; ++n) {
      const std::vector<uint8_t> rec = read_record(*file, n);
      if (skipped(rec)) continue;
      out << (first ? "" : ",") << "{\"record\":" << n;
      if (layout) {
        out << ",\"fields\":";
        fields_json(out, rec, layout_of(n));
      } else {
        out << ",\"hex\":" << json_string(hex_string(rec));
      }
      out << "}";
      first = false;
    }
    out << "]}\n";
    return 0;
  }
  out << q.name << ": " << count << records_word(count) << " of " << record_length << " bytes\n";
  for (int64_t n = from; n <= to; ++n) {
    const std::vector<uint8_t> rec = read_record(*file, n);
    if (skipped(rec)) {
      ++empty_slots;
      continue;
    }
    out << "record " << n << ":";
    if (layout) {
      out << " ";
      fields_text(out, rec, layout_of(n));
      out << "\n";
      if (q.record) hex_dump(out, rec);
    } else {
      out << "\n";
      hex_dump(out, rec);
    }
  }
  if (empty_slots) out << empty_slots << " empty slots not shown\n";
  return 0;
}

// A file of text lines (COUNTRY.DAT, AREACODE.TXT) as its lines.
int show_text_file(const ShowRequest& q) {
  // No layout is known for a file that comes here, so it has to prove to be text: a byte other
  // than printable ASCII, tab, CR or LF ends the attempt, and the user is asked for a record
  // length.
  const std::string content = q.tool->fs.read_file(q.path);
  for (unsigned char c : content) {
    if ((c < 0x20 && c != '\r' && c != '\n' && c != '\t') || c > 0x7E) {
      throw UsageError("the record length of " + q.name + " is not known; give --length N");
    }
  }
  std::vector<std::string> lines;
  size_t at = 0;
  // Cuts at line feeds and drops one CR before each. A final line feed adds no empty line, because
  // the loop stops at the end of the content: "a\r\nb\r\n" gives two lines, and "a\n\nb" gives
  // three.
  while (at < content.size()) {
    size_t end = content.find('\n', at);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  if (q.record) {
    if (q.record > static_cast<int64_t>(lines.size())) {
      throw ToolError(q.path + " has " + std::to_string(lines.size()) + " lines, no line " +
                      std::to_string(q.record));
    }
    // RECORD counts lines from 1, hence the - 1. The chosen line is copied before the assignment
    // discards the others.
    lines = {lines[static_cast<size_t>(q.record - 1)]};
  }
  std::ostream& out = q.tool->out;
  if (q.json) {
    out << "{\"file\":" << json_string(q.name) << ",\"lines\":[";
    for (size_t i = 0; i < lines.size(); ++i) out << (i ? "," : "") << json_string(lines[i]);
    out << "]}\n";
  } else {
    for (const std::string& line : lines) out << line << "\n";
  }
  return 0;
}

int run_show(Tool& tool, const Args& args) {
  check_flags(args, {"--json"}, {"--length"});
  const Args pos = positional(args, {"--length"});
  if (pos.empty() || pos.size() > 2)
    throw UsageError("show needs a file and at most one record number");
  ShowRequest q;
  q.tool = &tool;
  q.path = tool.path(pos[0]);
  // A kept copy (I-CUST.DAT.2027-03-04-100000.bak) is shown as the file it copies.
  q.name = upper_base_name(name_of_kept_copy(pos[0]));
  q.json = has_flag(args, "--json");
  if (pos.size() == 2) {
    const std::string& r = pos[1];
    const auto res = std::from_chars(r.data(), r.data() + r.size(), q.record);
    if (res.ec != std::errc() || res.ptr != r.data() + r.size() || q.record < 1) {
      throw UsageError("'" + r + "' is not a record number (records count from 1)");
    }
  }
  require_file(tool, q.path);

  const std::string length_text = option_value(args, "--length");
  int length = 0;
  if (!length_text.empty()) {
    const auto res =
        std::from_chars(length_text.data(), length_text.data() + length_text.size(), length);
    if (res.ec != std::errc() || length < 1 || length > 32767)
      throw UsageError("--length must be a record length");
  }
  if (length == 0) {
    if (q.name == kProgramDataFileName) return show_program_data(q);
    if (data_set_file(q.name, 'I')) return show_customers(q);
    if (data_set_file(q.name, 'A')) return show_index(q, true);
    if (data_set_file(q.name, 'Z')) return show_index(q, false);
    if (q.name == kStationRegisterName) return show_register(q);
  }
  const LayoutFile* layout = layout_file(q.name);
  if (length == 0 && !layout) return show_text_file(q);
  if (length != 0 && layout && layout->record_length != length) layout = nullptr;
  return show_records(q, layout, length ? length : layout->record_length);
}

}  // namespace

const Command kShowCommand{
    "show",
    "show a data file field by field (or in hex)",
    "usage: tilldata [--data DIR] show FILE [RECORD] [--json] [--length N]\n\n"
    "Shows FILE of the data directory (or FILE as a path when it holds a /): #PGM.DAT by\n"
    "its named fields; I-CUST.DAT as a list of customers, or one record field by field;\n"
    "A-CUST.DAT and Z-CUST.DAT as their entries; STATIONS.DAT, the register of stations,\n"
    "as the data set's number and each station's record; the station's other files by\n"
    "their record layouts (empty hash slots are counted, not listed); text files such as\n"
    "COUNTRY.DAT and AREACODE.TXT as their lines. With RECORD only that record (from 1),\n"
    "with its bytes in hex (for a text file: that line).\n\n"
    "--json      the same as one JSON object\n"
    "--length N  the record length of a file the tool does not know (shown in hex)\n",
    run_show,
};

}  // namespace till::tilldata
