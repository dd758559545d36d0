// The texts of one customer that the report lines, letters and labels show.
#include "reports/customer_texts.h"

#include <algorithm>
#include <cstring>

#include "basic/fields.h"

namespace till::reports {

namespace {

// A text stored over the last customer's: the storage is reused, so a text of the
// same length is one copy.
void store(std::string& out, std::string_view s) {
  out.resize(s.size());
  std::memcpy(out.data(), s.data(), s.size());
}

// A short text put together from pieces in one buffer and stored with one copy: the
// display texts are made for every customer of a run. Each piece is cut to a few
// characters, so they always fit.
class Pieces {
 public:
  Pieces& operator<<(std::string_view s) {
    const size_t n = std::min(s.size(), sizeof buf_ - size_);
    std::memcpy(buf_ + size_, s.data(), n);
    size_ += n;
    return *this;
  }
  void store_in(std::string& out) const { store(out, std::string_view(buf_, size_)); }

 private:
  char buf_[64];
  size_t size_ = 0;
};

// "(AAA) EEE-NNNN...".
void phone_text(std::string& out, std::string_view p) {
  (Pieces() << "(" << sub(p, 0, 3) << ") " << sub(p, 3, 3) << "-" << sub(p, 6, 14)).store_in(out);
}

}  // namespace

std::string city_part(std::string_view city) {
  const size_t at = city.find("  ");
  if (at == std::string_view::npos) return std::string(city);
  return std::string(city.substr(0, at + 1));
}

DisplayTexts display_texts(const CustomerRecord& c) {
  DisplayTexts t;
  fill_display_texts(c, t);
  return t;
}

void fill_display_texts(const CustomerRecord& c, DisplayTexts& t) {
  fill_abbreviated_texts(c, t, true);
  phone_text(t.fax, c.fax);
  if (field_is_empty(c.start_date))
    t.start.assign("00/00");
  else
    (Pieces() << sub(c.start_date, 0, 2) << "/" << sub(c.start_date, 2, 2)).store_in(t.start);
}

void fill_abbreviated_texts(const CustomerRecord& c, DisplayTexts& t, bool phone_email) {
  store(t.state, sub(c.state_zip, 0, 2));
  store(t.zip, sub(c.state_zip, 2, 11));
  store(t.contact, field_is_empty(c.contact_name) ? std::string_view(" ") : c.contact_name);
  store(t.address, field_is_empty(c.street_address) ? std::string_view(" ") : c.street_address);
  if (!phone_email) return;
  phone_text(t.phone, c.phone);
  (Pieces() << sub(c.last_sale_date, 0, 2) << "/" << sub(c.last_sale_date, 2, 2) << "/"
            << sub(c.last_sale_date, 4, 2))
      .store_in(t.last_sale);
}

}  // namespace till::reports
