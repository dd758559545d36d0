// `tilldata preview FILE.PRN`: a printed invoice file as readable text, so that a shop
// can check an invoice without a PCL printer. The PCL commands are taken out; a reset
// (ESC E) starts a new copy, a vertical cursor move or a line feed a new line; each copy
// ends with the totals read off its totals block.
#include <ostream>
#include <regex>

#include "basic/fields.h"
#include "tools/tilldata/tool.h"

namespace till::tilldata {

namespace {

struct PreviewCopy {
  std::vector<std::string> lines;
  std::string pitch_7_text;  // what was printed in the 7-pitch heading (the invoice number)
};

bool is_terminator(char c) {
  return (c >= 'A' && c <= 'Z') || c == '@';
}

// Splits the bytes into copies of text lines.
std::vector<PreviewCopy> parse(const std::string& bytes) {
  std::vector<PreviewCopy> copies(1);
  std::string line;
  std::string pitch;
  auto end_line = [&] {
    copies.back().lines.push_back(rtrim(line));
    line.clear();
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\x1b' && i + 1 < bytes.size()) {
      const char kind = bytes[i + 1];
      if (kind == 'E') {  // reset: the next copy
        if (!line.empty()) end_line();
        copies.emplace_back();
        i += 1;
        continue;
      }
      // ESC, a parameter character, a group character, then values ending in a capital.
      size_t j = i + 2;
      std::string command(1, kind);
      while (j < bytes.size()) {
        command += bytes[j];
        if (is_terminator(bytes[j])) break;
        ++j;
      }
      i = j;
      if (command.size() > 1 && command[0] == '(' && command[1] == 's' && command.back() == 'H')
        pitch = command.substr(2, command.size() - 3);
      // A move down the page (*p...Y) starts a line of its own.
      if (command.starts_with("*p") && command.back() == 'Y' && !rtrim(line).empty()) end_line();
      continue;
    }
    if (c == '\r') continue;
    if (c == '\n') {
      end_line();
      continue;
    }
    if (static_cast<unsigned char>(c) >= 0x20) {
      line += c;
      if (pitch == "7") copies.back().pitch_7_text += c;
    }
  }
  if (!line.empty()) end_line();
  // A reset with nothing after it (the set-up before the first copy, the reset after
  // the last) makes no copy.
  std::vector<PreviewCopy> out;
  for (PreviewCopy& p : copies) {
    bool any = false;
    for (const std::string& l : p.lines) any = any || !l.empty();
    if (any) out.push_back(std::move(p));
  }
  return out;
}

std::string last_amount(const std::string& line) {
  static const std::regex amount(R"((-?[\d,]*\d\.\d\d)\s*$)");
  std::smatch m;
  return std::regex_search(line, m, amount) ? m[1].str() : std::string();
}

std::string copy_label(const PreviewCopy& copy) {
  for (const char* label :
       {"(ORIGINAL)", "(CUSTOMER COPY)", "(FILE COPY)", "(PACKING LIST)", "(AUXILLIARY)"}) {
    for (const std::string& l : copy.lines) {
      if (l.find(label) != std::string::npos) return label;
    }
  }
  return {};
}

std::string invoice_number(const PreviewCopy& copy) {
  static const std::regex number(R"((\d+)\s*$)");
  std::smatch m;
  return std::regex_search(copy.pitch_7_text, m, number) ? m[1].str() : std::string("?");
}

std::string invoice_date(const PreviewCopy& copy) {
  static const std::regex date(R"(\b(\d\d-\d\d-\d\d)\b)");
  for (const std::string& l : copy.lines) {
    std::smatch m;
    if (std::regex_search(l, m, date)) return m[1].str();
  }
  return {};
}

// The totals block: each caption with the amount at the end of its line.
std::string totals_of(const PreviewCopy& copy) {
  std::string out;
  std::string total;
  for (size_t i = 0; i < copy.lines.size(); ++i) {
    const std::string& l = copy.lines[i];
    for (const char* caption : {"Taxable", "Labor", "Sales-Tax", "Shipping", "Discount"}) {
      if (l.find(std::string(caption) + "  ") != std::string::npos && !last_amount(l).empty())
        out += std::string(out.empty() ? "" : "  ") + caption + " " + last_amount(l);
    }
    if (l.find("TOTAL  ") != std::string::npos && !last_amount(l).empty()) total = last_amount(l);
    // The amount under "THANK YOU!" is the total on every kind of form.
    if (l.find("THANK YOU!") != std::string::npos && i + 1 < copy.lines.size() && total.empty())
      total = last_amount(copy.lines[i + 1]);
  }
  if (!total.empty()) out += (out.empty() ? "" : "  ") + std::string("TOTAL ") + total;
  return out;
}

}  // namespace

void show_printout(Tool& tool, const std::string& bytes, bool totals_only,
                   const std::string& source) {
  const std::vector<PreviewCopy> copies = parse(bytes);
  int jobs = 0;
  int copy_in_job = 0;  // copies count from 1 within each job
  for (size_t k = 0; k < copies.size(); ++k) {
    const PreviewCopy& copy = copies[k];
    const std::string label = copy_label(copy);
    if (label == "(ORIGINAL)" || jobs == 0) {
      ++jobs;
      copy_in_job = 0;
    }
    ++copy_in_job;
    std::string head = "invoice " + invoice_number(copy);
    const std::string date = invoice_date(copy);
    if (!date.empty()) head += " of " + date;
    if (!label.empty()) head += " " + label;
    if (totals_only) {
      tool.out << "job " << jobs << ", copy " << copy_in_job << ": " << head << ": "
               << totals_of(copy) << "\n";
      continue;
    }
    tool.out << "=== job " << jobs << ", copy " << copy_in_job << ": " << head << " ===\n";
    bool blank = false;
    for (const std::string& l : copy.lines) {
      // Runs of line feeds place the blocks on the page; one blank line shows the gap.
      if (l.empty()) {
        if (!blank) tool.out << "\n";
        blank = true;
        continue;
      }
      blank = false;
      tool.out << l << "\n";
    }
    tool.out << "--- totals: " << totals_of(copy) << "\n\n";
  }
  if (copies.empty()) tool.out << source << ": no printed copy\n";
}

namespace {

int run_preview(Tool& tool, const Args& args) {
  check_flags(args, {"--totals"}, {"--invoice", "--date"});
  const Args pos = positional(args, {"--invoice", "--date"});
  const bool totals_only = has_flag(args, "--totals");
  const std::string invoice = option_value(args, "--invoice");
  if (!invoice.empty()) {
    if (!pos.empty()) throw UsageError("preview --invoice takes no printer file");
    const KeptInvoice kept = kept_invoice(tool, invoice, option_value(args, "--date"));
    show_printout(tool, kept.bytes, totals_only, kept.name);
    return 0;
  }
  if (pos.size() != 1) throw UsageError("preview needs one printer file, or --invoice NUMBER");
  show_printout(tool, tool.fs.read_file(pos[0]), totals_only, pos[0]);
  return 0;
}

}  // namespace

const Command kPreviewCommand{
    "preview",
    "show a printed invoice file (PCL) as text lines and totals",
    "usage: tilldata preview FILE.PRN [--totals]\n"
    "       tilldata preview --invoice NUMBER [--date MM-DD-YY] [--totals]\n\n"
    "Reads the bytes the station sent to an invoice printer (for example LPT1.PRN) and\n"
    "shows every copy as text: the PCL commands are left out, the form's captions and\n"
    "the printed lines stay, and each copy ends with its totals (Taxable, Labor,\n"
    "Sales-Tax, Shipping, Discount, TOTAL). A print job begins with its ORIGINAL copy;\n"
    "copies are numbered within their job.\n\n"
    "--invoice shows a posted invoice or credit memo from the copy the station kept of\n"
    "its print job (the newest of that number; --date picks the business date), as\n"
    "'tilldata reprint' would print it.\n\n"
    "--totals  one line per copy: the invoice number, date, copy label and totals\n",
    run_preview,
};

}  // namespace till::tilldata
