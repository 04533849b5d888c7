#pragma once

#include "platform/clock.h"
#include "platform/record_store.h"

namespace update {

// Whether the stored instant falls on today's date of the local calendar. A store that cannot
// be read or holds no date answers false.
bool hasRunToday(platform::RecordStore& record, platform::Clock& clock);
// The same for the record as it is stored now, what another process stored since this one first
// looked included (RecordStore::synchronizeAndReadLastRunDate): the look after the run lock.
bool hasRunTodayAsStoredNow(platform::RecordStore& record, platform::Clock& clock);

// The day rule of hasRunToday, for an instant in milliseconds since the epoch: whether it lies
// on or after the start of today and before the start of tomorrow, in the zone in force.
bool liesWithinToday(std::int64_t milliseconds, platform::Clock& clock);

// Stores the current instant. A failure is silent: the check then simply runs again at the
// next start.
void markRunToday(platform::RecordStore& record, platform::Clock& clock);

}  // namespace update
