// `tilldata gl ...`: the posting table GLTABLE.DAT (an account per posting category)
// and the account file GL.DAT, which a journal entry's account must be in.
#include <charconv>
#include <cstdio>
#include <ostream>

#include "records/accounting.h"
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

Ledger open_ledger(Tool& tool) {
  const std::string table = tool.path(kGlTableFileName);
  const std::string accounts = tool.path(kGlAccountFileName);
  // Both files are required before either is opened, so a command that needs only one of them
  // still stops when the other is absent.
  require_file(tool, table);
  require_file(tool, accounts);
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

// Adds the account, or renames it when it is there; returns its record.
int64_t put_account(RecordFile& accounts, const std::string& account, const std::string& name) {
  if (name.size() > 30) throw UsageError("an account name has at most 30 characters");
  GlAccountRecord r;
  int64_t n = find_account(accounts, account, &r);
  if (n == 0) {
    // The header's count is where the new record goes: with a count of 2 the first account becomes
    // record 2 and the count becomes 3.
    GlAccountHeader header = read_record<GlAccountHeader>(accounts, 1);
    n = header.account_count();
    // The count is stored as an int16 and must hold n + 1, so the last record that can be added is
    // 32766.
    if (n >= 32767) throw ToolError("GL.DAT is full");
    r = GlAccountRecord{};
    r.raw.fill(' ');
    r.set_account_number(account);
    r.set_account_name(name);
    // The record is written before the header. Until the count is raised no scan reaches it, so a
    // stop between the two writes leaves the old list intact.
    accounts.write(n, r.bytes());
    header.set_account_count(static_cast<int16_t>(n + 1));
    accounts.write(1, header.bytes());
  } else if (!name.empty()) {
    // An empty name leaves the name on file alone, so set without NAME can point a category at an
    // existing account and not blank its name.
    r.set_account_name(name);
    accounts.write(n, r.bytes());
  }
  return n;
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
  check_flags(args, {});
  const Args pos = positional(args);
  Ledger ledger = open_ledger(tool);
  if (pos.size() == 1 && pos[0] == "list") {
    for (const Category& c : kCategories) {
      const GlTableRecord t = read_record<GlTableRecord>(*ledger.table, c.number);
      GlAccountRecord a;
      // The name in a is used only when the account was found; otherwise a holds nothing read from
      // the file.
      const bool known = find_account(*ledger.accounts, t.account_number(), &a) != 0;
      char head[64];
      std::snprintf(head, sizeof head, "%2d %-19s %-6s ", c.number, c.description, c.side);
      tool.out << head << rtrim(t.account_number());
      if (known)
        tool.out << "  " << rtrim(a.account_name()) << "\n";
      else
        tool.out << "  (not in GL.DAT: the entry is not posted)\n";
    }
    return 0;
  }
  if (pos.size() >= 3 && pos[0] == "set") {
    const int category = category_of(pos[1]);
    const std::string account = account_field(pos[2]);
    GlTableRecord t = read_record<GlTableRecord>(*ledger.table, category);
    // A category past the end of a short table has no record yet, so it starts from blanks and not
    // from whatever the read left in it.
    if (category > ledger.table->record_count()) t.raw.fill(' ');
    t.set_account_number(account);
    ledger.table->write(category, t.bytes());
    const int64_t n = put_account(*ledger.accounts, account, joined(pos, 3));
    tool.out << "category " << category << " posts to account " << rtrim(account)
             << " (GL.DAT record " << n << ")\n";
    return 0;
  }
  if (pos.size() >= 3 && pos[0] == "account") {
    const std::string account = account_field(pos[1]);
    const int64_t n = put_account(*ledger.accounts, account, joined(pos, 2));
    tool.out << "account " << rtrim(account) << " is GL.DAT record " << n << "\n";
    return 0;
  }
  throw UsageError("gl needs 'list', 'set CATEGORY ACCOUNT [NAME]' or 'account ACCOUNT NAME'");
}

}  // namespace

// The category numbers in this text, and in the error of category_of, repeat kCategories by hand.
// Change all three together.
const Command kGlCommand{
    "gl",
    "the posting table (GLTABLE.DAT) and the accounts (GL.DAT)",
    "usage: tilldata [--data DIR] gl list\n"
    "       tilldata [--data DIR] gl set CATEGORY ACCOUNT [NAME]\n"
    "       tilldata [--data DIR] gl account ACCOUNT NAME\n\n"
    "list shows the posting categories the station uses (16 gross sale, 19 freight, 20\n"
    "labor, 21 sales tax, 22 sublet labor, 23 taxable sales, 24 resale, 25 cost of goods,\n"
    "26 inventory, 27 out of state), the account each posts to and whether GL.DAT has it:\n"
    "an entry whose account is not in GL.DAT is not posted.\n\n"
    "set makes CATEGORY post to ACCOUNT and adds ACCOUNT (with NAME) to GL.DAT when it is\n"
    "missing. account adds an account or renames it.\n",
    run_gl,
};

}  // namespace till::tilldata
