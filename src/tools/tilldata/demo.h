// The demo shop: the content `tilldata init DIR --demo` writes on top of an empty data
// set. All demo content lives in demo.cpp, so that more of it can be added in one place.
#pragma once

#include <string>
#include <vector>

#include "foundation/customer.h"
#include "tools/tilldata/program_data.h"
#include "tools/tilldata/tool.h"

namespace till::tilldata {

// The demo shop's configuration over the defaults of a new data set.
void set_demo_program_data(ProgramDataImage& pgm);

// About forty customers, from 1001 on.
std::vector<CustomerRecord> demo_customers();

// The heading text of the demo's customer file.
std::string demo_customer_heading();

// General-ledger accounts of the demo: the posting category (record of GLTABLE.DAT)
// and the account it posts to, with the account's name for GL.DAT.
struct DemoAccount {
  int category;
  std::string account_number;
  std::string account_name;
};
std::vector<DemoAccount> demo_accounts();

// The demo's operators (EMP.DAT); the demo has log-in switched on.
struct DemoEmployee {
  std::string initials, name, code;
};
std::vector<DemoEmployee> demo_employees();

// The demo shop's parts (a few hundred, with prices for levels A to D, costs and stock)
// and a few replaced part numbers, as the CSV that `tilldata inventory import` and
// `tilldata supersede import` read; placed by write_demo_inventory (inventory.cpp) into
// the empty tables of a new demo data set at `inventory_path` and `supersede_path`
// (of `inventory_size` and `supersede_size` records).
std::string demo_parts_csv();
std::string demo_supersedes_csv();
void write_demo_inventory(Tool& tool, const std::string& inventory_path, float inventory_size,
                          const std::string& supersede_path, int supersede_size);

// COUNTRY.DAT and AREACODE.TXT in the comma-separated item syntax.
std::string demo_country_file();
std::string demo_area_code_file();

// The demo's letter file (demo_letter.cpp), named as the caller identifier that starts
// the report program in letter mode: 20 records of 80 bytes, each line in bytes 0-74.
inline constexpr const char* kDemoLetterName = "LETTER01";
inline constexpr int kDemoLetterRecordLength = 80;
std::string demo_letter_file();

}  // namespace till::tilldata
