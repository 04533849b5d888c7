#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/interfaces/environment.h"
#include "platform/record_store.h"

namespace platform {

// How a build with the tests is told the domain of a sandbox's record, and the form of its name:
// the prefix and 1 to 64 letters, digits and hyphens.
inline constexpr std::string_view testDomainVariable = "TOVALINE_TEST_PREFERENCES_DOMAIN";
inline constexpr std::string_view testDomainPrefix = "tovaline-test-";

// recordDomain, or in a build with the tests (TOVALINE_TEST_DOMAINS) the domain that
// testDomainVariable names: the preferences daemon serves the user's domains whatever HOME says,
// so only a domain of its own keeps a test off the user's record. A name of another form gives no
// domain at all, never the user's.
std::optional<std::string> recordDomainOf(const Environment& environment);

// The record in the user's preferences domain, through CoreFoundation: the CFDate under
// lastRunKey, as `defaults read tovaline lastRunDate` shows it.
class PreferencesDomain final : public RecordStore {
public:
    // The domain `name`; with none there is no record, and every write fails.
    explicit PreferencesDomain(std::optional<std::string> name = std::string(recordDomain));
    const std::optional<std::string>& name() const { return name_; }

    // A value under the key that is no date reads as none. To the millisecond, rounded down.
    std::optional<std::int64_t> readLastRunDate() override;
    std::optional<std::int64_t> synchronizeAndReadLastRunDate() override;
    // Replaces the value under the key, whatever its type, and synchronizes the domain.
    Status setLastRunDate(std::int64_t milliseconds) override;

private:
    std::optional<std::string> name_;
};

}  // namespace platform
