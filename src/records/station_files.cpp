#include "records/station_files.h"

#include "basic/numtext.h"

namespace till {

std::string effective_station_id(std::string_view station_id) {
  return val(station_id) < 1 ? std::string("1") : std::string(station_id);
}

std::string station_order_file_name(std::string_view station_id) {
  return std::string(station_id) + ".DAT";
}

std::string hold_file_name(std::string_view base) { return std::string(base) + ".HLD"; }

}  // namespace till
