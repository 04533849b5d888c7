/*
 * Keeps one date in a preferences domain, converting between epoch milliseconds and
 * CoreFoundation's seconds since 2001, with reading and writing sharing the same key and domain
 * names.
 */
#include "platform/preferences_domain.h"

#include <CoreFoundation/CoreFoundation.h>

#include <string>

#include "platform/absolute_time.h"

namespace platform {

namespace {

// CFSTR takes a literal: these are record_store.h's names.
static_assert(recordDomain == "tovaline" && lastRunKey == "lastRunDate");
CFStringRef domainName() { return CFSTR("tovaline"); }
CFStringRef keyName() { return CFSTR("lastRunDate"); }

}  // namespace

std::optional<std::int64_t> PreferencesDomain::lastRunDate() {
    const CFPropertyListRef value = CFPreferencesCopyAppValue(keyName(), domainName());
    if (value == nullptr) return std::nullopt;
    std::optional<std::int64_t> date;
    // The type is checked before the cast, since CFDateGetAbsoluteTime accepts only a CFDate.
    if (CFGetTypeID(value) == CFDateGetTypeID()) {
        date = millisecondsOfAbsoluteTime(CFDateGetAbsoluteTime(static_cast<CFDateRef>(value)));
    }
    // The Copy call gave ownership, so any type is released; null returned earlier because
    // CFRelease crashes on it.
    CFRelease(value);
    return date;
}

std::optional<SystemError> PreferencesDomain::setLastRunDate(std::int64_t milliseconds) {
    // For example, 978307201500 milliseconds become 1.5 seconds.
    const CFDateRef date = CFDateCreate(kCFAllocatorDefault, absoluteTimeOf(milliseconds));
    if (date == nullptr) return SystemError{"CFDateCreate", std::string(recordDomain), 0};
    CFPreferencesSetAppValue(keyName(), date, domainName());
    CFRelease(date);
    // Written out before the process ends, rather than whenever the preferences daemon would.
    if (!CFPreferencesAppSynchronize(domainName())) {
        // Code 0, because the call reports only a Boolean, no errno.
        return SystemError{"CFPreferencesAppSynchronize", std::string(recordDomain), 0};
    }
    return std::nullopt;
}

}  // namespace platform
