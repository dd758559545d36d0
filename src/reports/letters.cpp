// Form letters from the letter file named by the caller identifier, with the company
// letterhead on plain paper, and the address on an envelope.
#include "reports/letters.h"

#include <cstdint>

#include "basic/fields.h"
#include "basic/numtext.h"
#include "platform/error.h"
#include "reports/customer_texts.h"
#include "reports/leaving.h"
#include "reports/locations.h"
#include "reports/printer_setup.h"
#include "reports/screen_rows.h"

namespace till::reports {

namespace {

constexpr int kLeft = 8;           // the letter's left column
constexpr int kEnvelopeLeft = 35;  // the address column of an envelope
constexpr int kBodyLines = 20;
// Only the first 75 bytes of each 80-byte letter record reach the paper; the last 5 are read and
// ignored.
constexpr int kBodyWidth = 75;
constexpr int kLetterRecordLength = 80;

// Paper with a printed letterhead starts letters 7 lines down; plain paper at line 1.
bool letterhead_paper(const RosterContext& ctx) { return ctx.config.letterhead_switch == 7; }

void store_letterhead(RosterContext& ctx, int digit) {
  ctx.step(file_no::program_data_rewrite, tag::letterhead);
  ctx.trap.attempt(loc::letterhead, [&] {
    std::unique_ptr<RecordFile> file = ctx.fs.open_records(
        ctx.data_path(kProgramDataFileName), kProgramDataRecordLength);
    RecordLock lock(*file, 4);
    store_letterhead_switch(*file, digit);
  });
  ctx.config.letterhead_switch = digit;
}

void open_letter_file(RosterContext& ctx) {
  if (ctx.letter_file) return;
  ctx.step(file_no::letter, tag::letter_file);
  ctx.trap.attempt(loc::letter_open, [&] {
    const std::string path = ctx.data_path(ctx.letter_name);
    // Opening would create an empty letter; a letter that is not there is an error.
    if (!ctx.fs.exists(path)) throw BasicError(err::kFileNotFound, path);
    ctx.letter_file = ctx.fs.open_records(path, kLetterRecordLength);
  });
}

std::vector<std::string> read_letter_body(RosterContext& ctx) {
  std::vector<std::string> body;
  std::vector<uint8_t> rec(kLetterRecordLength);
  for (int n = 1; n <= kBodyLines; ++n) {
    std::fill(rec.begin(), rec.end(), 0);
    ctx.step(file_no::letter, tag::letter_file);
    if (ctx.letter_file) ctx.trap.attempt(loc::letter_read, [&] { ctx.letter_file->read(n, rec); });
    std::string line = get_text(rec, 0, kBodyWidth);
    // A letter shorter than 20 lines ends in blank lines, not in NUL bytes on paper.
    for (char& ch : line)
      if (ch == '\0') ch = ' ';
    body.push_back(std::move(line));
  }
  return body;
}

}  // namespace

LetterTexts letter_texts(const ProgramConfig& config, std::string letter_name,
                         std::vector<std::string> body) {
  LetterTexts t;
  t.company_name = config.company_name;
  t.alternate_company_name = config.alternate_company_name;
  t.company_street = config.company_street;
  t.company_city = config.company_city;
  t.company_state_zip = config.company_state_zip;
  t.company_phone = config.company_phone;
  t.company_fax = config.company_fax;
  t.date_banner = config.date_banner;
  t.letter_name = std::move(letter_name);
  t.body = std::move(body);
  return t;
}

// "Mary Smith" gives "Mary". A contact with a leading blank gives just that blank, and an empty
// one gives an empty string; print_letter leaves out the greeting for both, as it wants more than
// one character.
std::string first_name(std::string_view contact) {
  const size_t blank = contact.find(' ');
  return std::string(contact.substr(0, std::max<size_t>(1, blank == std::string_view::npos ? contact.size() : blank)));
}

std::string letter_city_line(const CustomerRecord& c) {
  std::string line = city_part(c.city);
  // A city that fills its field has no blank of its own before the state.
  if (!line.empty() && line.back() != ' ') line += ' ';
  // The state is the first two characters and the zip starts right behind them: "OH44101" becomes
  // "OH 44101".
  return line + part(c.state_zip, 0, 2) + " " + part(c.state_zip, 2, 11);
}

void print_letter(PrintStream& out, const LetterTexts& t, const CustomerRecord& c, int spaces_down) {
  // Portrait first: an envelope before this letter left the printer in landscape.
  out.text("\x1b&l0O").text("\x1b&l2A").text("\x1b(s1P").text("\x1b(s0B").text("\x1b(s1S");
  // The number of lines, not the letterhead switch, decides here: 2 or more counts as preprinted
  // paper and prints no company heading, even if the operator typed it while the switch said plain
  // paper.
  if (spaces_down > 1) {
    out.end().end();
  } else {
    const std::string& alt = t.alternate_company_name;
    // An alternate name counts only if it starts with '0' or a higher character; a blank or most
    // punctuation in front means there is none. When there is one, customers whose price level
    // starts with B get it and the others get the usual name, in large pitch.
    if (alt.empty() || static_cast<uint8_t>(alt[0]) < '0') {
      out.text(t.company_name).end();
    } else {
      out.text(kLargePitch).text(c.price_level.substr(0, 1) == "B" ? alt : t.company_name).end();
    }
    out.text(kNormalPitch).text(t.company_street).text(t.company_city).text(t.company_state_zip).end();
    out.text(t.company_phone).text(" FAX#:").text(t.company_fax).end();
    out.text(std::string(100, '_')).end();
  }
  for (int i = 0; i < spaces_down; ++i) out.end();
  out.text("\x1b(s0S").end();
  out.tab(kLeft).text(ltrim(t.date_banner)).end();
  out.end().end();
  out.tab(kLeft).text(c.contact_name).end();
  out.tab(kLeft).text(c.company_name).end();
  out.tab(kLeft).text(c.street_address).end();
  out.tab(kLeft).text(letter_city_line(c)).end();
  out.end().end();
  const std::string name = first_name(c.contact_name);
  if (name.size() > 1) out.tab(kLeft).text("Dear ").text(name).text(":").end();
  out.end();
  for (const std::string& line : t.body) out.tab(kLeft).text(line).end();
  // Together with the lines skipped above the date this makes 25, so the foot does not move with
  // the choice: 7 down leaves 18 here, 1 down leaves 24. Beyond 25 nothing is added.
  for (int i = 0; i < 25 - spaces_down; ++i) out.end();
  // Fixed spacing comes back first, because a pitch has no effect on a proportional font.
  out.text("\x1b(s0P").text(kCompressedPitch).text(t.letter_name);
  out.text(page_end());
}

void print_envelope(PrintStream& out, const CustomerRecord& c) {
  // The vertical move must stay last: choosing the orientation or the page size resets the cursor
  // position.
  out.text("\x1b(s1S").text("\x1b&l1O").text("\x1b&l81A").text("\x1b*p400Y");
  out.end();
  out.tab(kEnvelopeLeft).text(c.contact_name).end();
  out.tab(kEnvelopeLeft).text(c.company_name).end();
  out.tab(kEnvelopeLeft).text(c.street_address).end();
  out.tab(kEnvelopeLeft).text(letter_city_line(c)).end();
  out.text(page_end());
}

// ---------------------------------------------------------------------------------------

void letter_start(RosterContext& ctx) {
  Screen& s = ctx.screen;
  Input& in = ctx.input;
  open_letter_file(ctx);
  // The Y is only displayed; the one key read in this function answers the question on row 6.
  s.at(5, 28, 6, "Print Letter ");
  s.screen_function(7);
  s.print("(Y/N) Y");
  s.cursor_left();
  clear_row(s, 9, 28);
  for (;;) {
    s.at(25, 2, 6, "Press ");
    s.screen_function(7);
    s.print("F1 ");
    s.screen_function(6);
    s.print("to Change");
    s.at(24, 2, 6, "LETTERHEAD (");
    s.screen_function(7);
    s.print(letterhead_paper(ctx) ? "Yes" : "NO");
    s.screen_function(6);
    s.print(") ");
    s.at(6, 20, 6, " Start Letter How Many Spaces Down ? ");
    s.screen_function(7);
    s.print(std::to_string(ctx.config.letterhead_switch));
    s.cursor_left();
    in.read_key();
    if (in.last_key == keycode::kEsc) leave_roster(ctx);
    if (in.help_pressed) {
      // Toggles between 7 (printed letterhead) and 1; the next turn of the loop redraws the prompt
      // with the new digit as its default.
      store_letterhead(ctx, letterhead_paper(ctx) ? 1 : 7);
      continue;
    }
    if (in.entry_text == "0") continue;
    // A typed 3 gives 3, text with the value 0 gives 1, and an empty entry takes the stored switch
    // digit. A plain "0" never gets here, as it is asked again.
    int value = static_cast<int>(in.entry_value);
    if (value == 0) value = 1;
    if (in.entry_text.empty()) value = ctx.config.letterhead_switch;
    ctx.options.spaces_down = value;
    return;
  }
}

// Adds to the printer's current output only; letter_run_end sends it. The body is read from the
// file again for each customer.
void letter_for_customer(RosterContext& ctx, const CustomerRecord& c) {
  Screen& s = ctx.screen;
  Input& in = ctx.input;
  const LetterTexts texts = letter_texts(ctx.config, ctx.letter_name, read_letter_body(ctx));
  print_letter(ctx.printer.out(), texts, c, ctx.options.spaces_down);

  clear_from(s, 4);
  s.at(5, 25, 6, "Print Address on Envelope ");
  s.screen_function(7);
  s.print("(Y/N) N");
  s.cursor_left();
  in.read_key();
  if (in.entry_text != "Y") return;
  // The envelope is printed before the question, so each Y adds one more copy and another answer
  // ends the loop.
  for (;;) {
    print_envelope(ctx.printer.out(), c);
    s.at(5, 24, 11, "RE-Print ");
    s.screen_function(6);
    s.print("Address on Envelope ");
    s.screen_function(7);
    s.print("(Y/N) ");
    in.read_key();
    if (in.entry_text != "Y") return;
  }
}

void letter_run_end(RosterContext& ctx) {
  Screen& s = ctx.screen;
  // The letters and envelopes of the run are one job, printed when the run says so.
  ctx.printer.end_job(loc::letter_printer, "letters");
  ctx.label_device.close();
  s.at(25, 25, 10, " Printing Complete!");
  s.screen_function(6);
  s.print(" Press ");
  s.screen_function(7);
  s.print("Esc");
  s.screen_function(6);
  s.print("ape ");
  s.screen_function(7);
  ctx.input.read_key();
  // Forgets the key that dismissed the message, so that an Esc pressed here is not taken for an
  // Esc by a later test of last_key.
  ctx.input.last_key = 0;
}

}  // namespace till::reports
