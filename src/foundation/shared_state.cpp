// The shared-state file: plain text so that a person can look at what one program
// handed to the next, with every byte that is not plain ASCII written as \xHH so that the
// binary employee code and whatever other programs keep in their slots survive.
#include "foundation/shared_state.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <variant>

namespace till {

namespace {

// One field of the table: its name and where it lives in the struct.
using FieldRef = std::variant<std::string SharedState::*, int SharedState::*, bool SharedState::*,
                              float SharedState::*>;
struct Field {
  const char* name;
  FieldRef ref;
};

// In the order of the file. The report program's block ends after reserved_23.
constexpr int kRosterFieldCount = 23;
const Field kFields[] = {
    {"station_id", &SharedState::station_id},
    {"caller_id", &SharedState::caller_id},
    {"reserved_3", &SharedState::reserved_3},
    {"return_program", &SharedState::return_program},
    {"customer_record", &SharedState::customer_record},
    {"authorization_reply", &SharedState::authorization_reply},
    {"card_number", &SharedState::card_number},
    {"card_expiry", &SharedState::card_expiry},
    {"card_type", &SharedState::card_type},
    {"credit_label", &SharedState::credit_label},
    {"payment_type", &SharedState::payment_type},
    {"salesperson_code", &SharedState::salesperson_code},
    {"credit_invoice", &SharedState::credit_invoice},
    {"paid_at_sale", &SharedState::paid_at_sale},
    {"tax_recompute", &SharedState::tax_recompute},
    {"tax_rate", &SharedState::tax_rate},
    {"refund_warning", &SharedState::refund_warning},
    {"hold_file_name", &SharedState::hold_file_name},
    {"order_number", &SharedState::order_number},
    {"entry_code", &SharedState::entry_code},
    {"reserved_21", &SharedState::reserved_21},
    {"data_set_suffix", &SharedState::data_set_suffix},
    {"reserved_23", &SharedState::reserved_23},
    {"employee_code", &SharedState::employee_code},
    {"operator_initials", &SharedState::operator_initials},
};

std::string escape(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char ch : text) {
    if (ch < 0x20 || ch > 0x7E || ch == '\\') {
      out += "\\x";
      out += kHex[ch >> 4];
      out += kHex[ch & 15];
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      int hi = hex_digit(text[i + 2]), lo = hex_digit(text[i + 3]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 3;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Whole-text numbers only: "12abc" is as bad as "abc" and reads as 0.
template <class T>
T parse_number(std::string_view text, T fallback) {
  T v{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return fallback;
  return v;
}

// Plain decimal digits, never an exponent ("0.00001", not "1e-05"): the other programs
// of the suite read the file too. The shortest digits that read back as the same single.
std::string float_text(float v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buf, end) : "0";
}

struct WriteValue {
  const SharedState& s;
  std::string operator()(std::string SharedState::*m) const { return escape(s.*m); }
  std::string operator()(int SharedState::*m) const { return std::to_string(s.*m); }
  std::string operator()(bool SharedState::*m) const { return s.*m ? "-1" : "0"; }
  std::string operator()(float SharedState::*m) const { return float_text(s.*m); }
};

struct ReadValue {
  SharedState& s;
  std::string_view text;
  void operator()(std::string SharedState::*m) const { s.*m = unescape(text); }
  void operator()(int SharedState::*m) const {
    // A 16-bit integer in every program of the suite; anything outside is not one.
    int v = parse_number<int>(text, 0);
    s.*m = (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max()) ? 0
                                                                                                : v;
  }
  void operator()(bool SharedState::*m) const { s.*m = parse_number<int>(text, 0) != 0; }
  void operator()(float SharedState::*m) const { s.*m = parse_number<float>(text, 0.0f); }
};

}  // namespace

std::string encode_shared_state(const SharedState& state, ProgramKind kind) {
  const int count = kind == ProgramKind::Roster ? kRosterFieldCount : int(std::size(kFields));
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += kFields[i].name;
    out += '=';
    out += std::visit(WriteValue{state}, kFields[i].ref);
    out += '\n';
  }
  return out;
}

SharedState decode_shared_state(std::string_view text) {
  SharedState state;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view name = line.substr(0, eq);
    for (const Field& f : kFields) {
      if (name == f.name) {
        std::visit(ReadValue{state, line.substr(eq + 1)}, f.ref);
        break;
      }
    }
  }
  return state;
}

SharedStateFile shared_state_file_from_environment() {
  SharedStateFile file;
  const char* named = std::getenv("TILL_STATE");
  if (named && *named) {
    file.path = absolute_path(named);
  } else {
    file.path = absolute_path("TILLSTATE.TXT");
    file.fresh = true;
  }
  ::setenv("TILL_STATE", file.path.c_str(), 1);
  return file;
}

SharedState load_shared_state(FileSystem& fs, const SharedStateFile& file) {
  if (file.fresh) {
    // Not flushed: lost, it reads as the same empty state. What a file of an earlier
    // chain said stays unread by this one; the station flushes it before it forgets the
    // token that an earlier "SOLD" in it would be known by.
    // Written in place, with no new file beside it to make and rename, and over the old
    // bytes (cut to the new length first) rather than after cutting the file to nothing,
    // which would make the close wait for the disk: a crash leaves the old file, the old
    // file cut short (fewer of its fields, as the old file may come back anyway) or the
    // new one, and a new file cut short reads as fewer empty fields, the same empty state.
    SharedState empty;
    fs.write_file_in_place(file.path, encode_shared_state(empty), 0600);
    return empty;
  }
  if (!fs.exists(file.path)) return SharedState{};
  return decode_shared_state(fs.read_file(file.path));
}

void save_shared_state(FileSystem& fs, const std::string& path, const SharedState& state,
                       ProgramKind kind) {
  // Card numbers and authorizations pass through it: readable by the owner only. A
  // program killed while it saves leaves the state before or after, never half of it.
  fs.replace_file(path, encode_shared_state(state, kind), 0600);
}

std::unique_ptr<FileSystem::Replacement> prepare_shared_state_save(FileSystem& fs,
                                                                   const std::string& path,
                                                                   const SharedState& state,
                                                                   ProgramKind kind) {
  return fs.prepare_replacement(path, encode_shared_state(state, kind), 0600);
}

}  // namespace till
