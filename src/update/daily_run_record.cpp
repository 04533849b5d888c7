#include "update/daily_run_record.h"

#include <chrono>

namespace update {

namespace {

// The whole second in which an instant lies, before the epoch too.
std::int64_t secondOf(std::int64_t milliseconds) {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::milliseconds(milliseconds))
        .count();
}

}  // namespace

bool hasRunToday(platform::RecordStore& record, platform::Clock& clock) {
    const auto stored = record.readLastRunDate();
    return stored && liesWithinToday(*stored, clock);
}

bool hasRunTodayAsStoredNow(platform::RecordStore& record, platform::Clock& clock) {
    const auto stored = record.synchronizeAndReadLastRunDate();
    return stored && liesWithinToday(*stored, clock);
}

bool liesWithinToday(std::int64_t milliseconds, platform::Clock& clock) {
    // Same local date: on or after the start of today and before the start of tomorrow. A date
    // that cannot be known is not today, even when today cannot be known either.
    const auto storedDay = clock.localDate(secondOf(milliseconds));
    if (!storedDay) return false;
    const auto today = clock.localDate(secondOf(clock.nowMilliseconds()));
    return today && *storedDay == *today;
}

void markRunToday(platform::RecordStore& record, platform::Clock& clock) {
    (void)record.setLastRunDate(clock.nowMilliseconds());
}

}  // namespace update
