// Stand-ins for the hand-over points of hooks.h, until the invoicing and credit rooms
// provide them.
#include "station/hooks.h"

namespace till::station {

}  // namespace till::station
