#include "platform/preferences_domain.h"

#include <CoreFoundation/CoreFoundation.h>

#include <cmath>
#include <string>

namespace platform {

namespace {

// CFSTR takes a literal: these are record_store.h's names.
static_assert(recordDomain == "tovaline" && lastRunKey == "lastRunDate");
CFStringRef domainName() { return CFSTR("tovaline"); }
CFStringRef keyName() { return CFSTR("lastRunDate"); }

// A CFDate counts seconds (a double) from 2001-01-01T00:00:00Z.
constexpr std::int64_t referenceDate = 978307200000;  // in milliseconds since the epoch

CFAbsoluteTime absoluteTime(std::int64_t milliseconds) {
    return static_cast<double>(milliseconds - referenceDate) / 1000.0;
}

// The millisecond in which the instant lies. For a date this store wrote, that is the one it
// was given: the division by 1000 above is undone exactly, as long as the count of milliseconds
// fits a double's 53 bits, far beyond any calendar date.
std::optional<std::int64_t> millisecondsOf(CFAbsoluteTime seconds) {
    if (!(std::fabs(seconds) < 9e12)) return std::nullopt;  // NaN, infinity, a date past any use
    auto milliseconds = static_cast<std::int64_t>(std::llround(seconds * 1000.0));
    if (static_cast<double>(milliseconds) / 1000.0 > seconds) --milliseconds;
    return milliseconds + referenceDate;
}

}  // namespace

std::optional<std::int64_t> PreferencesDomain::lastRunDate() {
    const CFPropertyListRef value = CFPreferencesCopyAppValue(keyName(), domainName());
    if (value == nullptr) return std::nullopt;
    std::optional<std::int64_t> date;
    if (CFGetTypeID(value) == CFDateGetTypeID()) {
        date = millisecondsOf(CFDateGetAbsoluteTime(static_cast<CFDateRef>(value)));
    }
    CFRelease(value);
    return date;
}

std::optional<SystemError> PreferencesDomain::setLastRunDate(std::int64_t milliseconds) {
    const CFDateRef date = CFDateCreate(kCFAllocatorDefault, absoluteTime(milliseconds));
    if (date == nullptr) return SystemError{"CFDateCreate", std::string(recordDomain), 0};
    CFPreferencesSetAppValue(keyName(), date, domainName());
    CFRelease(date);
    // Written out before the process ends, rather than whenever the preferences daemon would.
    if (!CFPreferencesAppSynchronize(domainName())) {
        return SystemError{"CFPreferencesAppSynchronize", std::string(recordDomain), 0};
    }
    return std::nullopt;
}

}  // namespace platform
