#pragma once

namespace update {

// The start on a day already run, taken first thing in the process, before the command line's
// definition and the services are built: it is nearly every start (each new shell) and needs
// none of them. With an empty command line, a date from the quick look at the record
// (platform::quickLookAtSystemRecord) that lies within today by the run's own day rule
// (liesWithinToday), the process ends at once with status 0, having written nothing, as the
// run ends on such a day. Every other start returns, and the normal way decides again: another
// form of the record, another day, no record, any failure, any argument.
void endIfAlreadyRunToday(int argc, const char* const* argv);

}  // namespace update
