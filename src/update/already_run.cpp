#include "update/already_run.h"

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/system_record.h"
#include "update/daily_run_record.h"

namespace update {

void endIfAlreadyRunToday(int argc, const char* const* argv) {
    // Empty as cli::argumentsOf reads it: every argument is the command line's to judge.
    if (argc > 1 && argv != nullptr && argv[1] != nullptr) return;
    const auto lastRun = platform::quickLookAtSystemRecord();
    if (!lastRun) return;
    platform::SystemClock clock;
    if (liesWithinToday(*lastRun, clock)) platform::endProcessAtOnce(0);
}

}  // namespace update
