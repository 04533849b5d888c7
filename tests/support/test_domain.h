#pragma once

// A user-defaults domain of the tests' own, for a sandbox's record: the preferences daemon serves
// the user's domains whatever HOME and CFFIXED_USER_HOME say, so a name of its own is what keeps a
// test off the user's domain tovaline and off every other test's.

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <string>

#include "platform/preferences_domain.h"

namespace testing_support {

// A domain's name of the tests' form (platform::testDomainPrefix and more) that no other
// sandbox, of this process or of any other, names: tovaline-test-PID-COUNT-RANDOM.
inline std::string uniqueTestDomain() {
    static std::atomic<unsigned> count{0};
    static const unsigned random = std::random_device{}();
    char text[48];
    std::snprintf(text, sizeof text, "%ld-%u-%08x", static_cast<long>(getpid()), count++, random);
    return std::string(platform::testDomainPrefix) + text;
}

}  // namespace testing_support
