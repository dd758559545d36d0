// Whom a sale is billed to, as the invoice prints it and posting books it.
#include "station/invoice_job.h"

#include "basic/fields.h"

namespace till::station {

std::string printed_city_line(const std::string& city, const std::string& state_zip) {
  const size_t dbl = city.find("  ");
  std::string line = dbl == std::string::npos ? city.substr(0, 25) : city.substr(0, dbl + 1);
  line += state_zip.substr(0, 2);
  line += " ";
  if (state_zip.size() > 2) line += state_zip.substr(2, 10);
  return line;
}

bool billed_to_order_name(const SharedState& state) {
  return state.customer_record <= 1;
}

std::string cash_customer_name(const OrderHeader& header) {
  return rtrim(header.name).empty() ? std::string("Cash Transactions") : header.name;
}


}  // namespace till::station
