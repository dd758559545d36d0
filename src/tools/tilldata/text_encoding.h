// Text between the data files and the files people read: the data files hold code page
// 437 (the PC's character set: É, ½, box pieces); the tool's CSV and JSON are UTF-8 by
// default, or with --encoding cp437 the bytes as they are stored.
#pragma once

#include <string>
#include <string_view>

#include "tools/tilldata/tool.h"

namespace till::tilldata {

enum class Encoding { utf8, cp437 };

// --encoding utf8 or cp437 (utf8 when not given); anything else is a usage error.
Encoding encoding_option(const Args& args);

// A stored text as it is written out: each code page 437 code as its character in
// UTF-8 (a code below 32 as the glyph the screen shows for it), or as it is.
std::string text_out(std::string_view stored, Encoding encoding);

// A whole input text (a CSV file) as code page 437, ready to be stored: UTF-8 with or
// without a byte-order mark, or bytes as they are for cp437. Line ends pass as they
// are; any other control code, a character with no code page 437 form or one whose
// form is a control code (below 32, and 127: the arrow "←" is ESC there), and bytes
// that are not UTF-8 are refused, each with its line and column (in characters, from
// 1), in one ToolError; nothing is converted then.
std::string text_in(const std::string& text, Encoding encoding, const std::string& source);

// A text typed on the command line (a name), as stored, checked as text_in checks a
// file; a refusal names `what`.
std::string typed_text(const std::string& typed, Encoding encoding, std::string_view what);

}  // namespace till::tilldata
