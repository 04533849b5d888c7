#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/run_lock.h"
#include "platform/state_file.h"
#include "platform/terminal.h"

namespace update {

// Everything outside the program that a run touches.
struct Services {
    platform::Console& console;
    platform::Clock& clock;
    platform::StateFile& record;  // the preferences domain holding the daily-run record
    platform::RunLock& lock;      // one run at a time for this user
    platform::ProcessRunner& processes;
    const platform::Terminal& terminal;  // behind standard output, for the waiting line
};

}  // namespace update
