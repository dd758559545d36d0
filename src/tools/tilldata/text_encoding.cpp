#include "tools/tilldata/text_encoding.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "platform/console.h"
#include "tools/tilldata/checks.h"

namespace till::tilldata {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A file in another character set gives a refusal per character; the first few say it.
constexpr size_t kListed = 10;

std::string code_point(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", unsigned(c));
  return buf;
}

std::string hex_byte(unsigned char b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", b);
  return buf;
}

bool control_code(uint8_t code) {
  return code < 32 || code == 127;
}

// The code page 437 code of the character at text[i] (moving i on), or why it cannot
// be stored.
std::optional<uint8_t> next_code(std::string_view text, size_t& i, Encoding encoding,
                                 std::string& why) {
  const size_t start = i;
  if (encoding == Encoding::cp437) {
    const auto code = static_cast<uint8_t>(text[i++]);
    if (control_code(code)) {
      why = "a control code (" + std::to_string(code) + ") cannot be stored";
      return std::nullopt;
    }
    return code;
  }
  const std::optional<char32_t> c = next_utf8(text, i);
  if (!c) {
    why = "byte " + hex_byte(static_cast<unsigned char>(text[start])) +
          " is not UTF-8 (for a file in code page 437 give --encoding cp437)";
    return std::nullopt;
  }
  const std::string shown(text.substr(start, i - start));
  if (*c < 0x80 && control_code(uint8_t(*c))) {
    why = "a control code (" + std::to_string(unsigned(*c)) + ") cannot be stored";
    return std::nullopt;
  }
  const std::optional<uint8_t> code = unicode_to_cp437(*c);
  if (!code) {
    why = "'" + shown + "' (" + code_point(*c) + ") has no code page 437 form";
    return std::nullopt;
  }
  if (control_code(*code)) {
    why = "'" + shown + "' (" + code_point(*c) + ") is code " + std::to_string(*code) +
          " in code page 437, a control code, which a printout would obey";
    return std::nullopt;
  }
  return code;
}

[[noreturn]] void refuse(const std::vector<std::string>& problems, size_t total) {
  std::string msg = "nothing was written; " + count_of(int64_t(total), "character") +
                    " cannot be stored in code page 437:";
  for (const std::string& p : problems) msg += "\n  " + p;
  if (total > problems.size()) msg += "\n  ... and " + std::to_string(total - problems.size()) +
                                      " more";
  throw ToolError(msg);
}

}  // namespace

Encoding encoding_option(const Args& args) {
  const std::string v = option_value(args, "--encoding");
  if (v.empty() || v == "utf8" || v == "utf-8" || v == "UTF-8") return Encoding::utf8;
  if (v == "cp437" || v == "437") return Encoding::cp437;
  throw UsageError("--encoding takes utf8 (the default) or cp437, not '" + v + "'");
}

std::string text_out(std::string_view stored, Encoding encoding) {
  if (encoding == Encoding::cp437) return std::string(stored);
  return cp437_to_utf8(std::string(stored));
}

std::string text_in(const std::string& text, Encoding encoding, const std::string& source) {
  std::string_view in(text);
  if (encoding == Encoding::utf8 && in.starts_with(kByteOrderMark)) in.remove_prefix(3);
  std::string out;
  out.reserve(in.size());
  std::vector<std::string> problems;
  size_t refused = 0;
  int line = 1, column = 1;
  for (size_t i = 0; i < in.size();) {
    if (in[i] == '\n' || in[i] == '\r') {
      if (in[i] == '\n') {
        ++line;
        column = 0;
      }
      out += in[i++];
      ++column;
      continue;
    }
    std::string why;
    const std::optional<uint8_t> code = next_code(in, i, encoding, why);
    if (code) {
      out += char(*code);
    } else if (++refused <= kListed) {
      problems.push_back(source + ":" + std::to_string(line) + ":" + std::to_string(column) +
                         ": " + why);
    }
    ++column;
  }
  if (refused) refuse(problems, refused);
  return out;
}

std::string typed_text(const std::string& typed, Encoding encoding, std::string_view what) {
  std::string out;
  for (size_t i = 0; i < typed.size();) {
    std::string why;
    const std::optional<uint8_t> code = next_code(typed, i, encoding, why);
    if (!code) throw ToolError(std::string(what) + ": " + why);
    out += char(*code);
  }
  return out;
}

}  // namespace till::tilldata
