#pragma once

// A world of its own for runs of the built tovaline: a temporary root holding bin/ (first on
// PATH, where a test puts its fake brew), HOME, XDG_STATE_HOME, TMPDIR, a fixed TZ, the files
// FAKE_BREW_LOG and FAKE_BREW_REPORT through which a fake brew notes its calls and finds the
// report it prints, and a user-defaults domain of its own (TOVALINE_TEST_PREFERENCES_DOMAIN),
// which the build with the tests takes for its record where the record is the user defaults: no
// variable of the home moves the user's domains, so only a domain of its own keeps the sandbox's
// runs off the user's record and the lock named after it off every other sandbox's. The record
// itself is planted and read through record(), in the store of the build; the domain and the lock
// are removed with the sandbox.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/build_parts.h"
#include "support/run_program.h"
#include "support/sandbox_record.h"

// Tests of the record file itself (its bytes, its size, links to it, its mode and directory, the
// quick look at it that the start on a day already run takes) are in suites named for it
// (RecordFileEndToEnd, RecordFileFaults), whose SetUp begins with this: the build of the Mac's
// parts, the preferences build, has no record file. Every other test plants and reads the record
// through record(), in the terms of the build's store, and runs in both.
#define TOVALINE_SKIP_IN_THE_PREFERENCES_BUILD()                                       \
    do {                                                                               \
        if (testing_support::macParts) {                                               \
            GTEST_SKIP() << "a test of the record file, which the build of the Mac's " \
                            "parts (TOVALINE_MAC_PARTS) does not have: it keeps the "  \
                            "record in the user-defaults domain";                      \
        }                                                                              \
    } while (false)

namespace testing_support {

// The wall clock as milliseconds since the epoch, as the record's timestamps count it.
std::int64_t nowMilliseconds();

class TovalineSandbox {
public:
    TovalineSandbox();
    ~TovalineSandbox();
    TovalineSandbox(const TovalineSandbox&) = delete;
    TovalineSandbox& operator=(const TovalineSandbox&) = delete;

    const std::string& root() const { return root_.path(); }
    std::string home() const { return root() + "/home"; }
    std::string state() const { return root() + "/state"; }
    std::string temporary() const { return root() + "/tmp"; }
    // The sandbox's own user-defaults domain, of the tests' form.
    const std::string& domain() const { return domain_; }
    // The record file, where the build keeps one (without the Mac's parts).
    std::string recordFilePath() const { return state() + "/tovaline.json"; }
    // The run lock: beside the record file, or where the record is the domain, named after the
    // domain in the user's own temporary directory (outside the root, whatever TMPDIR says).
    std::string lockPath() const;
    std::string brewPath() const { return root() + "/bin/brew"; }
    std::string brewLogPath() const { return root() + "/brew.log"; }
    std::string reportPath() const { return root() + "/report.json"; }

    // Puts `script` in place of whatever stands at bin/brew.
    void writeBrew(const std::string& script, unsigned mode = 0755);
    // Puts the brew that tells what reached it (support/brew_witness.h) in place of whatever
    // stands at bin/brew, each of its calls held until letGo() lets it end.
    void useHeldWitness();
    // Lets the held witness's call `call` ("outdated", "upgrade") end.
    void letGo(const std::string& call) const;
    // The report the fake brew prints for `brew outdated`.
    void report(const std::string& text);
    // Writes the record file's bytes, for the tests of the file itself.
    void plantRecordFile(const std::string& text, unsigned mode = 0600);
    // The record in the store of this build, planted and read in its own terms.
    SandboxRecord& record() { return *record_; }
    const SandboxRecord& record() const { return *record_; }
    // What the fake brew has logged so far; empty when it never ran.
    std::string brewLog() const;
    // Whether nothing was written for the user: no record, no lock, nothing in the home, the
    // state directory or TMPDIR.
    ::testing::AssertionResult untouched() const;

    // Runs the built binary in `environment`; no input means the null device.
    ProgramResult run(std::optional<std::string> input = std::nullopt,
                      std::vector<std::string> arguments = {}) const;

    std::map<std::string, std::string> environment;

private:
    TemporaryDirectory root_;
    std::string domain_;
    std::unique_ptr<SandboxRecord> record_;
};

// The user's own temporary directory, as Darwin's confstr(_CS_DARWIN_USER_TEMP_DIR) gives it
// whatever the environment says, without its last slash; empty without the Mac's parts.
std::string usersTemporaryDirectory();

}  // namespace testing_support
