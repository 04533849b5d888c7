#pragma once

#include "platform/record_store.h"

namespace platform {

// The record in the current user's preferences domain recordDomain, through CoreFoundation's
// preferences functions: the CFDate under lastRunKey, as `defaults read tovaline lastRunDate`
// shows it. The store of Apple systems; built elsewhere against the tests' stand-in for
// CoreFoundation, to test it.
class PreferencesDomain final : public RecordStore {
public:
    // A value under the key that is no date (a string, a number, a dictionary that someone put
    // there with `defaults write`) reads as no date. Kept to the millisecond, rounded down.
    std::optional<std::int64_t> lastRunDate() override;
    // Replaces the value under the key, whatever its type, and synchronizes the domain.
    std::optional<SystemError> setLastRunDate(std::int64_t milliseconds) override;
};

}  // namespace platform
