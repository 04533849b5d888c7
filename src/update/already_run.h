#pragma once

namespace update {

// Ends the process with status 0 when there is no argument and the quick look at the record
// (platform::quickLookAtSystemRecord) finds today: nearly every start, before anything is built.
void endIfAlreadyRunToday(int argc, const char* const* argv);

}  // namespace update
