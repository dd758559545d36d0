// The copies of the invoice jobs the stations send, kept so that any posted invoice or
// credit memo can be printed again exactly as it was. They are a copy of paper, not part
// of the books: each station writes its own file per business date
// (INVCOPY-2026-12-22-1.CPY: the copies station 1 made on 12-22-26), so no lock of the
// shop is ever taken for them, and a shop archives or removes a day by its files.
// docs/day-files.md gives the layout.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/business_day.h"
#include "platform/record_file.h"

namespace till {

inline constexpr int kCopyBlockLength = 512;
inline constexpr std::string_view kCopyFilePrefix = "INVCOPY-";

// "INVCOPY-2026-12-22-1.CPY"; a business date that is no date gives "INVCOPY-undated-1.CPY".
std::string invoice_copy_file_name(std::string_view business_date, std::string_view station_id);
// The ISO date a copy file's name carries ("2026-12-22", or "undated"), or nullopt for
// another file.
std::optional<std::string> invoice_copy_file_date(std::string_view file_name);

struct InvoiceCopy {
  int invoice_number = 0;
  std::string business_date;  // MM-DD-YY as the station had it
  std::string station_id;
  std::string operator_initials;
  bool credit_memo = false;
  float total = 0;  // as the invoice printed it
  int customer_number = 0;
  std::string made_at;  // "MM-DD-YYYY HH:MM:SS"
  std::string job;      // the print job's bytes
};

// One copy as the file's blocks: a header block, then the job in as many blocks as it
// needs (the last one padded with zero bytes).
std::vector<uint8_t> encode_invoice_copy(const InvoiceCopy& copy);

// Adds one copy at the end of `file` (kCopyBlockLength-byte records) and makes it durable.
void append_invoice_copy(RecordFile& file, const InvoiceCopy& copy);

// Every whole copy in the file, in the order written. A copy torn by a power cut (its
// header or its job failing their checksums) is passed over; the reading goes on at the
// next block that begins a whole copy.
std::vector<InvoiceCopy> read_invoice_copies(RecordFile& file);

// The copy to print again of invoice (or credit memo) `number`: among the copy files of
// the data directory, newest business date first (only `business_date`'s, MM-DD-YY, when
// given), the last copy of that number whose sale is on file, that is, the invoice report
// or the history's summary has that invoice on that date with the same total. A copy
// whose sale is not on file (its printout given up before anything was posted, and its
// number then given to the next sale) is never taken for it. Without one, `why_not`
// says what there is.
struct CopyLookup {
  std::optional<InvoiceCopy> copy;
  std::string file;  // the copy file it is in
  enum class Missing {
    none,
    not_posted,  // copies of the number, but no sale of it on file
    no_copy,     // the sale is on file, but no copy of its job
    no_invoice,  // neither
  } missing = Missing::none;
  std::string why_not;
};
CopyLookup find_posted_copy(FileSystem& fs, const std::string& data_dir, int number,
                            std::optional<std::string> business_date = std::nullopt);

}  // namespace till
