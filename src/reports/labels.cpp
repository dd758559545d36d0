// Mailing labels of a label run, as small EPL2 programs for the thermal label printer,
// and the label device they go to.
#include "reports/labels.h"

#include "basic/numtext.h"
#include "reports/customer_texts.h"
#include "reports/locations.h"

namespace till::reports {

namespace {

// The text of an "A" command between its double quotes: a quote or a backslash of the
// text is escaped with a backslash, as the label printer reads them, so that the text
// cannot end the command early; a control character, which no label prints, is sent as
// a blank so that it cannot end the command line either.
std::string label_data(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char ch : text) {
    if (ch == '"' || ch == '\\') out.push_back('\\');
    out.push_back(static_cast<unsigned char>(ch) < 32 ? ' ' : ch);
  }
  return out;
}

void text_command(PrintStream& out, std::string_view command, std::string_view text) {
  out.text(command).text("\"").text(label_data(text)).text("\"").end();
}

}  // namespace

void print_label_setup(PrintStream& out) {
  // The line feed ends whatever command a printer switched on mid-run was reading; "N"
  // then starts a clean label.
  out.text("\nN").end();
  out.text("Q1218,24").end();
  out.text("S4").end();
  out.text("R23,1").end();
  out.text("rN").end();
  out.text("D12").end();
  out.text("ZT").end();
}

std::string label_city_line(std::string_view city, std::string_view state_zip) {
  return part(city_part(city), 0, 28) + " " + part(state_zip, 0, 2) + " " + part(state_zip, 2, 11);
}

void print_label(PrintStream& out, const LabelSettings& s, const CustomerRecord& c, int record,
                 int& label_count) {
  const bool ship_to = !s.bill_to_labels && first_code(c.ship_name) > 32;
  const std::string number = str_single(static_cast<float>(customer_number_of_record(record)));
  if (!ship_to) {
    if (s.label_customer_number) {
      print_label_setup(out);
      text_command(out, "A40,50,0,4,1,1,N,", number);
      // The set-up again clears the image, so the number line does not print.
      print_label_setup(out);
    } else {
      out.end();
      print_label_setup(out);
    }
    text_command(out, "A40,80,0,4,1,1,N,", c.contact_name);
    text_command(out, "A40,110,0,4,1,1,N,", c.company_name);
    text_command(out, "A40,140,0,4,1,1,N,", c.street_address);
    text_command(out, "A40,170,0,4,1,1,N,", label_city_line(c.city, c.state_zip));
    out.text("P1").end();
    for (int i = 0; i < s.label_gap; ++i) out.end();
    return;
  }
  const std::string city = label_city_line(c.ship_city, c.ship_state_zip);
  if (s.label_customer_number) {
    ++label_count;
    print_label_setup(out);
    text_command(out, "A40,50,0,4,1,1,N,", number);
    print_label_setup(out);
  } else {
    const int col = std::max(1, s.label_column);
    out.end();
    out.tab(col).text(c.ship_name).end();
    out.tab(col).text(c.ship_address).end();
    out.tab(col).text(city).end();
    out.end();
    print_label_setup(out);
  }
  text_command(out, "A40,80,0,4,1,1,N,", c.ship_name);
  text_command(out, "A40,110,0,4,1,1,N,", c.ship_address);
  text_command(out, "A40,140,0,4,1,1,N,", city);
  out.text("P1").end();
}

std::string individual_city_line(std::string_view city, std::string_view state_zip) {
  std::string sz = part(state_zip, 0, 2) + " " + part(state_zip, 2);
  while (sz.size() > 1 && first_code(sz) <= 32) sz.erase(0, 1);
  std::string line = part(city_part(city), 0, 28);
  // A city that fills its field has no blank of its own before the state.
  if (!line.empty() && line.back() != ' ') line += ' ';
  return line + sz;
}

void print_individual_labels(PrintStream& out, const CustomerRecord& c, int record, bool ship_to,
                             int quantity, bool label_customer_number) {
  const std::string number = str_single(static_cast<float>(customer_number_of_record(record)));
  print_label_setup(out);
  if (!ship_to) {
    const std::string city = individual_city_line(c.city, c.state_zip);
    for (int i = 0; i < quantity; ++i) {
      text_command(out, "A40,50,0,4,1,1,N,", label_customer_number ? number : std::string());
      text_command(out, "A40, 80,0,4,1,1,N,", c.contact_name);
      text_command(out, "A40,110,0,4,1,1,N,", c.company_name);
      text_command(out, "A40,140,0,4,1,1,N,", c.street_address);
      text_command(out, "A40,170,0,4,1,1,N,", city);
      out.text("P1").end();
    }
    return;
  }
  const std::string city = individual_city_line(c.ship_city, c.ship_state_zip);
  for (int i = 0; i < quantity; ++i) {
    if (label_customer_number) text_command(out, "A40,50,0,4,1,1,N,", number);
    out.end();
    out.text(c.ship_name).end();
    out.text(c.ship_address).end();
    out.text(city).end();
    for (int j = 0; j < 5; ++j) out.end();
    text_command(out, "A40,80,0,4,1,1,N,", c.ship_name);
    text_command(out, "A40,110,0,4,1,1,N,", c.ship_address);
    text_command(out, "A40,140,0,4,1,1,N,", city);
    out.text("P1").end();
  }
}

// ---------------------------------------------------------------------------------------

void open_label_device(RosterContext& ctx) {
  std::string name = ctx.config.label_printer;
  // A serial label printer: 9600 baud, no parity, 8 data bits, 1 stop bit, no RTS, and
  // a line feed after each carriage return.
  // The settings follow the stored five characters, a padding blank included.
  if (name.substr(0, 3) == "COM") name += "9600,N,8,1,RS,LF";
  ctx.label_device.close();
  ctx.label_device.set_port(name);
}

void label_for_customer(RosterContext& ctx, const CustomerRecord& c, int record) {
  const ReportOptions& o = ctx.options;
  const LabelSettings settings{o.bill_to_labels, ctx.config.label_customer_number, o.label_gap,
                               o.label_column};
  print_label(ctx.label_device.out(), settings, c, record, ctx.run.label_count);
}

void label_feed(RosterContext& ctx) {
  const int type = ctx.config.default_label_type;
  const int feeds = type == 1 ? 8 : type == 2 ? 11 : 0;
  for (int i = 0; i < feeds; ++i) ctx.label_device.out().lf(1).end();
  ctx.step(file_no::label_device, tag::label_device);
  ctx.label_device.end_job(loc::label_feed, "label feed");
}

}  // namespace till::reports
