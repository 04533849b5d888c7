#pragma once

#include "platform/clock.h"
#include "platform/interfaces/console.h"
#include "platform/interfaces/environment.h"
#include "platform/interfaces/terminal.h"
#include "platform/process.h"
#include "platform/record_store.h"
#include "platform/run_lock.h"

namespace update {

// Everything outside the program that a run touches.
struct Services {
    platform::Console& console;
    platform::Clock& clock;
    platform::RecordStore& record;  // the daily-run record: a preferences domain, or a file
    platform::RunLock& lock;        // one check at a time for this user
    platform::ProcessRunner& processes;
    const platform::Terminal& terminal;        // behind standard output, for the waiting line
    const platform::Environment& environment;  // TERM, for the waiting line
};

}  // namespace update
