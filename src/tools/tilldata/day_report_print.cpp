// The day's report in its four forms: text lines for a terminal, the same lines on
// printed pages (PCL, each page with its heading), CSV rows and a JSON object.
#include <algorithm>
#include <sstream>

#include "basic/fields.h"
#include "tools/tilldata/day_report.h"

namespace till::tilldata {

namespace {

constexpr size_t kWidth = 80;

std::string right(std::string s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// A row of a table: the label from column 3, a count ending at column 56, an amount
// ending at column 70 and a third figure ending at column 80.
std::string row(const std::string& label, const std::string& count, const std::string& amount,
                const std::string& third = {}, size_t indent = 2) {
  std::string s = std::string(indent, ' ') + label;
  if (s.size() > 48) s.resize(48);
  s.resize(48, ' ');
  s += right(count, 8) + right(amount, 14);
  if (!third.empty()) s += right(third, 10);
  return rtrim(s);
}

std::string tally_row(const std::string& label, const Tally& t, size_t indent = 2) {
  return row(label, std::to_string(t.count), cents_text(t.cents), {}, indent);
}

// Words wrapped to the width, each line indented by two blanks.
void paragraph(std::vector<std::string>& out, const std::string& text) {
  std::istringstream words(text);
  std::string word, line = " ";
  while (words >> word) {
    if (line.size() + 1 + word.size() > kWidth) {
      out.push_back(line);
      line = " ";
    }
    line += " " + word;
  }
  if (line.size() > 1) out.push_back(line);
}

std::string title_of(const DayReport& r) {
  if (!r.z) return "X REPORT: THE DAY SO FAR";
  return r.closed_now ? "Z REPORT: THE DAY CLOSED" : "Z REPORT: THE DAY AS CLOSED";
}

std::string station_name(const std::string& id) {
  return id.empty() ? std::string("Station not known") : "Station " + id;
}

std::string tender_name(const DayInvoice& inv) {
  switch (inv.tender) {
    case Tender::cash:
      return "Cash";
    case Tender::check:
      return "Check";
    case Tender::card:
      return inv.card_type.empty() ? std::string("Card") : inv.card_type;
    case Tender::account:
      break;
  }
  return "On account";
}

std::string closed_words(const DayRecord& d) {
  std::string s = d.closed_at() + " by " + d.closed_by();
  if (!d.close_operator().empty()) s += " (operator " + d.close_operator() + ")";
  return s;
}

// The two lines every page starts with, and the rule under them.
std::vector<std::string> heading(const DayReport& r, const std::string& page) {
  const std::string title = title_of(r);
  std::string first = r.company;
  first.resize(std::max<size_t>(first.size() + 2, kWidth - title.size()), ' ');
  std::string second = "Business date " + r.business_date + " (" + date_banner_text(r.date) + ")";
  const std::string made = page.empty() ? "Made " + r.printed_at : page;
  second.resize(std::max<size_t>(second.size() + 2, kWidth - made.size()), ' ');
  return {first + title, second + made, std::string(kWidth, '=')};
}

void day_lines(std::vector<std::string>& out, const DayReport& r) {
  if (r.day && !r.day->opened_at().empty()) {
    std::string s = "Opened " + r.day->opened_at() + " by " + r.day->opened_by() + ".";
    if (r.opening_float()) s += " Opening float " + cents_text(*r.opening_float()) + ".";
    paragraph(out, s);
  } else {
    paragraph(out, "The day was not opened with 'tilldata day open': no opening float.");
  }
  if (r.day && r.day->closed()) {
    if (r.closed_now)
      paragraph(out, "Closed now, " + closed_words(*r.day) + ".");
    else if (r.z)
      paragraph(out, "This day was closed on " + closed_words(*r.day) +
                         ". This is its Z report as it was closed; what was posted on it "
                         "after the close is listed after the figures.");
    else
      paragraph(out, "The day was closed on " + closed_words(*r.day) +
                         "; what was posted on it after the close is listed after the figures.");
  }
  const int n = int(r.invoices.size());
  if (n > 0 && r.with_tender_record == 0) {
    paragraph(out,
              "No invoice of this day has its record in TENDERS.DAT (the stations keep it "
              "from their first sale with it on): the tenders are worked out from the terms "
              "the invoice report and the history keep, and the stations are not known.");
  } else if (r.with_tender_record < n) {
    paragraph(out, std::to_string(n - r.with_tender_record) + " of " + std::to_string(n) +
                       " invoices have no record in TENDERS.DAT: their tender is worked out "
                       "from their terms, their station is not known.");
  }
}

void figure_lines(std::vector<std::string>& out, const DayFigures& f) {
  out.push_back(row("SALES BY TENDER", "Count", "Amount", {}, 0));
  for (const auto& [name, t] : f.sales) out.push_back(tally_row(name, t));
  out.push_back(tally_row("Sales", f.sales_total));
  out.push_back("REFUNDS AND CREDIT MEMOS");
  for (const auto& [name, t] : f.refunds) out.push_back(tally_row(name, t));
  out.push_back(tally_row("Refunds and credit memos", f.refunds_total));
  out.push_back(tally_row("ALL INVOICES AND CREDIT MEMOS", f.all, 0));
  out.push_back("");
  out.push_back(row("BY STATION", "Count", "Amount", "Cash", 0));
  for (const auto& [id, t] : f.by_station)
    out.push_back(row(station_name(id), std::to_string(t.count), cents_text(t.cents),
                      cents_text(f.cash_by_station.count(id) ? f.cash_by_station.at(id) : 0)));
  out.push_back("BY OPERATOR");
  for (const auto& [initials, t] : f.by_operator)
    out.push_back(tally_row(initials.empty() ? std::string("Operator not known") : initials, t));
  out.push_back("");
  out.push_back("TAX AND DISCOUNTS");
  out.push_back(row("Sales tax", "", cents_text(f.tax)));
  out.push_back(row("Discounts", "", cents_text(f.discounts)));
}

// The void numbers: a sale's number under which nothing was posted, because its printout
// was given up after some of it may have reached the printer. A manager holds the paper
// of such a number against this list.
void void_lines(std::vector<std::string>& out, const DayReport& r) {
  out.push_back("");
  if (r.voids.empty()) {
    out.push_back("VOID INVOICE NUMBERS: NONE");
    return;
  }
  out.push_back(row("VOID INVOICE NUMBERS (nothing posted under them)", "Count", "", {}, 0));
  out.push_back(row("Void numbers", std::to_string(r.voids.size()), ""));
  for (const bool after : {false, true}) {
    bool first = true;
    for (const DayVoid& v : r.voids) {
      if (v.after_close != after) continue;
      if (after && first) out.push_back("  After the close:");
      first = false;
      const VoidEntry& e = v.entry;
      const std::string time = e.when.size() >= 19 ? e.when.substr(11) : e.when;
      paragraph(out, "Invoice " + std::to_string(e.invoice_number) + ", " +
                         station_name(e.station_id) + ", " + time + ": " + e.reason);
    }
  }
}

void drawer_lines(std::vector<std::string>& out, const DayReport& r) {
  out.push_back("");
  out.push_back("CASH DRAWER");
  if (r.opening_float())
    out.push_back(row("Opening float", "", cents_text(*r.opening_float())));
  else
    out.push_back(row("Opening float (none given)", "", cents_text(0)));
  out.push_back(row("Cash sales", "", cents_text(r.figures.cash_sales)));
  out.push_back(row("Cash refunds", "", cents_text(r.figures.cash_refunds)));
  out.push_back(row("Cash that should be in the drawer", "", cents_text(r.expected_cash())));
  if (r.counted) {
    out.push_back(row("Counted", "", cents_text(*r.counted)));
    const int64_t d = *r.counted - r.expected_cash();
    out.push_back(row(d > 0 ? "Over" : d < 0 ? "Short" : "Over or short", "", cents_text(d)));
  }
  out.push_back(row("Checks received", std::to_string(r.figures.checks.count),
                    cents_text(r.figures.checks.cents)));
}

void after_close_lines(std::vector<std::string>& out, const DayReport& r) {
  if (!r.day || !r.day->closed() || r.closed_now) return;
  out.push_back("");
  if (r.after_close.all.count == 0) {
    out.push_back("NOTHING POSTED AFTER THE CLOSE");
    return;
  }
  out.push_back("POSTED AFTER THE CLOSE (not in the figures above)");
  for (const DayInvoice& inv : r.invoices) {
    if (!inv.after_close) continue;
    std::string what = std::string(inv.credit_memo ? "Credit memo " : "Invoice ") +
                       std::to_string(inv.invoice_number) + ", " + station_name(inv.station_id);
    if (!inv.operator_initials.empty()) what += ", " + inv.operator_initials;
    what += ", " + tender_name(inv);
    out.push_back(row(what, "", cents_text(inv.total)));
  }
  out.push_back(tally_row("Posted after the close", r.after_close.all));
}

std::string figure_value(const FileFigure& f, int64_t v) {
  return f.money ? cents_text(v) : std::to_string(v);
}

void file_lines(std::vector<std::string>& out, const DayReport& r) {
  out.push_back("");
  if (r.files_agree()) {
    std::string files;
    const FileFigure& count = r.checks.front();
    for (size_t i = 0; i < count.files.size(); ++i)
      files += (i == 0 ? "" : i + 1 == count.files.size() ? " and " : ", ") + count.files[i].first;
    out.push_back("THE FILES AGREE");
    paragraph(out, files + " agree to the cent on " + std::to_string(count.files.front().second) +
                       " invoices, " + cents_text(r.checks[1].files.front().second) + " and tax " +
                       cents_text(r.checks[2].files.front().second) +
                       ", as 'tilldata export invoices' and 'export daily' show them.");
  } else {
    out.push_back("THE FILES DISAGREE");
    paragraph(out,
              "The figures above are the invoice report's (INVOIRPT.DAT). Where the files "
              "say otherwise:");
    for (const FileFigure& f : r.checks) {
      if (f.agrees()) continue;
      std::string s = f.figure + ":";
      for (const auto& [file, value] : f.files)
        s += " " + file + " " + figure_value(f, value) + ",";
      s.pop_back();
      paragraph(out, s);
    }
    for (const std::string& p : r.invoice_problems) paragraph(out, p);
  }
  if (r.refunds_outside_credits)
    paragraph(out,
              "The day's record (export daily) counts in its credits column only invoices "
              "order entry marks as credits; the credit memos made at the stations and the "
              "sales of returned goods are in its paid-at-the-sale and on-account columns, as "
              "their tender has them.");
}

std::vector<std::string> body(const DayReport& r) {
  std::vector<std::string> out;
  day_lines(out, r);
  out.push_back("");
  figure_lines(out, r.figures);
  void_lines(out, r);
  drawer_lines(out, r);
  after_close_lines(out, r);
  file_lines(out, r);
  return out;
}

// --- CSV and JSON ----------------------------------------------------------------------

std::string json_tally(const Tally& t) {
  return "{\"count\":" + std::to_string(t.count) + ",\"amount\":" + cents_text(t.cents) + "}";
}

std::string json_rows(const std::vector<std::pair<std::string, Tally>>& rows,
                      const std::string& key) {
  std::string out = "[";
  for (size_t i = 0; i < rows.size(); ++i)
    out += (i ? "," : "") + std::string("{") + json_text(key) + ":" + json_text(rows[i].first) +
           ",\"count\":" + std::to_string(rows[i].second.count) +
           ",\"amount\":" + cents_text(rows[i].second.cents) + "}";
  return out + "]";
}

std::string json_figures(const DayFigures& f) {
  std::string s = "{\"sales\":" + json_rows(f.sales, "tender") +
                  ",\"sales_total\":" + json_tally(f.sales_total) +
                  ",\"refunds\":" + json_rows(f.refunds, "tender") +
                  ",\"refunds_total\":" + json_tally(f.refunds_total) + ",\"all\":" + json_tally(f.all);
  s += ",\"stations\":[";
  bool first = true;
  for (const auto& [id, t] : f.by_station) {
    s += (first ? "" : ",") + std::string("{\"station\":") + (id.empty() ? "null" : json_text(id)) +
         ",\"count\":" + std::to_string(t.count) + ",\"amount\":" + cents_text(t.cents) +
         ",\"cash\":" + cents_text(f.cash_by_station.count(id) ? f.cash_by_station.at(id) : 0) +
         "}";
    first = false;
  }
  s += "],\"operators\":[";
  first = true;
  for (const auto& [op, t] : f.by_operator) {
    s += (first ? "" : ",") + std::string("{\"operator\":") + json_text(op) +
         ",\"count\":" + std::to_string(t.count) + ",\"amount\":" + cents_text(t.cents) + "}";
    first = false;
  }
  s += "],\"sales_tax\":" + cents_text(f.tax) + ",\"discounts\":" + cents_text(f.discounts) +
       ",\"cash_sales\":" + cents_text(f.cash_sales) +
       ",\"cash_refunds\":" + cents_text(f.cash_refunds) + ",\"checks\":" + json_tally(f.checks) +
       "}";
  return s;
}

std::string tender_word(Tender t) {
  switch (t) {
    case Tender::cash:
      return "cash";
    case Tender::check:
      return "check";
    case Tender::card:
      return "card";
    case Tender::account:
      break;
  }
  return "account";
}

}  // namespace

std::vector<std::string> day_report_lines(const DayReport& r) {
  std::vector<std::string> out = heading(r, {});
  for (std::string& l : body(r)) out.push_back(std::move(l));
  return out;
}

std::string day_report_csv(const DayReport& r) {
  std::string out = "section,item,count,amount\n";
  auto add = [&](const std::string& section, const std::string& item, const std::string& count,
                 const std::string& amount) {
    out += csv_cell(section) + "," + csv_cell(item) + "," + count + "," + csv_cell(amount) + "\n";
  };
  add("report", "kind", "", r.z ? "Z" : "X");
  add("report", "business_date", "", iso_text(r.date));
  add("report", "made_at", "", r.printed_at);
  if (r.day && r.day->closed()) add("report", "closed_at", "", r.day->closed_at());
  auto figures = [&](const std::string& prefix, const DayFigures& f) {
    for (const auto& [name, t] : f.sales)
      add(prefix + "sales", name, std::to_string(t.count), cents_text(t.cents));
    add(prefix + "sales", "total", std::to_string(f.sales_total.count), cents_text(f.sales_total.cents));
    for (const auto& [name, t] : f.refunds)
      add(prefix + "refunds", name, std::to_string(t.count), cents_text(t.cents));
    add(prefix + "refunds", "total", std::to_string(f.refunds_total.count), cents_text(f.refunds_total.cents));
    add(prefix + "all", "total", std::to_string(f.all.count), cents_text(f.all.cents));
    for (const auto& [id, t] : f.by_station) {
      const std::string name = id.empty() ? "not known" : id;
      add(prefix + "station", name, std::to_string(t.count), cents_text(t.cents));
      add(prefix + "station cash", name, "",
          cents_text(f.cash_by_station.count(id) ? f.cash_by_station.at(id) : 0));
    }
    for (const auto& [op, t] : f.by_operator)
      add(prefix + "operator", op, std::to_string(t.count), cents_text(t.cents));
    add(prefix + "totals", "sales tax", "", cents_text(f.tax));
    add(prefix + "totals", "discounts", "", cents_text(f.discounts));
  };
  figures("", r.figures);
  add("drawer", "opening float", "", r.opening_float() ? cents_text(*r.opening_float()) : "");
  add("drawer", "cash sales", "", cents_text(r.figures.cash_sales));
  add("drawer", "cash refunds", "", cents_text(r.figures.cash_refunds));
  add("drawer", "expected", "", cents_text(r.expected_cash()));
  if (r.counted) {
    add("drawer", "counted", "", cents_text(*r.counted));
    add("drawer", "over or short", "", cents_text(*r.counted - r.expected_cash()));
  }
  add("drawer", "checks", std::to_string(r.figures.checks.count),
      cents_text(r.figures.checks.cents));
  if (r.day && r.day->closed()) figures("after close ", r.after_close);
  add("voids", "count", std::to_string(r.voids.size()), "");
  for (const DayVoid& v : r.voids)
    add(v.after_close ? "after close void" : "void", std::to_string(v.entry.invoice_number), "",
        "");
  add("files", "agree", "", r.files_agree() ? "yes" : "no");
  for (const FileFigure& f : r.checks)
    for (const auto& [file, value] : f.files)
      add("files", f.figure + " " + file, "", f.money ? cents_text(value) : std::to_string(value));
  return out;
}

std::string day_report_json(const DayReport& r) {
  std::string s = "{\"report\":" + json_text(r.z ? "Z" : "X") +
                  ",\"business_date\":" + json_text(iso_text(r.date)) +
                  ",\"company\":" + json_text(r.company) +
                  ",\"made_at\":" + json_text(r.printed_at);
  const bool opened = r.day && !r.day->opened_at().empty();
  s += ",\"opened\":" + (opened ? "{\"at\":" + json_text(r.day->opened_at()) +
                                      ",\"by\":" + json_text(r.day->opened_by()) + "}"
                                : std::string("null"));
  s += ",\"closed\":";
  if (r.day && r.day->closed())
    s += "{\"at\":" + json_text(r.day->closed_at()) + ",\"by\":" + json_text(r.day->closed_by()) +
         ",\"operator\":" + json_text(r.day->close_operator()) +
         ",\"now\":" + (r.closed_now ? "true" : "false") + "}";
  else
    s += "null";
  s += ",\"tender_records\":{\"invoices\":" + std::to_string(r.invoices.size()) +
       ",\"with_record\":" + std::to_string(r.with_tender_record) + "}";
  s += ",\"figures\":" + json_figures(r.figures);
  s += ",\"drawer\":{\"opening_float\":" +
       (r.opening_float() ? cents_text(*r.opening_float()) : std::string("null")) +
       ",\"cash_sales\":" + cents_text(r.figures.cash_sales) +
       ",\"cash_refunds\":" + cents_text(r.figures.cash_refunds) +
       ",\"expected\":" + cents_text(r.expected_cash()) +
       ",\"counted\":" + (r.counted ? cents_text(*r.counted) : std::string("null")) +
       ",\"over_short\":" +
       (r.counted ? cents_text(*r.counted - r.expected_cash()) : std::string("null")) + "}";
  s += ",\"after_close\":" + json_figures(r.after_close);
  s += ",\"voids\":[";
  for (size_t i = 0; i < r.voids.size(); ++i) {
    const VoidEntry& e = r.voids[i].entry;
    s += (i ? "," : "") + std::string("{\"invoice\":") + std::to_string(e.invoice_number) +
         ",\"station\":" + json_text(e.station_id) + ",\"time\":" + json_text(e.when) +
         ",\"reason\":" + json_text(e.reason) +
         ",\"after_close\":" + (r.voids[i].after_close ? "true" : "false") + "}";
  }
  s += "]";
  s +=
      ",\"files\":{\"agree\":" + std::string(r.files_agree() ? "true" : "false") + ",\"figures\":[";
  for (size_t i = 0; i < r.checks.size(); ++i) {
    const FileFigure& f = r.checks[i];
    s += (i ? "," : "") + std::string("{\"figure\":") + json_text(f.figure) + ",\"files\":{";
    for (size_t j = 0; j < f.files.size(); ++j)
      s += (j ? "," : "") + json_text(f.files[j].first) + ":" +
           (f.money ? cents_text(f.files[j].second) : std::to_string(f.files[j].second));
    s += "},\"agrees\":" + std::string(f.agrees() ? "true" : "false") + "}";
  }
  s += "],\"problems\":[";
  for (size_t i = 0; i < r.invoice_problems.size(); ++i)
    s += (i ? "," : "") + json_text(r.invoice_problems[i]);
  s += "]},\"invoices\":[";
  for (size_t i = 0; i < r.invoices.size(); ++i) {
    const DayInvoice& inv = r.invoices[i];
    s += std::string(i ? ",\n " : "\n ") + "{\"invoice\":" + std::to_string(inv.invoice_number) +
         ",\"kind\":" + json_text(inv.credit_memo ? "credit memo" : "invoice") +
         ",\"tender\":" + json_text(tender_word(inv.tender)) +
         ",\"card\":" + (inv.card_type.empty() ? std::string("null") : json_text(inv.card_type)) +
         ",\"station\":" +
         (inv.station_id.empty() ? std::string("null") : json_text(inv.station_id)) +
         ",\"operator\":" + json_text(inv.operator_initials) +
         ",\"terms\":" + json_text(inv.terms) +
         ",\"paid_at_sale\":" + (inv.paid_at_sale ? "true" : "false") +
         ",\"total\":" + cents_text(inv.total) + ",\"tax\":" + cents_text(inv.tax) +
         ",\"discount\":" + cents_text(inv.discount) +
         ",\"tender_on_file\":" + (inv.tender_on_file ? "true" : "false") +
         ",\"after_close\":" + (inv.after_close ? "true" : "false") + "}";
  }
  s += "]}\n";
  return s;
}

std::string day_report_pcl(const DayReport& r) {
  // Letter paper, upright, 6 lines to the inch: 60 lines of text to a page below the
  // printer's top margin, in a fixed pitch of 12 characters to the inch with half an
  // inch on the left.
  constexpr size_t kPageLines = 60;
  const std::vector<std::string> lines = body(r);
  const size_t per_page = kPageLines - 4;  // the heading, its rule and a blank line
  const size_t pages = std::max<size_t>(1, (lines.size() + per_page - 1) / per_page);
  std::string out =
      "\x1b"
      "E"
      "\x1b&l2A"
      "\x1b&l0O"
      "\x1b&l6D"
      "\x1b(8U"
      "\x1b(s0p12h0s0b4099T"
      "\x1b&a6L";
  for (size_t p = 0; p < pages; ++p) {
    if (p > 0) out += "\f";
    for (const std::string& h :
         heading(r, "Page " + std::to_string(p + 1) + " of " + std::to_string(pages)))
      out += h + "\r\n";
    out += "\r\n";
    for (size_t i = p * per_page; i < std::min(lines.size(), (p + 1) * per_page); ++i)
      out += lines[i] + "\r\n";
  }
  out +=
      "\x1b"
      "E";
  return out;
}

}  // namespace till::tilldata
