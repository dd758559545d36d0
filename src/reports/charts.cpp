// The reference charts the customer maintenance program shows through this program:
// state abbreviations, Canadian provinces, the country surcharge chart read from
// COUNTRY.DAT, and the area-code look-up in AREACODE.TXT.
#include "reports/charts.h"

#include "basic/fields.h"
#include "basic/item_reader.h"
#include "basic/numtext.h"
#include "reports/leaving.h"
#include "reports/locations.h"
#include "reports/screen_rows.h"

namespace till::reports {

namespace {

// Shows reference pages on the console, waiting for a key between them, and leaves the program at
// Esc or after the last page. The state and province tables carry their own screen positions, so
// drawing them is a walk through the entries. Country and area-code data are read whole into
// memory and taken item by item, so their records depend on a fixed item count to stay in step.
// The area-code question repeats until Esc is pressed at it.
constexpr ChartEntry kStates[] = {
    {"AL", " Alabama               (E)", 5, 1},
    {"AK", " Alaska                (W)", 6, 1},
    {"AZ", " Arizona               (W)", 7, 1},
    {"AR", " Arkansas              (W)", 8, 1},
    {"CA", " California            (W)", 9, 1},
    {"CO", " Colorado              (W)", 10, 1},
    {"CT", " Connecticut           (E)", 11, 1},
    {"DE", " Delaware              (E)", 12, 1},
    {"DC", " District of Columbia  (E)", 13, 1},
    {"FL", " Florida               (E)", 14, 1},
    {"GA", " Georgia               (E)", 15, 1},
    {"HI", " Hawaii                (W)", 16, 1},
    {"ID", " Idaho                 (W)", 17, 1},
    {"IL", " Illinois              (E)", 18, 1},
    {"IN", " Indiana               (E)", 19, 1},
    {"IA", " Iowa                  (E)", 20, 1},
    {"KS", " Kansas                (W)", 21, 1},
    {"KY", " Kentucky              (E)", 22, 1},
    {"LA", " Louisiana             (W)", 23, 1},
    {"ME", " Maine           (E)", 5, 33},
    {"MD", " Maryland        (E)", 6, 33},
    {"MA", " Massachusetts   (E)", 7, 33},
    {"MI", " Michigan        (E)", 8, 33},
    {"MN", " Minnesota       (W)", 9, 33},
    {"MS", " Mississippi     (W)", 10, 33},
    {"MO", " Missouri        (E)", 11, 33},
    {"MT", " Montana         (W)", 12, 33},
    {"NE", " Nebraska        (W)", 13, 33},
    {"NV", " Neveda          (W)", 14, 33},
    {"NH", " New Hampshire   (E)", 15, 33},
    {"NJ", " New Jersey      (E)", 16, 33},
    {"NM", " New Mexico      (W)", 17, 33},
    {"NY", " New York        (E)", 18, 33},
    {"NC", " North Carolina  (E)", 19, 33},
    {"ND", " North Dakota    (W)", 20, 33},
    {"OH", " Ohio            (E)", 21, 33},
    {"OK", " Oklahoma        (W)", 22, 33},
    {"OR", " Oregon          (W)", 23, 33},
    {"PA", " Pennsylvania   (E)", 5, 60},
    {"PR", " Puerto Rico    (E)", 6, 60},
    {"RI", " Rhode Island   (E)", 7, 60},
    {"SC", " South Carolina (E)", 8, 60},
    {"SD", " South Dakota   (W)", 9, 60},
    {"TN", " Tennessee      (E)", 10, 60},
    {"TX", " Texas          (W)", 11, 60},
    {"UT", " Utah           (W)", 12, 60},
    {"VT", " Vermont        (E)", 13, 60},
    {"VA", " Virginia       (E)", 14, 60},
    {"WA", " Washington     (W)", 15, 60},
    {"WV", " West Virginia  (E)", 16, 60},
    {"WI", " Wisconsin      (E)", 17, 60},
    {"WY", " Wyoming        (W)", 18, 60},
};

// The abbreviations end in a blank because draw_entries prints the name straight after them; the
// state table has that blank at the front of its names instead.
constexpr ChartEntry kProvinces[] = {
    {"AB ", "Alberta", 5, 5},
    {"BC ", "British Columbia", 6, 5},
    {"MB ", "Manitoba", 7, 5},
    {"NB ", "New Brunswick", 8, 5},
    {"NF ", "Newfoundland", 9, 5},
    {"NS ", "Nova Scotia", 10, 5},
    {"NT ", "Northwest Territories", 11, 5},
    {"NU ", "Nunavut", 12, 5},
    {"ON ", "Ontario", 13, 5},
    {"PE ", "Prince Edward Island", 14, 5},
    {"QC ", "Quebec", 15, 5},
    {"SK ", "Saskatchewan", 16, 5},
    {"YT ", "Yukon Territory", 17, 5},
};

// The headings stand on row 4 and the key prompt on row 25, so 19 countries fill rows 5 to 23.
constexpr int kCountryPage = 19;
constexpr int kMostCountries = 300;
constexpr int kMostAreaCodes = 32000;

void draw_entries(Screen& s, std::span<const ChartEntry> entries) {
  for (const ChartEntry& e : entries) {
    s.at(e.row, e.col, 7, e.abbreviation);
    s.screen_function(6);
    s.print(e.text);
  }
}

// The 78 blanks cover columns 2 to 79 of row 2 and wipe the previous title, which can be longer
// than the next one.
void title_bar(Screen& s) {
  clear_from(s, 4);
  s.at(2, 2, 5, std::string(78, ' '));
}

// "Press Any Key " and one key; true when it was Esc.
bool press_any_key(RosterContext& ctx, int col) {
  ctx.screen.at(25, col, 6, "Press Any Key ");
  ctx.screen.screen_function(7);
  ctx.input.read_key();
  return ctx.input.last_key == keycode::kEsc;
}

// A read that fails inside the trap leaves content empty, so if attempt returns, the callers go on
// with an empty text.
std::string read_reference_file(RosterContext& ctx, std::string_view name) {
  std::string content;
  ctx.trap.attempt(loc::chart_file, [&] { content = ctx.fs.read_file(ctx.data_path(name)); });
  return content;
}

}  // namespace

std::span<const ChartEntry> state_chart() { return kStates; }
std::span<const ChartEntry> province_chart() { return kProvinces; }

// items[0], the country code, is left to the caller. The widths and gaps come to 76 characters, so
// a two-letter code and two blanks make a line of 80.
std::string country_fields(const std::array<std::string, 6>& items) {
  const std::string surcharge = items[5] == "1" ? "Possible Surcharge" : items[5];
  return pad(items[1], 20) + " " + pad(items[2], 12) + " " + pad(items[3], 14) + " " +
         pad(items[4], 5) + "   " + pad(surcharge, 19);
}

void reference_charts(RosterContext& ctx) {
  Screen& s = ctx.screen;
  s.screen_function(7);
  title_bar(s);
  s.at(2, 30, "STATE ABBREVIATIONS");
  s.screen_function(7);
  s.at(4, 4, 6, "The Country is Divided into East and West Indicated by the Trailing Letter");
  s.screen_function(7);
  draw_entries(s, kStates);
  if (press_any_key(ctx, 32)) leave_roster(ctx);

  title_bar(s);
  s.at(2, 28, 5, "CANADIAN PROVINCE CHART");
  draw_entries(s, kProvinces);
  if (press_any_key(ctx, 32)) leave_roster(ctx);

  title_bar(s);
  s.at(2, 3, 4, "Surcharge is $20.00 or 20-cents per lb., Whichever is Greater");
  s.at(4, 1, 6, "CC  COUNTRY            EXPRESS   EXPEDITE WEST   EXPEDITE EAST     SURCHAGE");
  s.line_end();
  ItemReader reader(read_reference_file(ctx, "COUNTRY.DAT"));
  for (int n = 1; n <= kMostCountries; ++n) {
    if (reader.at_end()) {
      press_any_key(ctx, 32);
      leave_roster(ctx);
    }
    std::array<std::string, 6> items;
    // The file order is code, name, express, west, east, surcharge. All six are taken even if
    // blank, or the following countries would shift.
    for (std::string& item : items) item = reader.next();
    // One row per country: a code longer than the two letters of the heading is cut at
    // the screen edge rather than pushing the page down a row.
    const int row = s.row();
    std::string line = items[0] + "  " + country_fields(items);
    if (line.size() > static_cast<size_t>(kCols)) line.resize(kCols);
    // A code longer than the cut line would put the split past the line's end, where substr
    // throws; the smaller size keeps it in range.
    const size_t code_width = std::min(items[0].size(), line.size());
    s.screen_function(6);
    s.print(line.substr(0, code_width));
    s.screen_function(7);
    s.print(line.substr(code_width));
    // A line that fills the row has already moved the cursor down; another line end would leave a
    // blank row and upset the count of 19.
    if (s.row() == row) s.line_end();
    // After countries 19, 38 and so on the page waits for a key; clearing from row 5 keeps the
    // headings on row 4.
    if (n % kCountryPage == 0) {
      if (press_any_key(ctx, 32)) leave_roster(ctx);
      clear_from(s, 5);
    }
  }
  leave_roster(ctx);
}

void area_code_lookup(RosterContext& ctx) {
  Screen& s = ctx.screen;
  Input& in = ctx.input;
  for (;;) {
    // The exit goes back to customer maintenance without starting this look-up again.
    ctx.state.caller_id = "DUM";
    s.at(2, 34, 4, "AREA CODES");
    s.screen_function(7);
    clear_from(s, 4);
    s.at(6, 5, 6, "Enter ");
    s.screen_function(7);
    s.print("AREA-CODE ");
    s.screen_function(6);
    s.print("or ");
    s.screen_function(7);
    s.print(Screen::enter_glyph());
    s.screen_function(6);
    s.print(" for All ");
    s.screen_function(7);
    in.line(CharClass::digits, 3);
    if (in.last_key == keycode::kEsc) leave_roster(ctx);
    // Two digits or fewer ask again before the file is read.
    if (in.entry_text.size() < 3) continue;
    const double wanted = in.entry_value;

    ItemReader reader(read_reference_file(ctx, "AREACODE.TXT"));
    bool found = false;
    for (int n = 0; n < kMostAreaCodes && !reader.at_end(); ++n) {
      const std::string code = reader.next();
      // A record has four items. The middle two are not shown, but they must be taken so that the
      // next code is read as a code.
      reader.next();
      reader.next();
      const std::string cities = reader.next();
      // Matched by value: 0216 and 216 are the same code.
      if (val(code) != wanted) continue;
      // Row 8 holds the first 72 characters of the cities and row 9 the rest, indented to line up
      // after a three-digit code: 100 characters split as 72 and 28.
      s.at(8, 2, code + "  " + cities.substr(0, 72));
      s.at(9, 2, "     " + (cities.size() > 72 ? cities.substr(72) : std::string()));
      found = true;
      break;
    }
    if (!found) {
      s.at(9, 21, 6, "No Cities Available for that Area Code ");
      s.screen_function(7);
    }
    // The key is not examined, so Esc here also returns to the question; only there does it leave.
    s.at(25, 33, "Press Any Key ");
    in.read_key();
  }
}

}  // namespace till::reports
