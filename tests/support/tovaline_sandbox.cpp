/*
 * Builds a private directory tree and an environment that points a child process into it, then
 * starts the built binary there and checks what it left behind. The constructor makes the home and
 * the temporary directory but not the state directory, and chooses the record's store last. The
 * environment is read at each run, so a test may change it between runs.
 */
#include "support/tovaline_sandbox.h"

#include <chrono>
#include <filesystem>

#include "support/golden.h"

namespace testing_support {

std::int64_t nowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TovalineSandbox::TovalineSandbox() {
    std::filesystem::create_directories(home());
    std::filesystem::create_directories(temporary());
    // No one else may write it, or it would not be taken for the user's own.
    std::filesystem::permissions(temporary(), std::filesystem::perms::owner_all);
    environment = {
        {"PATH", root() + "/bin:/usr/bin:/bin"},
        {"HOME", home()},
        {"CFFIXED_USER_HOME", home()},
        {"XDG_STATE_HOME", state()},
        {"TMPDIR", temporary()},
        {"TZ", "UTC0"},
        {"FAKE_BREW_LOG", brewLogPath()},
        {"FAKE_BREW_REPORT", reportPath()},
    };
    record_ = recordOfThisBuild(home(), state(), root() + "/scratch");
}

void TovalineSandbox::writeBrew(const std::string& script, unsigned mode) {
    // Clearing the path first lets a script replace a directory, and keeps a symbolic link there
    // from being written through to its target.
    std::filesystem::remove_all(brewPath());
    writeFile(brewPath(), script, mode);
}

void TovalineSandbox::report(const std::string& text) { writeFile(reportPath(), text); }

std::string TovalineSandbox::lockPath() const {
    return (platform::recordIsAFile ? state() : temporary()) + "/tovaline.lock";
}

void TovalineSandbox::plantRecordFile(const std::string& text, unsigned mode) {
    writeFile(recordFilePath(), text, mode);
}

std::string TovalineSandbox::brewLog() const {
    if (!std::filesystem::exists(brewLogPath())) return "";
    return readFile(brewLogPath());
}

::testing::AssertionResult TovalineSandbox::untouched() const {
    // Asks for the stored bytes, not the parsed entries, so a record that cannot be read still
    // counts as written.
    if (record().stored()) {
        return ::testing::AssertionFailure() << "a record was written: " << record().where();
    }
    for (const auto& directory : {home(), state(), temporary()}) {
        // The state directory may not exist yet, and iterating over a missing directory would
        // throw.
        if (!std::filesystem::exists(directory)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
            // The first entry found decides, even an empty directory.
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
