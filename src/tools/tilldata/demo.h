// The demo shop: the content `tilldata init DIR --demo` writes on top of an empty data
// set. All demo content lives in demo.cpp, so that more of it can be added in one place.
#pragma once

#include <string>
#include <vector>

#include "foundation/customer.h"
#include "tools/tilldata/program_data.h"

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

// COUNTRY.DAT and AREACODE.TXT in the comma-separated item syntax.
std::string demo_country_file();
std::string demo_area_code_file();

}  // namespace till::tilldata
