// The name look-up: the letters typed are searched for in the alphabetic index, and the
// customers whose names begin with them are shown one by one, forward and back, until
// the operator takes one or leaves. The search reads its entries through a function, so
// it runs on any list of entries, without a console or a file.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/customer.h"
#include "reports/roster_context.h"

namespace till::reports {

// Entry n of the alphabetic index, read under the step `tag` (the retry line shows it);
// nullopt below entry 2, past the end of the index, or when the read was given up.
using IndexEntryReader = std::function<std::optional<IndexEntry>(int n, const char* tag)>;

// Where the letters stand in the index.
struct IndexSearch {
  // The first entry whose name begins with the letters; 0 when none does.
  int first = 0;
  // The upper bound the halving ended with: stepping forward stops before it.
  int end = 0;
};

// The halving search between the index's search bound (its record 1) and entry 2, then
// back to the first of the entries that match. A name matches when its first characters,
// as many as were typed, are the letters.
IndexSearch search_alphabetic_index(const IndexEntryReader& read, int bound,
                                    std::string_view letters);

// Whether entry `n`, reached by stepping from a customer shown, is still one of the
// letters' customers: on file, not past the letters and before the search's end.
bool still_within_letters(const std::optional<IndexEntry>& entry, int n,
                          const IndexSearch& search, std::string_view letters);

// The customer shown last: its record, and its entry of the alphabetic index.
struct LookedUp {
  int record = 0;
  int entry = 0;
};
// The look-up on the screen's bottom rows, through a handle of its own on the alphabetic
// index: it only finds a customer number for the prompt, and leaves the order of the run
// and the index the run reads as the operator chose them. Nullopt when no customer was
// shown.
std::optional<LookedUp> name_lookup(RosterContext& ctx, std::string letters);

}  // namespace till::reports
