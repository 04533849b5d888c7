#pragma once

// CoreFoundation's absolute time, the count a CFDate holds: seconds, as a double, from
// 2001-01-01T00:00:00Z. The record's instants are milliseconds since the epoch.

#include <cmath>
#include <cstdint>
#include <optional>

namespace platform {

inline constexpr std::int64_t absoluteTimeReference = 978307200000;  // in milliseconds

inline double absoluteTimeOf(std::int64_t milliseconds) {
    return static_cast<double>(milliseconds - absoluteTimeReference) / 1000.0;
}

// The millisecond in which the instant lies. For an instant given to absoluteTimeOf, that is the
// one it was given: the division by 1000 is undone exactly, as long as the count of milliseconds
// fits a double's 53 bits, far beyond any calendar date. Nothing for NaN, the infinities and
// times past any use.
inline std::optional<std::int64_t> millisecondsOfAbsoluteTime(double seconds) {
    if (!(std::fabs(seconds) < 9e12)) return std::nullopt;
    auto milliseconds = static_cast<std::int64_t>(std::llround(seconds * 1000.0));
    if (static_cast<double>(milliseconds) / 1000.0 > seconds) --milliseconds;
    return milliseconds + absoluteTimeReference;
}

}  // namespace platform
