// `tilldata gl ...`: the posting table GLTABLE.DAT (an account per posting category)
// and the account file GL.DAT, which a journal entry's account must be in.
#include <charconv>
#include <cstdio>
#include <ostream>

#include "records/accounting.h"
#include "tools/tilldata/backup.h"
#include "tools/tilldata/beside_stations.h"
#include "tools/tilldata/text_encoding.h"
#include "tools/tilldata/tool.h"

namespace till::tilldata {

namespace {

// Shows and changes which account each posting category uses. Three forms of the command meet in
// run_gl: list joins the two files for display, set writes a table record and then sees to the
// account, and account touches GL.DAT alone. A category's number is its record number in the
// table, while an account is found by scanning GL.DAT from record 2 up to the count kept in its
// header. Account text goes through account_field before it is compared or stored, so that both
// files hold it in the same form.
struct Category {
  int number;
  const char* description;
  const char* side;
};

// The categories the station posts to, in the order it posts them.
constexpr Category kCategories[] = {
    {gl_category::kGrossSale, "GROSS SALE", "debit"},
    {gl_category::kSalesTaxable, "SALES-TAXABLE", "credit"},
    {gl_category::kSalesTax, "SALES TAX", "credit"},
    {gl_category::kSalesResale, "SALES-RESALE", "credit"},
    {gl_category::kSalesOutOfState, "SALES-OUT OF STATE", "credit"},
    {gl_category::kLabor, "LABOR", "credit"},
    {gl_category::kSubLabor, "SUB-LABOR", "credit"},
    {gl_category::kFreightOut, "FREIGHT-OUT", "credit"},
    {gl_category::kCostOfGoods, "COST-OF-GOODS", "debit"},
    {gl_category::kInventory, "INVENTORY", "credit"},
};

// The two open files, owned here for the length of one command. They are linked by the account
// number alone, not by record number.
struct Ledger {
  std::unique_ptr<RecordFile> table;
  std::unique_ptr<RecordFile> accounts;
};

Ledger open_ledger(Tool& tool, bool to_write) {
  const std::string table = tool.path(kGlTableFileName);
  const std::string accounts = tool.path(kGlAccountFileName);
  require_file(tool, table);
  require_file(tool, accounts);
  if (!to_write)
    return {tool.fs.open_records_for_reading(table, GlTableRecord::kLength),
            tool.fs.open_records_for_reading(accounts, GlAccountRecord::kLength)};
  return {tool.fs.open_records(table, GlTableRecord::kLength),
          tool.fs.open_records(accounts, GlAccountRecord::kLength)};
}

// The record of `account` in GL.DAT, 0 when it is not there.
int64_t find_account(RecordFile& accounts, const std::string& account, GlAccountRecord* found) {
  GlAccountHeader header = read_record<GlAccountHeader>(accounts, 1);
  // Record 1 is the header and its count is the next free record, so a count of 5 means accounts
  // in records 2, 3 and 4. A count of 2 means none, and the loop does not run.
  for (int64_t n = 2; n < header.account_count(); ++n) {
    GlAccountRecord r = read_record<GlAccountRecord>(accounts, n);
    if (r.account_number() == account) {
      if (found) *found = r;
      return n;
    }
  }
  return 0;
}

// Passes the text through a record's own field and reads it back, which gives the form that
// find_account compares with ==. Raw command-line text could differ from it in padding and would
// then miss an account that is there.
std::string account_field(const std::string& account) {
  if (account.empty() || account.size() > 8)
    throw UsageError("an account number has 1 to 8 characters");
  GlTableRecord r;
  r.set_account_number(account);
  return r.account_number();
}

// What `gl set` or `gl account` changes in GL.DAT: the account's record (a new one at
// the end, or the one on file), and whether that renames an account that has a name.
struct AccountChange {
  int64_t record = 0;
  bool added = false;
  bool renamed = false;
};

AccountChange account_change(RecordFile& accounts, const std::string& account,
                             const std::string& name) {
  if (name.size() > 30) throw UsageError("an account name has at most 30 characters");
  GlAccountRecord r;
  AccountChange c;
  c.record = find_account(accounts, account, &r);
  if (c.record == 0) {
    c.record = read_record<GlAccountHeader>(accounts, 1).account_count();
    if (c.record >= 32767) throw ToolError("GL.DAT is full");
    c.added = true;
  } else {
    c.renamed = !name.empty() && !rtrim(r.account_name()).empty() &&
                rtrim(r.account_name()) != rtrim(name);
  }
  return c;
}

// Adds the account, or renames it when it is there (records locked by the caller).
void put_account(RecordFile& accounts, const AccountChange& c, const std::string& account,
                 const std::string& name) {
  if (c.added) {
    GlAccountHeader header = read_record<GlAccountHeader>(accounts, 1);
    GlAccountRecord r;
    r.raw.fill(' ');
    r.set_account_number(account);
    r.set_account_name(name);
    accounts.write(c.record, r.bytes());
    header.set_account_count(static_cast<int16_t>(c.record + 1));
    accounts.write(1, header.bytes());
  } else if (!name.empty()) {
    GlAccountRecord r = read_record<GlAccountRecord>(accounts, c.record);
    r.set_account_name(name);
    accounts.write(c.record, r.bytes());
  }
  accounts.sync();
}

// The records of GL.DAT a change writes: record 1 and the new record for an account
// added, the account's own record for a rename.
std::vector<WantedLock> account_locks(RecordFile& accounts, const AccountChange& c) {
  auto name = [](int64_t n) { return "record " + std::to_string(n) + " of GL.DAT"; };
  std::vector<WantedLock> wanted;
  if (c.added) wanted.push_back(WantedLock{&accounts, 1, 1, name, {}});
  wanted.push_back(WantedLock{&accounts, c.record, 1, name, {}});
  return wanted;
}

// A change to a record on file needs --replace, and then a dated copy of the file
// first.
void replace_on_file(Tool& tool, bool replace, const std::string& path, const std::string& on_file,
                     const std::string& change) {
  if (!replace) refuse_without_replace(on_file, change);
  keep_dated_copies(tool, {path});
}

// Only the categories the station posts to: an entry anywhere else is never read, and
// would only grow the file.
int category_of(const std::string& text) {
  int n = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole text must be the number: "16x" parses as 16 but stops short of the end and is
  // refused.
  const bool whole = r.ec == std::errc() && r.ptr == text.data() + text.size();
  for (const Category& c : kCategories) {
    if (whole && c.number == n) return n;
  }
  throw UsageError("'" + text +
                   "' is not a posting category the station uses: 16 and 19 to 27 (see "
                   "'tilldata gl list')");
}

// Rebuilds a name that the shell split into words. With nothing from that index on the result is
// empty, which put_account takes as no name given.
std::string joined(const Args& words, size_t from) {
  std::string out;
  for (size_t i = from; i < words.size(); ++i) out += (i > from ? " " : "") + words[i];
  return out;
}

int run_gl(Tool& tool, const Args& args) {
  check_flags(args, {"--replace"}, {"--encoding"});
  const Args pos = positional(args, {"--encoding"});
  const bool replace = has_flag(args, "--replace");
  const bool listing = pos.size() == 1 && pos[0] == "list";
  Ledger ledger = open_ledger(tool, !listing);
  if (listing) {
    for (const Category& c : kCategories) {
      const GlTableRecord t = read_record<GlTableRecord>(*ledger.table, c.number);
      GlAccountRecord a;
      const bool known = find_account(*ledger.accounts, t.account_number(), &a) != 0;
      char head[64];
      std::snprintf(head, sizeof head, "%2d %-19s %-6s ", c.number, c.description, c.side);
      tool.out << head << rtrim(t.account_number());
      if (known)
        tool.out << "  " << text_out(rtrim(a.account_name()), encoding_option(args)) << "\n";
      else
        tool.out << "  (not in GL.DAT: the entry is not posted)\n";
    }
    return 0;
  }
  const bool set = pos.size() >= 3 && pos[0] == "set";
  if (set || (pos.size() >= 3 && pos[0] == "account")) {
    const int category = set ? category_of(pos[1]) : 0;
    const std::string account = account_field(pos[set ? 2 : 1]);
    const std::string name =
        typed_text(joined(pos, set ? 3 : 2), encoding_option(args), "the account name");
    check_no_sale_is_pending(tool);
    const AccountChange change = account_change(*ledger.accounts, account, name);
    std::vector<WantedLock> wanted = account_locks(*ledger.accounts, change);
    if (set) {
      wanted.push_back(WantedLock{ledger.table.get(), category, 1, [category](int64_t) {
                                    return "category " + std::to_string(category) +
                                           " (record " + std::to_string(category) +
                                           " of GLTABLE.DAT)";
                                  }, {}});
    }
    const HeldLocks locks = take_locks(tool, wanted);
    GlTableRecord t;
    if (set) {
      t = read_record<GlTableRecord>(*ledger.table, category);
      if (category > ledger.table->record_count()) t.raw.fill(' ');
      const std::string before = rtrim(t.account_number());
      // Re-pointing a category changes where every later sale posts.
      if (!before.empty() && before != rtrim(account))
        replace_on_file(tool, replace, tool.path(kGlTableFileName),
                        "category " + std::to_string(category) + " posts to account " + before,
                        "setting it to " + rtrim(account) + " would re-point it");
    }
    const AccountChange again = account_change(*ledger.accounts, account, name);
    if (again.record != change.record)
      throw ToolError("GL.DAT changed while it was read; nothing was written. Try again.");
    if (again.renamed) {
      GlAccountRecord a;
      find_account(*ledger.accounts, account, &a);
      replace_on_file(tool, replace, tool.path(kGlAccountFileName),
                      "account " + rtrim(account) + " is named " +
                          text_out(rtrim(a.account_name()), encoding_option(args)),
                      "naming it " + joined(pos, set ? 3 : 2) + " would rename it");
    }
    put_account(*ledger.accounts, again, account, name);
    if (set) {
      t.set_account_number(account);
      ledger.table->write(category, t.bytes());
      ledger.table->sync();
      tool.out << "category " << category << " posts to account " << rtrim(account)
               << " (GL.DAT record " << again.record << ")\n";
    } else {
      tool.out << "account " << rtrim(account) << " is GL.DAT record " << again.record << "\n";
    }
    return 0;
  }
  throw UsageError("gl needs 'list', 'set CATEGORY ACCOUNT [NAME]' or 'account ACCOUNT NAME'");
}

}  // namespace

const Command kGlCommand{
    "gl",
    "the posting table (GLTABLE.DAT) and the accounts (GL.DAT)",
    "usage: tilldata [--data DIR] gl list\n"
    "       tilldata [--data DIR] gl set CATEGORY ACCOUNT [NAME] [--replace]\n"
    "       tilldata [--data DIR] gl account ACCOUNT NAME [--replace]\n\n"
    "list shows the posting categories the station uses (16 gross sale, 19 freight, 20\n"
    "labor, 21 sales tax, 22 sublet labor, 23 taxable sales, 24 resale, 25 cost of goods,\n"
    "26 inventory, 27 out of state), the account each posts to and whether GL.DAT has it:\n"
    "an entry whose account is not in GL.DAT is not posted.\n\n"
    "set makes CATEGORY post to ACCOUNT and adds ACCOUNT (with NAME) to GL.DAT when it is\n"
    "missing. account adds an account or renames it. A category that posts to another\n"
    "account already is re-pointed, and an account that has a name is renamed, only with\n"
    "--replace, which first keeps a dated copy of GLTABLE.DAT (or GL.DAT) beside it. The\n"
    "records written are locked first; NAME is UTF-8 (--encoding cp437: as stored).\n",
    run_gl,
};

}  // namespace till::tilldata
