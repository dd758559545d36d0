// The name look-up in the alphabetic index: the search, then the customers it found shown
// one by one on the screen's bottom rows.
#include "reports/name_lookup.h"

#include <algorithm>
#include <memory>

#include "basic/money.h"
#include "reports/customer_display.h"
#include "reports/customer_texts.h"
#include "reports/locations.h"
#include "reports/screen_rows.h"

namespace till::reports {

namespace {

// The key of an entry as the search compares it: its first characters, as many as the
// letters typed; nullopt for no entry.
std::optional<std::string> key_of(const std::optional<IndexEntry>& e, size_t n) {
  if (!e) return std::nullopt;
  return part(e->key, 0, n);
}

}  // namespace

IndexSearch search_alphabetic_index(const IndexEntryReader& read, int bound,
                                    std::string_view letters) {
  const size_t k = letters.size();
  int hi = bound + 1, lo = 1;
  int mid = 0;
  bool found = false;
  for (;;) {  // halving, the midpoint rounded half to even in single precision
    mid = static_cast<int>(
        round_half_even(static_cast<float>(hi - lo) * 0.5f + static_cast<float>(lo)));
    if (mid == hi || mid == lo) break;
    const std::optional<std::string> key = key_of(read(mid, tag::lookup_halving), k);
    if (key && *key == letters) {
      found = true;
      break;
    }
    if (key && *key > letters)
      hi = mid;
    else
      lo = mid;
  }
  if (!found) return IndexSearch{0, hi};

  // Back to the first entry that matches.
  std::optional<std::string> key = key_of(read(mid, tag::lookup_back), k);
  while (key && !(*key < letters) && mid > 2) {
    --mid;
    key = key_of(read(mid, tag::lookup_back), k);
  }
  if (!key || *key < letters) {
    ++mid;
    read(mid, tag::lookup_forward);
  }
  return IndexSearch{mid, hi};
}

bool still_within_letters(const std::optional<IndexEntry>& entry, int n,
                          const IndexSearch& search, std::string_view letters) {
  const std::optional<std::string> key = key_of(entry, letters.size());
  return key && !(*key > letters) && n < search.end;
}

namespace {

enum class Answer { take, back, forward };

std::unique_ptr<RecordFile> open_lookup_index(RosterContext& ctx) {
  std::unique_ptr<RecordFile> alpha;
  ctx.step(file_no::index, tag::lookup_index);
  ctx.trap.attempt(loc::lookup_open_index, [&] {
    alpha = ctx.fs.open_records(ctx.data_path(ctx.data_set.alphabetic_index),
                                kAlphabeticIndexRecordLength);
  });
  return alpha;
}

int read_search_bound(RosterContext& ctx, RecordFile& alpha) {
  int bound = 0;
  ctx.step(file_no::index, tag::lookup_index);
  ctx.trap.attempt(loc::lookup_bound, [&] { bound = read_alphabetic_bound(alpha); });
  return bound;
}

// The customer of entry n shown under the questions; the customer shown last stays in
// `shown` when this one cannot be read.
void show_entry(RosterContext& ctx, const IndexEntryReader& read, int n,
                std::optional<LookedUp>& shown) {
  const int r = read(n, tag::lookup_entry).value_or(IndexEntry{}).record;
  CustomerRecord c;
  ctx.step(file_no::customer, tag::customer_read);
  if (r >= 2 && ctx.trap.attempt(loc::lookup_customer, [&] { c = ctx.customers->read(r); })) {
    customer_display(ctx, c, r);
    shown = LookedUp{r, n};
  }
  ctx.step(file_no::customer, tag::after_display);
}

// "Use ^v Forward/Reverse, is this Correct (Y/N) N" until a key that answers it: Y or
// Esc takes the customer shown, Up steps back, Down, N, Tab and Enter step forward.
Answer ask_is_this_correct(RosterContext& ctx) {
  Screen& s = ctx.screen;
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
    ctx.step(file_no::customer, tag::lookup_answer);
    if (!key.extended && (key.code == 'Y' || key.code == 'y' || key.code == keycode::kEsc))
      return Answer::take;
    if (key.extended && key.code == keys::kUp) return Answer::back;
    if ((key.extended && key.code == keys::kDown) ||
        (!key.extended &&
         (key.code == 'N' || key.code == keycode::kTab || key.code == keycode::kEnter)))
      return Answer::forward;
  }
}

// "... Is Not on File " and a key; true for Esc, which ends the look-up.
bool say_not_on_file(RosterContext& ctx, const std::string& letters) {
  Screen& s = ctx.screen;
  s.move_cursor(25, 16);
  s.print(letters);
  s.screen_function(6);
  s.print(" Is Not on File ");
  s.screen_function(7);
  ctx.input.read_key();
  if (ctx.input.last_key != keycode::kEsc) return false;
  clear_row(s, 25);
  return true;
}

}  // namespace

std::optional<LookedUp> name_lookup(RosterContext& ctx, std::string letters) {
  // `letters` is a copy: the key reads below clear the entry the caller typed them in.
  Screen& s = ctx.screen;
  clear_row(s, 25);
  const std::unique_ptr<RecordFile> alpha = open_lookup_index(ctx);
  clear_row(s, 25);
  if (!alpha) return std::nullopt;

  const IndexEntryReader read = [&](int n, const char* tag) {
    std::optional<IndexEntry> e;
    ctx.step(file_no::index, tag);
    ctx.trap.attempt(loc::lookup_entry, [&] {
      if (n >= 2) e = read_alphabetic_entry(*alpha, n);
    });
    return e;
  };
  const IndexSearch search = search_alphabetic_index(read, read_search_bound(ctx, *alpha), letters);

  // The entry at hand and the one stepped from last, which a key after "Is Not on File"
  // steps forward from again.
  std::optional<LookedUp> shown;
  int at = search.first, remembered = 0;
  enum class Next { show, step_forward, step_back, not_on_file };
  Next next = search.first ? Next::show : Next::not_on_file;
  for (;;) {
    if (next == Next::show) {
      show_entry(ctx, read, at, shown);
      const Answer answer = ask_is_this_correct(ctx);
      if (answer == Answer::take) return shown;
      next = answer == Answer::back ? Next::step_back : Next::step_forward;
    }
    if (next == Next::step_forward || next == Next::step_back) {
      remembered = at;
      at = next == Next::step_back ? std::max(search.first, at - 1) : at + 1;
      next = still_within_letters(read(at, tag::lookup_entry), at, search, letters)
                 ? Next::show
                 : Next::not_on_file;
      continue;
    }
    if (say_not_on_file(ctx, letters)) return shown;
    if (remembered < 2) continue;
    at = remembered;
    next = Next::step_forward;
  }
}

}  // namespace till::reports
