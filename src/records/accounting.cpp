#include "records/accounting.h"

namespace till {

std::string deposit_file_name(std::string_view drawer_suffix) {
  std::string name = "DEPOSIT";
  // The configured character counts from "2" on; "0", "1", a blank or nothing give the
  // first drawer's file.
  if (!drawer_suffix.empty() && static_cast<unsigned char>(drawer_suffix[0]) >= '2') {
    name += drawer_suffix.substr(0, 1);
  }
  return name + ".DAT";
}

}  // namespace till
