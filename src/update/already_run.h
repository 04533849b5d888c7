#pragma once

namespace update {

// The start on a day already run, first thing in the process: it is nearly every start (each new
// shell) and needs neither the command line's definition nor the services. With no argument and
// a date from the quick look at the record (platform::quickLookAtSystemRecord) within today by the
// run's own rule, the process ends at once with status 0; every other start returns.
void endIfAlreadyRunToday(int argc, const char* const* argv);

}  // namespace update
