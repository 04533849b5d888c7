#pragma once

#include "platform/clock.h"
#include "platform/record_store.h"

namespace update {

// Whether the stored instant falls on today's date of the local calendar. A store that cannot
// be read or holds no date answers false.
bool hasRunToday(platform::RecordStore& record, platform::Clock& clock);

// Stores the current instant. A failure is silent: the check then simply runs again at the
// next start.
void markRunToday(platform::RecordStore& record, platform::Clock& clock);

}  // namespace update
