#pragma once

// A world of its own for runs of the built tovaline: a temporary root holding bin/ (first on
// PATH, where a test puts its fake brew), HOME (CFFIXED_USER_HOME too, the home that Apple's
// preferences follow), XDG_STATE_HOME, TMPDIR (a private directory, where the run lock lives when
// the record is the user-defaults domain, so that tests running at once never share a lock), a
// fixed TZ, and the files FAKE_BREW_LOG and FAKE_BREW_REPORT through which a fake brew notes its
// calls and finds the report it prints. The record itself is planted and read through record(),
// in the store of the build: the record file, or the user-defaults domain in the home.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/record_store_choice.h"
#include "support/run_program.h"
#include "support/sandbox_record.h"

// Tests of the record file itself (its bytes, its size, links to it, its mode and directory, the
// quick look at it that the start on a day already run takes) are in suites named for it
// (RecordFileEndToEnd, RecordFileFaults), whose SetUp begins with this: the preferences build has
// no record file. Every other test plants and reads the record through record(), in the terms of
// the build's store, and runs in both.
#if TOVALINE_RECORD_IS_A_FILE
#define TOVALINE_SKIP_IN_THE_PREFERENCES_BUILD() static_cast<void>(0)
#else
#define TOVALINE_SKIP_IN_THE_PREFERENCES_BUILD()                                                 \
    GTEST_SKIP() << "a test of the record file, which the preferences build "                    \
                    "(TOVALINE_RECORD_STORE=preferences) does not have: it keeps the record in " \
                    "the user-defaults domain"
#endif

namespace testing_support {

// The wall clock as milliseconds since the epoch, as the record's timestamps count it.
std::int64_t nowMilliseconds();

class TovalineSandbox {
public:
    TovalineSandbox();

    const std::string& root() const { return root_.path(); }
    std::string home() const { return root() + "/home"; }
    std::string state() const { return root() + "/state"; }
    std::string temporary() const { return root() + "/tmp"; }
    // The record file, where the build keeps one (platform::recordIsAFile).
    std::string recordFilePath() const { return state() + "/tovaline.json"; }
    // The run lock: beside the record file, or in TMPDIR where the record is the domain.
    std::string lockPath() const;
    std::string brewPath() const { return root() + "/bin/brew"; }
    std::string brewLogPath() const { return root() + "/brew.log"; }
    std::string reportPath() const { return root() + "/report.json"; }

    // Puts `script` in place of whatever stands at bin/brew.
    void writeBrew(const std::string& script, unsigned mode = 0755);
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
    std::unique_ptr<SandboxRecord> record_;
};

}  // namespace testing_support
