// Customer selection: the walk over the customer file in number, alphabetic or zip
// order with every test of the options, the customer display and the name look-up in
// the alphabetic index.
#include <cstdint>

#include "basic/money.h"
#include "basic/numtext.h"
#include "reports/roster.h"

namespace till::reports {

namespace {

// Characters from..from+len of a stored text (counted from 0), short when it is short.
std::string part(std::string_view s, size_t from, size_t len = std::string_view::npos) {
  if (from >= s.size()) return {};
  return std::string(s.substr(from, len));
}

uint8_t first_code(std::string_view s) { return s.empty() ? 0 : static_cast<uint8_t>(s[0]); }

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The old walk compared the leading characters of a text, as many as the other has.
std::string leading(std::string_view s, size_t n) { return part(s, 0, n); }

}  // namespace

std::string city_part(std::string_view city) {
  const size_t at = city.find("  ");
  if (at == std::string_view::npos) return std::string(city);
  return std::string(city.substr(0, at + 1));
}

DisplayTexts display_texts(const CustomerRecord& c) {
  DisplayTexts t;
  t.state = part(c.state_zip, 0, 2);
  t.zip = part(c.state_zip, 2, 11);
  t.contact = field_is_empty(c.contact_name) ? " " : c.contact_name;
  t.address = field_is_empty(c.street_address) ? " " : c.street_address;
  auto phone_text = [](std::string_view p) {
    return "(" + part(p, 0, 3) + ") " + part(p, 3, 3) + "-" + part(p, 6, 14);
  };
  t.phone = phone_text(c.phone);
  t.fax = phone_text(c.fax);
  t.start = field_is_empty(c.start_date) ? "00/00"
                                         : part(c.start_date, 0, 2) + "/" + part(c.start_date, 2, 2);
  t.last_sale = part(c.last_sale_date, 0, 2) + "/" + part(c.last_sale_date, 2, 2) + "/" +
                part(c.last_sale_date, 4, 2);
  return t;
}

bool passes_selection(const ReportOptions& o, const CustomerRecord& c) {
  const std::string& name = c.company_name;
  if (o.order == ScanOrder::alphabetic && !o.alpha_from.empty()) {
    if (leading(name, o.alpha_from.size()) < o.alpha_from) return false;
    if (leading(name, o.alpha_to.size()) > o.alpha_to) return false;
  }
  if (!o.filter_code.empty() && leading(c.filter_code, o.filter_code.size()) != o.filter_code)
    return false;
  if (!o.last_sale_year.empty()) {
    // "1997" and "97" are the same year: only the last two characters typed count.
    const std::string& y = o.last_sale_year;
    const std::string typed = y.size() > 2 ? y.substr(y.size() - 2) : y;
    if (val(typed) != val(part(c.last_sale_date, 4, 2))) return false;
  }
  if (o.state.size() == 2 && part(c.state_zip, 0, 2) != o.state) return false;

  const float ytd = c.ytd_sales, last = c.last_year_sales;
  const float both = ytd + last;
  if (o.minimum_text == "0") {
    switch (o.activity_period) {
      case Period::this_year: if (ytd != 0) return false; break;
      case Period::last_year: if (last != 0) return false; break;
      case Period::both: if (both != 0) return false; break;
      case Period::none: break;
    }
  }
  // A minimum that rounds to 0 tests nothing; the sales are single precision, the
  // comparison is made in double precision as typed.
  if (round_half_even(o.minimum_sales) != 0) {
    switch (o.activity_period) {
      case Period::this_year: if (double(ytd) < o.minimum_sales) return false; break;
      case Period::last_year: if (double(last) < o.minimum_sales) return false; break;
      case Period::both: if (double(both) < o.minimum_sales) return false; break;
      case Period::none: break;
    }
  }
  if (o.sales_code && c.salesperson != *o.sales_code) return false;
  if (o.email_only && first_code(c.message_line) < 33) return false;
  if (o.credit_check) {
    // Within 10% of the limit: the balance (stored negated) plus a tenth of it, in
    // single precision, then negated in double precision.
    const float tenth = c.account_balance * 0.1f;
    const float x = tenth + c.account_balance;
    if (!(double(c.credit_limit) < -double(x))) return false;
  }
  if (o.price_level != ' ' && !o.letter_mode && leading(c.price_level, 1) != std::string(1, o.price_level))
    return false;
  if (o.order != ScanOrder::numeric && starts_with(name, "(DELE")) return false;
  if (o.order == ScanOrder::zip && leading(part(c.state_zip, 2, 11), o.zip_prefix.size()) != o.zip_prefix)
    return false;
  return true;
}

bool in_number_range(const ReportOptions& o, int record) {
  const int number = customer_number_of_record(record);
  return number >= o.first_number && number <= o.last_number;
}

// ---------------------------------------------------------------------------------------

void close_index(RosterContext& ctx) { ctx.index.reset(); }

void open_index(RosterContext& ctx, ScanOrder order) {
  close_index(ctx);
  const bool alpha = order == ScanOrder::alphabetic;
  const std::string& name = alpha ? ctx.data_set.alphabetic_index : ctx.data_set.zip_index;
  ctx.step(file_no::index, "{C}");
  ctx.trap.attempt(location::scan + 1, [&] {
    ctx.index = ctx.fs.open_records(ctx.data_path(name),
                                    alpha ? kAlphabeticIndexRecordLength : kZipIndexRecordLength);
  });
  ctx.index_order = order;
  ctx.next_index_record = 2;
}

void customer_display(RosterContext& ctx, const CustomerRecord& c, int record) {
  Screen& s = ctx.screen;
  auto city_line = [](std::string_view city, std::string_view state_zip) {
    const std::string zip = part(state_zip, 2, 11);
    return city_part(city) + " " + (first_code(state_zip) < 33 ? zip : part(state_zip, 0, 2) + " " + zip);
  };
  clear_from(s, 20);
  s.at(20, 2, 6, "Bill To:");
  s.print_number(customer_number_of_record(record));
  s.screen_function(7);
  s.at(21, 2, c.company_name);
  s.at(22, 2, c.contact_name);
  s.at(23, 2, c.street_address);
  clear_row(s, 24, 2);
  s.print(city_line(c.city, c.state_zip));
  s.at(20, 35, 6, "Ship To:");
  s.screen_function(7);
  s.at(21, 35, c.ship_name);
  s.at(23, 35, c.ship_address);
  s.at(24, 35, city_line(c.ship_city, c.ship_state_zip));
}

// The name look-up reads the alphabetic index through a handle of its own: it only finds
// a customer number for the prompt, and leaves the order of the run and the index the run
// reads as the operator chose them.
std::optional<int> name_lookup(RosterContext& ctx, const std::string& letters) {
  Screen& s = ctx.screen;
  const size_t k = letters.size();
  clear_row(s, 25);
  std::unique_ptr<RecordFile> alpha;
  ctx.step(file_no::index, "{F}");
  ctx.trap.attempt(location::scan + 10, [&] {
    alpha = ctx.fs.open_records(ctx.data_path(ctx.data_set.alphabetic_index),
                                kAlphabeticIndexRecordLength);
  });
  clear_row(s, 25);
  if (!alpha) return std::nullopt;

  // An entry past the end of the index has no key; it ends every walk.
  struct Entry {
    bool present = false;
    std::string key;
    int record = 0;
  };
  auto read_entry = [&](int n, const char* tag) {
    Entry e;
    ctx.step(file_no::index, tag);
    ctx.trap.attempt(location::scan + 11, [&] {
      if (n < 2) return;
      if (auto got = read_alphabetic_entry(*alpha, n)) {
        e.present = true;
        e.key = leading(got->key, k);
        e.record = got->record;
      }
    });
    return e;
  };

  int bound = 0;
  ctx.step(file_no::index, "{F}");
  ctx.trap.attempt(location::scan + 12, [&] { bound = read_alphabetic_bound(*alpha); });
  int hi = bound + 1, lo = 1;

  std::optional<int> shown;
  int mid = 0, first = 0, remembered = 0;
  bool found = false;
  for (;;) {  // halving search
    mid = static_cast<int>(round_half_even(static_cast<float>(hi - lo) * 0.5f + static_cast<float>(lo)));
    if (mid == hi || mid == lo) break;
    const Entry e = read_entry(mid, "{G}");
    if (e.present && e.key == letters) {
      found = true;
      break;
    }
    if (e.present && e.key > letters)
      hi = mid;
    else
      lo = mid;
  }
  if (found) {
    // Back to the first entry that matches.
    Entry e = read_entry(mid, "{I}");
    while (e.present && !(e.key < letters) && mid > 2) {
      --mid;
      e = read_entry(mid, "{I}");
    }
    if (!e.present || e.key < letters) {
      ++mid;
      read_entry(mid, "{H}");
    }
    first = mid;
  }

  enum class Next { show, step_forward, step_back, not_on_file };
  Next next = found ? Next::show : Next::not_on_file;
  for (;;) {
    if (next == Next::show) {
      Entry e = read_entry(mid, "{K}");
      const int r = e.record;
      CustomerRecord c;
      ctx.step(file_no::customer, "{V}");
      if (r >= 2 && ctx.trap.attempt(location::scan + 13, [&] { c = ctx.customers->read(r); })) {
        customer_display(ctx, c, r);
        shown = r;
      }
      ctx.step(file_no::customer, "{L}");
      for (;;) {
        s.at(25, 11, 6, "      Use ");
        s.screen_function(7);
        s.print("\x12");
        s.screen_function(6);
        s.print(" Forward/Reverse, is this Correct ");
        s.screen_function(7);
        s.print("(Y/N) N");
        s.cursor_left();
        const Key key = s.wait_key();
        clear_row(s, 25);
        ctx.step(file_no::customer, "{J}");
        if (!key.extended && (key.code == 'Y' || key.code == 'y' || key.code == keycode::kEsc))
          return shown;
        if (key.extended && key.code == keys::kUp) {
          next = Next::step_back;
          break;
        }
        if ((key.extended && key.code == keys::kDown) ||
            (!key.extended && (key.code == 'N' || key.code == keycode::kTab || key.code == keycode::kEnter))) {
          next = Next::step_forward;
          break;
        }
      }
    }
    if (next == Next::step_forward || next == Next::step_back) {
      remembered = mid;
      mid = next == Next::step_back ? std::max(first, mid - 1) : mid + 1;
      const Entry e = read_entry(mid, "{K}");
      next = e.present && !(e.key > letters) && mid < hi ? Next::show : Next::not_on_file;
      continue;
    }
    // Not on file.
    s.move_cursor(25, 16);
    s.print(letters);
    s.screen_function(6);
    s.print(" Is Not on File ");
    s.screen_function(7);
    ctx.input.read_key();
    if (ctx.input.last_key == keycode::kEsc) {
      clear_row(s, 25);
      return shown;
    }
    if (remembered < 2) continue;
    mid = remembered;
    next = Next::step_forward;
  }
}

// ---------------------------------------------------------------------------------------

namespace {

// Polled once per customer without waiting: Esc stops the run, also an Esc given at the
// screen pause.
bool stop_requested(RosterContext& ctx) {
  if (std::optional<Key> k = ctx.screen.poll_key())
    ctx.input.last_key = k->extended ? keycode::kExtended : k->code;
  return ctx.input.last_key == keycode::kEsc;
}

// `first_step`: the customer comes from the first step of the scan, the only one that
// announces a label run on the screen.
void hand_over(RosterContext& ctx, int record, bool first_step) {
  ReportOptions& o = ctx.options;
  CustomerRecord c;
  ctx.step(file_no::customer, "{D}");
  if (!ctx.trap.attempt(location::scan + 20, [&] { c = ctx.customers->read(record); })) return;
  if (!passes_selection(o, c)) return;
  const DisplayTexts t = display_texts(c);
  bool shown = true;
  if (o.layout == Layout::complete) {
    complete_block(ctx, c, t, record);
  } else if (!o.labels) {
    shown = report_line(ctx, c, t, record);
  } else {
    if (first_step) {
      clear_from(ctx.screen, 5);
      ctx.screen.at(4, 1, 10, "Label Printing in Progress... ");
      ctx.screen.screen_function(7);
    }
    if (starts_with(c.company_name, "(DEL")) return;
    ctx.run.output = true;
    label_for_customer(ctx, c, record);
    shown = false;
  }
  if (shown) screen_pause(ctx);
}

}  // namespace

void run_report(RosterContext& ctx) {
  ReportOptions& o = ctx.options;
  ctx.run = RunState{};
  report_run_start(ctx);
  if (o.labels) open_label_device(ctx);
  ctx.run.customer_count = 0;

  if (o.order == ScanOrder::numeric) {
    const int last = o.scan_last;
    const int start = std::max(2, o.first_number - 999);
    for (int c = start; c <= last; ++c) {
      if (stop_requested(ctx)) return report_aborted(ctx);
      if (!in_number_range(o, c)) continue;
      hand_over(ctx, c, c == start);
    }
    if (o.letter_mode) return letter_run_end(ctx);
    return report_run_end(ctx);
  }

  // Index order: the whole index is read; the customer numbers typed filter it. Reading
  // every entry is what the counter over the entries does when it runs to its end, so
  // a letter run finishes as a letter run.
  if (!ctx.index || ctx.index_order != o.order) open_index(ctx, o.order);
  for (int n = 2; ctx.index; ++n) {
    if (stop_requested(ctx)) return report_aborted(ctx);
    std::optional<IndexEntry> entry;
    ctx.step(file_no::index, "{C}");
    ctx.trap.attempt(location::scan + 21, [&] {
      entry = o.order == ScanOrder::alphabetic ? read_alphabetic_entry(*ctx.index, n)
                                               : read_zip_entry(*ctx.index, n);
    });
    if (!entry) break;
    if (entry->record < 1) continue;
    if (!in_number_range(o, entry->record)) continue;
    hand_over(ctx, entry->record, n == 2);
  }
  if (o.letter_mode) return letter_run_end(ctx);
  report_run_end(ctx);
}

}  // namespace till::reports
