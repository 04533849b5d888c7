#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/interfaces/environment.h"
#include "platform/record_store.h"

namespace platform {

// The environment variable through which a build with the tests is told its record's domain,
// and the form such a domain's name takes: the prefix and 1 to 64 letters, digits and hyphens.
inline constexpr std::string_view testDomainVariable = "TOVALINE_TEST_PREFERENCES_DOMAIN";
inline constexpr std::string_view testDomainPrefix = "tovaline-test-";

// The domain that holds the record: recordDomain. A build with the tests (TOVALINE_TEST_DOMAINS,
// set by src/platform/CMakeLists.txt with TOVALINE_BUILD_TESTS) takes the one that
// testDomainVariable names instead, where it is set, so that each of the tests' sandboxes keeps
// its record in a domain of its own: the preferences daemon serves the user's own domains
// whatever HOME and CFFIXED_USER_HOME say, so nothing else keeps a test's runs off the user's
// record and off each other's. Only a name of the tests' form counts; any other value gives no
// domain at all (nothing is read, nothing written), so that no test can reach the user's domain
// or another program's by a mistake. The release and the formula build without the tests: there
// the variable is never read.
std::optional<std::string> recordDomainOf(const Environment& environment);

// The record in the current user's preferences domain (recordDomain unless a test names its
// own), through CoreFoundation's preferences functions: the CFDate under lastRunKey, as
// `defaults read tovaline lastRunDate` shows it. The store of Apple systems; built elsewhere
// against the tests' stand-in for CoreFoundation, to test it.
class PreferencesDomain final : public RecordStore {
public:
    // The domain `name`; with none there is no record, and every write fails.
    explicit PreferencesDomain(std::optional<std::string> name = std::string(recordDomain));
    const std::optional<std::string>& name() const { return name_; }

    // A value under the key that is no date (a string, a number, a dictionary that someone put
    // there with `defaults write`) reads as no date. Kept to the millisecond, rounded down.
    // CoreFoundation may answer from the copy of the domain that this process read at its first
    // look.
    std::optional<std::int64_t> lastRunDate() override;
    // The same after synchronizing the domain, which reads the values stored now.
    std::optional<std::int64_t> latestLastRunDate() override;
    // Replaces the value under the key, whatever its type, and synchronizes the domain.
    Status setLastRunDate(std::int64_t milliseconds) override;

private:
    std::optional<std::string> name_;
};

// The user's own temporary directory, whatever the environment says: on Apple systems the one
// that confstr(_CS_DARWIN_USER_TEMP_DIR) gives, what `getconf DARWIN_USER_TEMP_DIR` prints (under
// /var/folders: private to the user, always there, and on the local disk, where flock works even
// for a home directory on a network volume); elsewhere the tests' stand-in's. With no slash at its
// end; nothing when the system gives none.
std::optional<std::string> userTemporaryDirectory();

}  // namespace platform
