#pragma once

// A world of its own for runs of the built tovaline: a temporary root holding bin/ (first on
// PATH, where a test puts its fake brew), HOME (CFFIXED_USER_HOME too, the home that Apple's
// preferences follow), XDG_STATE_HOME, TMPDIR (a private directory, where the run lock lives when
// the record is the user-defaults domain, so that tests running at once never share a lock), a
// fixed TZ, and the files FAKE_BREW_LOG and FAKE_BREW_REPORT through which a fake brew notes its
// calls and finds the report it prints.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/record_store_choice.h"
#include "support/run_program.h"
#include "support/sandbox_record.h"

// In a build that keeps the record in the user-defaults domain "tovaline" (TOVALINE_RECORD_STORE
// preferences, the default on Apple systems), there is no record file under XDG_STATE_HOME: a
// test that plants, removes or reads the record file, or moves it through the environment, does
// not apply there. The domain's store is tested against the CoreFoundation stand-in instead.
#if TOVALINE_RECORD_IS_A_FILE
#define TOVALINE_SKIP_UNLESS_THE_RECORD_IS_A_FILE() static_cast<void>(0)
#else
#define TOVALINE_SKIP_UNLESS_THE_RECORD_IS_A_FILE()                                          \
    GTEST_SKIP() << "this build keeps the record in the user-defaults domain "               \
                    "(TOVALINE_RECORD_STORE=preferences), not in the file this test plants " \
                    "or reads"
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
    std::string recordPath() const { return state() + "/tovaline.json"; }
    std::string brewPath() const { return root() + "/bin/brew"; }
    std::string brewLogPath() const { return root() + "/brew.log"; }
    std::string reportPath() const { return root() + "/report.json"; }

    // Puts `script` in place of whatever stands at bin/brew.
    void writeBrew(const std::string& script, unsigned mode = 0755);
    // The report the fake brew prints for `brew outdated`.
    void report(const std::string& text);
    void plantRecord(const std::string& text, unsigned mode = 0600);
    bool hasRecord() const;
    // The record in the store of this build, planted and read in its own terms.
    SandboxRecord& record() { return *record_; }
    const SandboxRecord& record() const { return *record_; }
    // What the fake brew has logged so far; empty when it never ran.
    std::string brewLog() const;

    // Runs the built binary in `environment`; no input means the null device.
    ProgramResult run(std::optional<std::string> input = std::nullopt,
                      std::vector<std::string> arguments = {}) const;

    std::map<std::string, std::string> environment;

private:
    TemporaryDirectory root_;
    std::unique_ptr<SandboxRecord> record_;
};

}  // namespace testing_support
