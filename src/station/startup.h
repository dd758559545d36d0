// The station's start-up: the program data file, the data files by their numbers, and
// the branch on the caller identifier that decides where this start goes.
#pragma once

#include "station/station_context.h"

namespace till::station {

// What main runs once the context is built, and what the in-process tests run: the
// start-up and its branch under the station's last resort (an error no step caught: the
// error screen and the main menu), then, once the flow has unwound, the files closed
// and the next program started. Returns the exit status. A used-up key script and a
// missing program data or daily sales file go on to the caller (ScriptExhausted,
// MissingDataFile).
int run_station_program(StationContext& ctx);

// The whole start-up and the branch; never returns (every way out throws ChainTo).
// A missing program data file throws MissingProgramData, a missing daily sales file
// MissingDataFile, before anything is drawn or made.
[[noreturn]] void run_station(StationContext& ctx);

// The station's data files that its start reads, opened in their order with their
// numbers, record lengths and tags; reads the header records the table names into
// ctx.startup. The others are opened at their first use (file_when_used).
void open_station_files(StationContext& ctx);

// A file of the table that the start-up does not read (#INV.DAT, GLTABLE.DAT,
// #USE.DAT), opened at its first use with its tag and location: a start that only
// shows the main screen opens fewer files (each open and close is a request to a file
// server). Any other file: the open one of that number.
RecordFile& file_when_used(StationContext& ctx, int n);

// The branch after the files are open.
[[noreturn]] void start_up_branch(StationContext& ctx);

}  // namespace till::station
