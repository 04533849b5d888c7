#include "support/tovaline_sandbox.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/preferences_domain.h"
#include "support/brew_witness.h"
#include "support/golden.h"

namespace testing_support {

std::int64_t nowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string usersTemporaryDirectory() {
#if TOVALINE_MAC_PARTS
    char buffer[1024];
    const std::size_t length = confstr(_CS_DARWIN_USER_TEMP_DIR, buffer, sizeof buffer);
    EXPECT_TRUE(length > 1 && length <= sizeof buffer) << "confstr(_CS_DARWIN_USER_TEMP_DIR)";
    std::string directory(buffer, length > 1 && length <= sizeof buffer ? length - 1 : 0);
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    return directory;
#else
    return "";
#endif
}

TovalineSandbox::TovalineSandbox() : domain_(uniqueTestDomain()) {
    std::filesystem::create_directories(home());
    std::filesystem::create_directories(temporary());
    environment = {
        {"PATH", root() + "/bin:/usr/bin:/bin"},
        {"HOME", home()},
        {"XDG_STATE_HOME", state()},
        {"TMPDIR", temporary()},
        {"TZ", "UTC0"},
        {"FAKE_BREW_LOG", brewLogPath()},
        {"FAKE_BREW_REPORT", reportPath()},
        {std::string(platform::testDomainVariable), domain_},
    };
    record_ = recordOfThisBuild(domain_, state(), root() + "/scratch");
}

// The domain and the lock lie outside the root where the record is the user defaults: the lock's
// names, and whatever a test made stand under them, are removed from the user's own temporary
// directory.
TovalineSandbox::~TovalineSandbox() {
    if (!macParts) return;
    record_->remove();
    std::error_code ignored;
    for (const char* suffix : {"", ".1", ".2", ".3"}) {
        std::filesystem::remove_all(lockPath() + suffix, ignored);
    }
}

void TovalineSandbox::writeBrew(const std::string& script, unsigned mode) {
    // Clearing the path first lets a script replace a directory, and keeps a symbolic link there
    // from being written through to its target.
    std::filesystem::remove_all(brewPath());
    writeFile(brewPath(), script, mode);
}

void TovalineSandbox::useHeldWitness() {
    std::filesystem::remove_all(brewPath());
    std::filesystem::create_directories(root() + "/bin");
    std::filesystem::create_symlink(brewWitness(), brewPath());
    environment["FAKE_BREW_GO"] = root() + "/go";
}

void TovalineSandbox::letGo(const std::string& call) const {
    writeFile(root() + "/go." + call, "");
}

void TovalineSandbox::report(const std::string& text) { writeFile(reportPath(), text); }

std::string TovalineSandbox::lockPath() const {
    if (!macParts) return state() + "/tovaline.lock";
    return usersTemporaryDirectory() + "/" + domain_ + ".lock";
}

void TovalineSandbox::plantRecordFile(const std::string& text, unsigned mode) {
    writeFile(recordFilePath(), text, mode);
}

std::string TovalineSandbox::brewLog() const {
    if (!std::filesystem::exists(brewLogPath())) return "";
    return readFile(brewLogPath());
}

::testing::AssertionResult TovalineSandbox::untouched() const {
    if (record().stored()) {
        return ::testing::AssertionFailure() << "a record was written: " << record().where();
    }
    if (std::filesystem::exists(std::filesystem::symlink_status(lockPath()))) {
        return ::testing::AssertionFailure() << "the lock " << lockPath() << " was made";
    }
    for (const auto& directory : {home(), state(), temporary()}) {
        if (!std::filesystem::exists(directory)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
            return ::testing::AssertionFailure() << entry.path().string() << " was made";
        }
    }
    return ::testing::AssertionSuccess();
}

ProgramResult TovalineSandbox::run(std::optional<std::string> input,
                                   std::vector<std::string> arguments) const {
    ProgramRun program;
    program.program = TOVALINE_BINARY;
    program.arguments = std::move(arguments);
    program.environment = environment;
    program.input = std::move(input);
    return runProgram(program);
}

}  // namespace testing_support
