// Which domain holds the record and where its run lock lives, in this build: a build with the
// tests takes a domain of the tests' form from the environment, so that every sandbox has its own.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/preferences_domain.h"
#include "platform/system_record.h"
#include "support/build_parts.h"
#include "support/map_environment.h"
#include "support/run_program.h"
#include "support/tovaline_sandbox.h"

namespace {

using testing_support::MapEnvironment;

MapEnvironment naming(const std::string& domain) {
    return MapEnvironment({{"XDG_STATE_HOME", "/x/state"},
                           {"TMPDIR", "/tmp"},
                           {std::string(platform::testDomainVariable), domain}});
}

TEST(RunLockPlace, BesideAFileRecordElseNamedAfterTheDomainInTheUsersTemporaryDirectory) {
    const auto place = platform::systemRunLockPlace(naming("tovaline-test-lock"));
    if (!testing_support::macParts) {
        EXPECT_EQ(place.directory, "/x/state");
        EXPECT_EQ(place.name, "tovaline.lock");
        return;
    }
    // Whatever TMPDIR says.
    EXPECT_EQ(place.directory, testing_support::usersTemporaryDirectory());
    EXPECT_EQ(place.name, "tovaline-test-lock.lock");
    // Without a test's domain, the user's own, which no test takes.
    const MapEnvironment withoutATestsDomain({{"TMPDIR", "/tmp"}, {"HOME", "/x"}});
    const auto users = platform::systemRunLockPlace(withoutATestsDomain);
    EXPECT_EQ(users.directory, testing_support::usersTemporaryDirectory());
    EXPECT_EQ(users.name, "tovaline.lock");
    // No domain, no lock.
    EXPECT_EQ(platform::systemRunLockPlace(naming("tovaline")).directory, std::nullopt);
}

#if TOVALINE_MAC_PARTS
// The directory the system gives whatever this process's TMPDIR says: the one that
// `getconf DARWIN_USER_TEMP_DIR` prints, as the README tells the user, private to the user.
TEST(RunLockPlace, TheUsersTemporaryDirectoryIsTheSystemsWhateverTmpdirSays) {
    const char* saved = std::getenv("TMPDIR");
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("TMPDIR", "/tmp", 1);
    const auto directory = platform::systemRunLockPlace(MapEnvironment()).directory;
    if (saved != nullptr) {
        setenv("TMPDIR", savedValue.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    ASSERT_TRUE(directory);
    testing_support::ProgramRun getconf;
    getconf.program = TOVALINE_GETCONF_COMMAND;
    getconf.arguments = {"DARWIN_USER_TEMP_DIR"};
    const auto printed = testing_support::runProgram(getconf);
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out, *directory + "/\n");
    EXPECT_NE(*directory, "/tmp");
    struct stat status {};
    ASSERT_EQ(stat(directory->c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 077, 0u);
    EXPECT_EQ(status.st_uid, geteuid());
}

// Only a name of the tests' form replaces the user's domain; any other value of the variable is
// no domain at all, so that a test can reach neither the user's domain nor another program's.
TEST(RecordDomain, ATestsDomainOfItsFormAloneReplacesTheUsers) {
    EXPECT_EQ(platform::recordDomainOf(MapEnvironment()), "tovaline");
    const std::string longest = "tovaline-test-" + std::string(64, 'x');
    struct Case {
        std::string named;
        std::optional<std::string> domain;
    };
    const Case cases[] = {
        {"tovaline-test-1", "tovaline-test-1"},
        {"tovaline-test-4242-0-0badcafe", "tovaline-test-4242-0-0badcafe"},
        {"tovaline-test-AZaz09-", "tovaline-test-AZaz09-"},
        {longest, longest},
        {longest + "x", std::nullopt},
        {"tovaline-test-", std::nullopt},
        {"", std::nullopt},
        {"tovaline", std::nullopt},
        {"com.apple.Terminal", std::nullopt},
        {"tovaline-test-a/b", std::nullopt},
        {"tovaline-test-a.b", std::nullopt},
        {"tovaline-test-..", std::nullopt},
        {"tovaline-test-a b", std::nullopt},
        {std::string("tovaline-test-a\0b", 17), std::nullopt},
        {"Tovaline-test-1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        EXPECT_EQ(platform::recordDomainOf(naming(c.named)), c.domain);
        const auto store = platform::systemRecordStore(naming(c.named));
        const auto* domain = dynamic_cast<const platform::PreferencesDomain*>(store.get());
        ASSERT_NE(domain, nullptr);
        EXPECT_EQ(domain->name(), c.domain);
    }
}
#endif

}  // namespace
