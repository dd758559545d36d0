// The invoice form is a list of PCL rectangles: each is a cursor row and column, a
// width and height, and one or two fills. A cell left empty is not sent: the printer
// keeps the value of the rectangle before, and the form relies on that to save bytes.
#include "station/invoice_form.h"

#include <array>

namespace till::station {

namespace {

struct Rect {
  const char* row;     // "" = keep
  const char* column;  // "" = keep
  const char* width;
  const char* height;
  const char* fill_1;
  const char* fill_2;  // "" = one fill
};

void rect(PrintStream& out, const Rect& r) {
  for (const char* cmd : {r.row, r.column, r.width, r.height, r.fill_1, r.fill_2}) {
    if (*cmd) out.text(esc(cmd));
  }
}

// The title box in the top right: black, white inside, then shaded, with two notches.
constexpr std::array<Rect, 4> kTitleBox{{
    {"*p10Y", "*p1700X", "*c600A", "*c220B", "*c0P", ""},
    {"*p15Y", "*p1715X", "*c580A", "*c200B", "*c1P", "*c2P"},
    {"*p10Y", "*p1700X", "*c10A", "*c20B", "*c1P", ""},
    {"*p220Y", "*p2280X", "*c20A", "*c20B", "*c1P", ""},
}};

// The black body block and the bands cut out of it; what stays black forms the rules.
constexpr std::array<Rect, 6> kBands{{
    {"*p730Y", "*p5X", "*c2385A", "*c2350B", "*c0P", ""},
    {"*p733Y", "*p28X", "*c2359A", "*c73B", "*c1P", "*c2P"},
    {"*p811Y", "", "*c2359A", "*c66B", "*c1P", ""},
    {"*p883Y", "", "*c2359A", "*c73B", "*c1P", ""},
    {"*p961Y", "", "*c2359A", "*c66B", "*c1P", ""},
    {"*p1033Y", "", "*c2359A", "*c75B", "*c1P", "*c2P"},
}};

// The white columns of the line area, the shaded totals area and the body's notches.
constexpr std::array<Rect, 10> kColumns{{
    {"*p1110Y", "*p28X", "*c162A", "*c1629B", "*c1P", ""},
    {"", "*p193X", "*c200A", "*c1629B", "*c1P", ""},
    {"", "*p396X", "*c210A", "*c1629B", "*c1P", ""},
    {"", "*p609X", "*c1126A", "*c1629B", "*c1P", ""},
    {"", "*p1738X", "*c120A", "*c1629B", "*c1P", ""},
    {"", "*p1860X", "*c210A", "*c1629B", "*c1P", ""},
    {"", "*p2073X", "*c314A", "*c1629B", "*c1P", ""},
    {"*p2740Y", "*p28X", "*c2360A", "*c320B", "*c1P", "*c2P"},
    {"*p730Y", "*p5X", "*c20A", "*c30B", "*c1P", ""},
    {"*p3064Y", "*p2360X", "*c40A", "*c20B", "*c1P", ""},
}};

struct TickRow {
  const char* row;
  std::array<const char*, 6> columns;  // nullptr ends a shorter row
};

// The vertical bars between the captions of the header bands.
constexpr std::array<TickRow, 5> kTicks{{
    {"730", {"305", "765", "1410", "1716", "1955", "2245"}},
    {"800", {"305", "765", "1410", "1716", "1955", "2245"}},
    {"880", {"305", "765", "950", "1410", nullptr, nullptr}},
    {"950", {"305", "765", "950", "1410", nullptr, nullptr}},
    {"1030", {"190", "393", "606", "1735", "1857", "2070"}},
}};

constexpr std::string_view kSpecialCaptions =
    "  PO#:                 PAYMENT-TERMS            EVENT-DATE         EVENT-TIME      "
    "CUSTOMER-NUMBER     ORDER-#                       S.P.";
constexpr std::string_view kShippingCaptions =
    "  PO NUMBER            PAYMENT-TERMS                    SHIPPED-VIA                "
    "CUSTOMER-NUMBER     ORDER-#      #-of-PARCELS     S.P.";
constexpr std::string_view kCardCaptions =
    "                   CREDIT-CARD EXPIRATION     WEIGHT      AUTHORIZATION-NUMBER     "
    "                CREDIT-CARD NUMBER";
constexpr std::string_view kColumnCaptions =
    " ORDERED     SHIPPED     B.O.      ITEM-NUMBER      DESCRIPTION";
constexpr std::string_view kColumnCaptionsRight = "UNIT        PRICE         EXTENDED";

}  // namespace

std::string esc(std::string_view text) {
  return "\x1b" + std::string(text);
}

bool is_special_company(std::string_view company_name) {
  return company_name.size() >= 19 && company_name.substr(12, 7) == "SPECIAL";
}

void printer_setup(PrintStream& out, const ProgramConfig& config) {
  for (const char* cmd :
       {"E", "(8U", "&l2A", "&l0L", "(s6T", "(s12H", "(s10V", "(s3B", "&a1L", "&a200M", "&l2E"}) {
    out.text(esc(cmd));
  }
  out.text(esc("&l")).number(static_cast<float>(config.top_offset)).text("Z");
  out.text(esc("*c12G"));
}

void draw_form(PrintStream& out, const ProgramConfig& config, std::string_view company_name) {
  for (const Rect& r : kTitleBox) rect(out, r);
  out.text(esc("*p100Y")).text(esc("*p1750X")).text(config.pitch_17).text("INVOICE NUMBER:");
  out.text(esc("*p150Y")).text(esc("*p1780X")).text(config.pitch_17).text("        DATE:");
  out.text(esc("*p340Y")).text(esc("*p1800X")).text(config.pitch_10_5).text(config.pitch_5);
  out.text("INVOICE");

  for (const Rect& r : kBands) rect(out, r);

  out.text(config.pitch_10_5).text(esc("*p780Y")).text(config.pitch_17);
  out.text(is_special_company(company_name) ? kSpecialCaptions : kShippingCaptions).end();
  // The band under the card captions is shaded with the size of the last rectangle.
  out.end();
  out.text(esc("*c2P")).end();
  out.text(kCardCaptions).end();
  out.end();
  out.end();
  out.text(config.pitch_17).text(kColumnCaptions).text(std::string(39, ' '));
  out.text(kColumnCaptionsRight).end();

  for (const TickRow& t : kTicks) {
    for (const char* col : t.columns) {
      if (!col) break;
      out.text(esc(std::string("*p") + t.row + "Y")).text(esc(std::string("*p") + col + "X"));
      out.text(esc("*c4A")).text(esc("*c80B")).text(esc("*c0P"));
    }
  }
  out.text(esc("*p920Y")).text(esc("*p2375X")).text(esc("*c50A")).text(esc("*c4B"));
  out.text(esc("*c0P"));

  for (const Rect& r : kColumns) rect(out, r);
  out.text(esc("*p50Y")).text(esc("*p5X"));
}

}  // namespace till::station
