// What differs between the two programs, as one value: the colour table, the input
// variant and the error labels follow from it. Never copies of the code.
#pragma once

namespace till {

enum class ProgramKind { Station, Roster };

}  // namespace till
