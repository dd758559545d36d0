// Who runs the program, as the system knows the user: for the records that say who
// opened or closed a shop's day.
#pragma once

#include <string>

namespace till {

// The login name of the process's user (from the user database, else LOGNAME or USER),
// or "uid N" when the system has no name for it.
std::string system_user_name();

}  // namespace till
