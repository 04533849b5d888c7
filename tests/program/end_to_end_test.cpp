// The built binary against a fake brew on PATH. Every case has its own HOME, CFFIXED_USER_HOME,
// XDG_STATE_HOME and TMPDIR, and plants and reads the record in the store of the build; the tests
// of the record file itself are the RecordFileEndToEnd suite.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "fault_process.h"
#include "platform/record_json.h"
#include "platform/timestamp.h"
#include "support/brew_witness.h"
#include "support/golden.h"
#include "support/pseudo_terminal.h"
#include "support/run_program.h"
#include "support/tmux_session.h"
#include "support/tools_on_path.h"
#include "support/tovaline_sandbox.h"

namespace {

using testing_support::contentsOf;
using testing_support::nowMilliseconds;
using testing_support::readFile;
using testing_support::RecordEntries;
using testing_support::RecordValue;
using testing_support::writeFile;

const std::string prompt = "\nInstall updates? [Y/N] ";
const std::string failed = "Error: failed to run brew\n";
constexpr std::int64_t hour = 3600000;
constexpr std::int64_t day = 24 * hour;

// Records each call, then plays `brew outdated` or `brew upgrade` as the FAKE_BREW_* variables say.
const char* const fakeBrew = R"(#!/bin/sh
printf '%s\n' "$*" >> "$FAKE_BREW_LOG"
case "$1" in
outdated)
    if [ -n "$FAKE_BREW_NOISE" ]; then printf 'Updating Homebrew...\nWarning: noise\n' >&2; fi
    if [ -n "$FAKE_BREW_SLEEP" ]; then sleep "$FAKE_BREW_SLEEP"; fi
    if [ -f "$FAKE_BREW_REPORT" ]; then cat "$FAKE_BREW_REPORT"; fi
    exit "${FAKE_BREW_STATUS:-0}" ;;
upgrade)
    echo "brew upgrade ran"
    if IFS= read -r line; then echo "brew read: $line"; fi
    if [ -n "$FAKE_BREW_INTERRUPT" ]; then kill -INT "$PPID"; kill -INT $$; echo "brew survived"; fi
    exit "${FAKE_BREW_STATUS:-0}" ;;
esac
exit 1
)";

std::string fixture(const std::string& name) {
    return std::string(TOVALINE_FIXTURES_DIR "/brew-outdated/") + name;
}

// A POSIX TZ value for a zone `hours` east of UTC, and that zone's local time of `utcMs`.
std::string zoneEastOf(int hours) {
    if (hours == 0) return "TVL0";
    return "TVL" + std::string(hours > 0 ? "-" : "+") + std::to_string(std::abs(hours));
}

// The offset, within what zones use, that puts the local hour near `localHour` now.
int offsetForLocalHour(int localHour) {
    const int utcHour = static_cast<int>(nowMilliseconds() / hour % 24);
    int offset = (localHour - utcHour + 48) % 24;
    if (offset > 14) offset -= 24;
    return offset;
}

class EndToEnd : public ::testing::Test, protected testing_support::TovalineSandbox {
protected:
    void SetUp() override { writeBrew(fakeBrew); }

    void reportFixture(const std::string& name) { report(readFile(fixture(name))); }

    // A brew whose report waits (half a minute at most) for the file whose path it returns.
    std::string gateBrew() {
        const std::string go = root() + "/go";
        environment["FAKE_BREW_GO"] = go;
        writeBrew(R"(#!/bin/sh
printf '%s\n' "$*" >> "$FAKE_BREW_LOG"
i=0; while [ ! -e "$FAKE_BREW_GO" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done
cat "$FAKE_BREW_REPORT"
)");
        return go;
    }

    // Calls `check` in zones where it is now morning, noon and evening, far from either midnight,
    // with the zone's offset from UTC in hours, the instant now and the start of today there.
    void atThreeTimesOfDay(const std::function<void(int, std::int64_t, std::int64_t)>& check) {
        for (const int localHour : {6, 12, 18}) {
            SCOPED_TRACE(std::to_string(localHour) + ":00");
            const int offset = offsetForLocalHour(localHour);
            environment["TZ"] = zoneEastOf(offset);
            const std::int64_t now = nowMilliseconds();
            check(offset, now, (now + offset * hour) / day * day - offset * hour);
        }
    }

    struct OnTerminal {
        std::string shown;
        std::optional<fault_process::Ended> ended;
    };
    // Runs the binary with its standard streams on a terminal `columns` wide that TERM names,
    // standard input on the null device or, when an answer is given, on the terminal too, where
    // the answer is typed once the question is shown and what was typed before it is gone.
    OnTerminal runOnTerminal(int columns, std::optional<std::string> answer = std::nullopt,
                             std::optional<std::string> term = "xterm") {
        testing_support::PseudoTerminal terminal(columns, 24);
        fault_process::Launch launch;
        launch.argv = {TOVALINE_BINARY};
        launch.environment = environment;
        launch.environment.erase("TERM");
        if (term) launch.environment["TERM"] = *term;
        launch.in = answer ? fault_process::Stream::descriptor(terminal.terminal())
                           : fault_process::Stream::file("/dev/null");
        launch.out = fault_process::Stream::descriptor(terminal.terminal());
        launch.err = fault_process::Stream::descriptor(terminal.terminal());
        if (answer) terminal.typeAhead("typed ahead\n");
        const pid_t pid = fault_process::start(launch);
        OnTerminal result;
        if (answer) {
            result.shown = terminal.readUntil("Install updates? [Y/N] ", 30);
            EXPECT_TRUE(terminal.waitUntilInputIsTaken(30));
            terminal.type(*answer);
        }
        result.shown += terminal.readUntilEnded(
            [&] { return (result.ended = fault_process::ifEnded(pid)).has_value(); }, 30);
        if (!result.ended) result.ended = fault_process::waitAtMost(pid, 10);
        terminal.closeTerminal();
        return result;
    }

    std::vector<std::string> brewCalls() const {
        std::vector<std::string> calls;
        const std::string log = brewLog();
        std::size_t start = 0;
        for (std::size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
            calls.push_back(log.substr(start, end - start));
        }
        return calls;
    }
};

// The record file itself: its bytes, its forms, links, modes and directory.
class RecordFileEndToEnd : public EndToEnd {
protected:
    void SetUp() override {
        TOVALINE_SKIP_IN_THE_PREFERENCES_BUILD();
        EndToEnd::SetUp();
    }
};

TEST_F(RecordFileEndToEnd, TheNewRecordIsOnTheDiskBeforeItIsRenamedIntoPlace) {
    // Renamed first and flushed later, a power loss in between could leave an empty record
    // under the name: the system calls, as strace sees them, show the temporary file flushed and
    // then renamed over the record.
    TOVALINE_REQUIRE_TOOL(strace, "strace", "strace");
    reportFixture("none-outdated.json");
    const std::string log = root() + "/strace.log";
    testing_support::ProgramRun traced;
    traced.program = strace;
    traced.arguments = {
        "-f", "-y", "-qq",           "-e",     "trace=fsync,fdatasync,rename,renameat,renameat2",
        "-o", log,  TOVALINE_BINARY, "--force"};
    traced.environment = environment;
    // LeakSanitizer cannot work under ptrace; the sanitizers' build would otherwise end in it.
    std::string& sanitizer = (*traced.environment)["ASAN_OPTIONS"];
    sanitizer += sanitizer.empty() ? "detect_leaks=0" : ":detect_leaks=0";
    const auto result = testing_support::runProgram(traced);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "No updates available\n");
    std::vector<std::string> calls;
    std::istringstream lines(contentsOf(log));
    for (std::string line; std::getline(lines, line);) calls.push_back(line);
    const std::string temporaryMark = "/tovaline.json.partial-";
    const auto renamed = std::find_if(calls.begin(), calls.end(), [&](const std::string& call) {
        return call.find("rename") != std::string::npos &&
               call.find(temporaryMark) != std::string::npos;
    });
    ASSERT_NE(renamed, calls.end()) << contentsOf(log);
    const std::size_t at = renamed->find(temporaryMark);
    const std::string temporary = renamed->substr(at, temporaryMark.size() + 6);
    const auto flushed = std::find_if(calls.begin(), renamed, [&](const std::string& call) {
        return call.find("fsync(") != std::string::npos &&
               call.find(temporary + ">") != std::string::npos && call.ends_with("= 0");
    });
    EXPECT_NE(flushed, renamed) << contentsOf(log);
}

TEST_F(EndToEnd, AnswersToThePrompt) {
    struct Case {
        std::optional<std::string> input;
        std::string afterPrompt;
    };
    const std::string upgraded = "brew upgrade ran\n";
    const Case cases[] = {
        {"y\n", upgraded},
        {"Y\n", upgraded},
        {"y", upgraded},      // a last line without a line end
        {"y\r\n", upgraded},  // a CR before the line feed is part of the line end
        {"y\nmore\n", upgraded + "brew read: more\n"},  // the rest of the input is brew's
        {"yes\n", ""},
        {" y\n", ""},
        {"y \n", ""},
        {"n\n", ""},
        {"\n", ""},
        {"", ""},  // end of input at the prompt
        {std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.value_or("<null device>"));
        record().remove();
        reportFixture("two-formulae-no-casks.json");
        const std::int64_t from = nowMilliseconds();
        const auto result = run(c.input);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "2 formula updates\n" + prompt + c.afterPrompt);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(record().holdsDateWithin(from, nowMilliseconds()));
    }
}

TEST_F(EndToEnd, AnAnswerFromAFileLeavesTheRestOfTheFileToBrew) {
    // A file is read in blocks, and set back to the end of the answer line.
    reportFixture("two-formulae-no-casks.json");
    writeFile(root() + "/answer", "y\nmore\n");
    fault_process::Launch launch;
    launch.argv = {TOVALINE_BINARY};
    launch.environment = environment;
    launch.in = fault_process::Stream::file(root() + "/answer");
    launch.out = fault_process::Stream::file(root() + "/out");
    EXPECT_EQ(fault_process::wait(fault_process::start(launch)).status, 0);
    EXPECT_EQ(readFile(root() + "/out"),
              "2 formula updates\n" + prompt + "brew upgrade ran\nbrew read: more\n");
}

TEST_F(EndToEnd, SummariesOfRealReports) {
    struct Case {
        const char* file;
        std::string out;
    };
    const Case cases[] = {
        {"none-outdated.json", "No updates available\n"},
        {"legacy-4.3-none-outdated.json", "No updates available\n"},
        {"one-formula-two-casks.json", "1 formula update\n2 cask updates\n" + prompt},
        {"legacy-4.3-empty-casks.json", "1 formula update\n" + prompt},
        {"big-300-formulae-40-casks.json", "300 formula updates\n40 cask updates\n" + prompt},
        {"greedy-env.json", "1 formula update\n3 cask updates\n" + prompt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        record().remove();
        reportFixture(c.file);
        const auto result = run("n\n");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.out);
    }
    EXPECT_EQ(brewCalls(), std::vector<std::string>(std::size(cases), "outdated --json=v2"));
}

TEST_F(EndToEnd, NoiseOnStandardErrorAndAFailureStatusDoNotMatter) {
    reportFixture("one-formula-two-casks.json");
    environment["FAKE_BREW_NOISE"] = "1";
    environment["FAKE_BREW_STATUS"] = "1";
    const auto result = run("y\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "1 formula update\n2 cask updates\n" + prompt + "brew upgrade ran\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(EndToEnd, UnusableReports) {
    struct Case {
        const char* name;
        std::optional<std::string> report;  // nothing: brew writes nothing
    };
    const Case cases[] = {
        {"no output", std::nullopt},
        {"empty", ""},
        {"not JSON", "Error: Homebrew is locked\n"},
        {"trailing content", "{\"formulae\":[],\"casks\":[]}\n{}\n"},
        {"casks missing", "{\"formulae\":[]}"},
        {"casks null", "{\"formulae\":[],\"casks\":null}"},
        {"top level an array", "[]"},
        {"invalid UTF-8", "{\"formulae\":[\"\xc0\xaf\"],\"casks\":[]}"},
        {"nested too deep", "{\"casks\":[],\"formulae\":[" + std::string(200000, '[') + "]}"},
    };
    record().plantDate(*platform::parseTimestamp("2001-01-01T00:00:00Z"));
    const auto planted = record().stored();
    ASSERT_TRUE(planted) << record().where();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(reportPath());
        if (c.report) report(*c.report);
        const auto result = run("y\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, failed);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(record().stored(), planted);
    }
    // Nothing was recorded, so every invocation asked again, and none upgraded.
    EXPECT_EQ(brewCalls(), std::vector<std::string>(std::size(cases), "outdated --json=v2"));
}

TEST_F(EndToEnd, BrewMissing) {
    std::filesystem::remove(brewPath());
    for (int i = 0; i < 2; ++i) {
        const auto result = run("y\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, failed);
        EXPECT_EQ(result.err, "");
    }
    EXPECT_EQ(record().stored(), std::nullopt) << record().where();
}

TEST_F(EndToEnd, AReportFarLargerThanAPipeBuffer) {
    std::string text = "{\"formulae\":[";
    const std::string entry =
        R"({"name":"pkg","installed_versions":["1.0.0"],"current_version":"1.0.1",)"
        R"("pinned":false,"pinned_version":null})";
    for (int i = 0; i < 200000; ++i) text += (i ? "," : "") + entry;
    text += "],\"casks\":[{\"name\":\"c\"}]}\n";
    report(text);
    const auto result = run("n\n");
    EXPECT_EQ(result.out, "200000 formula updates\n1 cask update\n" + prompt);
}

TEST_F(EndToEnd, TheSecondRunOfTheDayDoesNothing) {
    reportFixture("two-formulae-no-casks.json");
    const std::int64_t from = nowMilliseconds();
    EXPECT_EQ(run("n\n").out, "2 formula updates\n" + prompt);
    EXPECT_TRUE(record().holdsDateWithin(from, nowMilliseconds()));
    const auto first = record().stored();
    const auto second = run("y\n");
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err, "");
    EXPECT_EQ(brewCalls(), std::vector<std::string>{"outdated --json=v2"});
    EXPECT_EQ(record().stored(), first);
}

TEST_F(EndToEnd, ForceRunsAgainAndReplacesTheDate) {
    reportFixture("none-outdated.json");
    const std::int64_t before = nowMilliseconds();
    EXPECT_EQ(run().out, "No updates available\n");
    // Today's date, a second older, beside a key of the user's.
    const RecordEntries planted = {{"theme", RecordValue::string("dark")},
                                   {"lastRunDate", RecordValue::date(before - 1000)}};
    record().plant(planted);
    EXPECT_EQ(run().out, "");
    const std::int64_t beforeForce = nowMilliseconds();
    const auto forced = run(std::nullopt, {"--force"});
    EXPECT_EQ(forced.status, 0);
    EXPECT_EQ(forced.out, "No updates available\n");
    EXPECT_EQ(brewCalls().size(), 2u);
    EXPECT_TRUE(record().isRewrittenFrom(planted, beforeForce, nowMilliseconds()));
}

// The date is replaced where it stands, after the user's member.
TEST_F(RecordFileEndToEnd, AForcedRunReplacesTheDateInPlace) {
    reportFixture("none-outdated.json");
    const std::int64_t before = nowMilliseconds();
    plantRecordFile(R"({"theme":"dark","lastRunDate":")" +
                    platform::formatTimestamp(before - 1000) + "\"}");
    EXPECT_EQ(run().out, "");
    EXPECT_EQ(run(std::nullopt, {"--force"}).out, "No updates available\n");
    const std::string record = readFile(recordFilePath());
    ASSERT_TRUE(record.starts_with(R"({"theme":"dark","lastRunDate":")")) << record;
    const auto stored = platform::parseTimestamp(record.substr(31, 24));
    ASSERT_TRUE(stored) << record;
    EXPECT_GE(*stored, before);
    EXPECT_LE(*stored, nowMilliseconds());
}

// Today is the local day of the check: a date from its first millisecond to its last ends the
// start, having written nothing, at any hour; a date of another day, or none, has the check run
// and a new date written beside the user's keys; --force runs it whatever the date.
TEST_F(EndToEnd, OnlyADateWithinTodayEndsTheStart) {
    reportFixture("none-outdated.json");
    atThreeTimesOfDay([&](int, std::int64_t now, std::int64_t today) {
        struct Case {
            const char* name;
            std::optional<RecordEntries> record;  // nothing: none
            bool runs;
            std::vector<std::string> arguments = {};
        };
        const auto dated = [](std::int64_t instant) {
            return RecordEntries{{"lastRunDate", RecordValue::date(instant)}};
        };
        const Case cases[] = {
            {"an hour ago", dated(now - hour), false},
            {"today at 00:00", dated(today), false},
            {"later today, as when the clock was set back", dated(today + day - 1), false},
            {"yesterday at 23:59", dated(today - 60000), true},
            {"tomorrow at 00:00, as when the clock was set back", dated(today + day), true},
            {"an hour ago, beside a key of the user's",
             RecordEntries{{"theme", RecordValue::string("dark")},
                           {"lastRunDate", RecordValue::date(now - hour)}},
             false},
            {"yesterday, beside a key of the user's",
             RecordEntries{{"theme", RecordValue::string("dark")},
                           {"lastRunDate", RecordValue::date(today - day)}},
             true},
            {"none", std::nullopt, true},
            {"an hour ago, forced", dated(now - hour), true, {"--force"}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::filesystem::remove_all(brewLogPath());
            if (c.record) {
                record().plant(*c.record);
            } else {
                record().remove();
            }
            const auto before = record().stored();
            const std::int64_t from = nowMilliseconds();
            const auto result = run(std::nullopt, c.arguments);
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.out, c.runs ? "No updates available\n" : "");
            EXPECT_EQ(brewCalls().size(), c.runs ? 1u : 0u);
            if (c.runs) {
                EXPECT_TRUE(record().isRewrittenFrom(c.record.value_or(RecordEntries{}), from,
                                                     nowMilliseconds()));
                // The new date is today's.
                EXPECT_EQ(run().out, "");
            } else {
                EXPECT_EQ(record().stored(), before);
            }
        }
    });
}

TEST_F(EndToEnd, TodayIsJudgedInTheTimeZoneOfTheCheck) {
    // A run twelve hours ago was today where it is now evening, and yesterday where it is now
    // morning.
    reportFixture("none-outdated.json");
    record().plantDate(nowMilliseconds() - 12 * hour);
    environment["TZ"] = zoneEastOf(offsetForLocalHour(19));
    EXPECT_EQ(run().out, "");
    environment["TZ"] = zoneEastOf(offsetForLocalHour(5));
    EXPECT_EQ(run().out, "No updates available\n");
}

// The record file as text: dates with a zone offset, JSON that is no date, no JSON at all.
TEST_F(RecordFileEndToEnd, PlantedRecords) {
    // In a zone where it is now about noon, so that the cases keep to their days.
    const int offset = offsetForLocalHour(12);
    environment["TZ"] = zoneEastOf(offset);
    const std::string today =
        platform::formatTimestamp(nowMilliseconds() + offset * hour).substr(0, 10);
    const std::string yesterday =
        platform::formatTimestamp(nowMilliseconds() + offset * hour - day).substr(0, 10);
    const std::string tomorrow =
        platform::formatTimestamp(nowMilliseconds() + offset * hour + day).substr(0, 10);
    char zone[8];
    std::snprintf(zone, sizeof zone, "%c%02d:00", offset < 0 ? '-' : '+', std::abs(offset));
    struct Case {
        std::string record;
        bool runs;
    };
    const Case cases[] = {
        {R"({"lastRunDate":")" + yesterday + "T23:59:00" + zone + "\"}", true},
        {R"({"lastRunDate":")" + today + "T00:00:00" + zone + "\"}", false},
        {R"({"lastRunDate":")" + today + "T23:59:59.999" + zone + "\"}", false},  // later today
        {R"({"lastRunDate":")" + tomorrow + "T00:00:00" + zone + "\"}", true},    // a later day
        {R"({"lastRunDate":"today"})", true},
        {R"({"lastRunDate":1797900680})", true},
        {R"({"lastRunDate":null})", true},
        {R"({"lastRunDate":{}})", true},
        {"corrupt {", true},
        {"", true},
    };
    reportFixture("none-outdated.json");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        plantRecordFile(c.record);
        const auto result = run();
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.runs ? "No updates available\n" : "");
        if (c.runs) {
            // Replaced by a date, which now counts as today.
            EXPECT_EQ(run().out, "");
        } else {
            EXPECT_EQ(readFile(recordFilePath()), c.record);
        }
    }
}

// A start on a day already run is decided either before the command line is built, when the
// record is in the form written whole, or by the run: both end alike, with nothing written and
// the record untouched, and every other record has the check run. The dates of every day in the
// form written whole, which the sandbox's record plants, are OnlyADateWithinTodayEndsTheStart's;
// here are the file's other forms.
TEST_F(RecordFileEndToEnd, EveryFormOfTodaysRecordEndsTheStartAlike) {
    reportFixture("none-outdated.json");
    atThreeTimesOfDay([&](int, std::int64_t now, std::int64_t) {
        const std::string date = platform::formatTimestamp(now - hour);
        struct Case {
            const char* name;
            std::string record;  // "fifo": a FIFO in its place
            bool runs;
        };
        const Case cases[] = {
            {"written an hour ago", R"({"lastRunDate":")" + date + "\"}\n", false},
            {"an hour ago after a member of the user's",
             R"({"theme":"dark","lastRunDate":")" + date + "\"}\n", false},
            {"an hour ago, pretty-printed", "{\n  \"lastRunDate\": \"" + date + "\"\n}\n", false},
            {"an hour ago, without the line feed", R"({"lastRunDate":")" + date + "\"}", false},
            {"truncated", (R"({"lastRunDate":")" + date + "\"}\n").substr(0, 30), true},
            {"a FIFO", "fifo", true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::filesystem::remove_all(recordFilePath());
            std::filesystem::remove_all(brewLogPath());
            if (c.record == "fifo") {
                std::filesystem::create_directories(state());
                ASSERT_EQ(mkfifo(recordFilePath().c_str(), 0600), 0);
            } else {
                plantRecordFile(c.record);
            }
            const auto result = run();
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.out, c.runs ? "No updates available\n" : "");
            EXPECT_EQ(brewCalls().size(), c.runs ? 1u : 0u);
            if (!c.runs) {
                EXPECT_EQ(readFile(recordFilePath()), c.record);
            }
        }
    });
}

// Private to the user, in a directory of the user's, and in the form written whole.
TEST_F(RecordFileEndToEnd, ItsModeItsDirectoryAndItsForm) {
    reportFixture("none-outdated.json");
    run();
    struct stat file {
    }, directory{};
    ASSERT_EQ(stat(recordFilePath().c_str(), &file), 0);
    ASSERT_EQ(stat(state().c_str(), &directory), 0);
    EXPECT_EQ(file.st_mode & 07777, 0600u);
    EXPECT_EQ(directory.st_mode & 07777, 0700u);
    const std::string record = readFile(recordFilePath());
    ASSERT_EQ(record.size(), 43u) << record;
    EXPECT_TRUE(record.starts_with(R"({"lastRunDate":")"));
    EXPECT_TRUE(platform::parseTimestamp(record.substr(16, 24))) << record;
    EXPECT_TRUE(record.ends_with("Z\"}\n")) << record;
}

TEST_F(RecordFileEndToEnd, WhereTheRecordIsKept) {
    reportFixture("none-outdated.json");
    struct Case {
        std::optional<std::string> xdg;
        std::string where;  // relative to the case's root
    };
    const Case cases[] = {
        {std::nullopt, "/home/.local/state/tovaline.json"},
        {"", "/home/.local/state/tovaline.json"},
        {"relative", "/home/.local/state/tovaline.json"},
        {root() + "/xdg", "/xdg/tovaline.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        std::filesystem::remove_all(home() + "/.local");
        if (c.xdg) {
            environment["XDG_STATE_HOME"] = *c.xdg;
        } else {
            environment.erase("XDG_STATE_HOME");
        }
        EXPECT_EQ(run().out, "No updates available\n");
        EXPECT_TRUE(std::filesystem::exists(root() + c.where));
        EXPECT_EQ(run().out, "");
    }
}

TEST_F(RecordFileEndToEnd, ARecordKeptElsewhereThroughALinkStaysThere) {
    reportFixture("none-outdated.json");
    const std::string real = root() + "/dotfiles/tovaline.json";
    writeFile(real, R"({"lastRunDate":"2001-01-01T00:00:00Z"})");
    std::filesystem::create_directories(state());
    std::filesystem::create_symlink(real, recordFilePath());
    EXPECT_EQ(run("n\n").out, "No updates available\n");
    EXPECT_EQ(std::filesystem::read_symlink(recordFilePath()), real);
    const auto stored = platform::parseLastRun(readFile(real));
    ASSERT_TRUE(stored) << readFile(real);
    EXPECT_GT(*stored, nowMilliseconds() - 60000);
    EXPECT_EQ(run("n\n").out, "");

    // A link that leads nowhere is no record: a file of its own takes its place, and nothing is
    // made where it pointed.
    std::filesystem::remove(recordFilePath());
    std::filesystem::create_symlink(root() + "/nowhere/tovaline.json", recordFilePath());
    EXPECT_EQ(run("n\n").out, "No updates available\n");
    EXPECT_TRUE(
        std::filesystem::is_regular_file(std::filesystem::symlink_status(recordFilePath())));
    EXPECT_FALSE(std::filesystem::exists(root() + "/nowhere"));
    EXPECT_EQ(run("n\n").out, "");
}

TEST_F(RecordFileEndToEnd, WithNowhereToKeepTheRecordEveryRunAsks) {
    reportFixture("none-outdated.json");
    environment.erase("HOME");
    environment.erase("XDG_STATE_HOME");
    EXPECT_EQ(run().out, "No updates available\n");
    EXPECT_EQ(run().out, "No updates available\n");
    // The record cannot be made because a file stands where its directory would be.
    environment["XDG_STATE_HOME"] = root() + "/blocked/state";
    writeFile(root() + "/blocked", "");
    EXPECT_EQ(run().out, "No updates available\n");
    EXPECT_EQ(run().out, "No updates available\n");
}

TEST_F(EndToEnd, ConcurrentStartsPromptOnce) {
    reportFixture("two-formulae-no-casks.json");
    environment["FAKE_BREW_SLEEP"] = "0.5";
    testing_support::ProgramRun starts;
    starts.program = "/bin/sh";
    starts.arguments = {"-c", "for i in 1 2 3 4 5 6; do \"$0\" </dev/null & done; wait",
                        TOVALINE_BINARY};
    starts.environment = environment;
    const auto result = testing_support::runProgram(starts);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "2 formula updates\n" + prompt);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(brewCalls(), std::vector<std::string>{"outdated --json=v2"});
}

TEST_F(EndToEnd, ConcurrentStartsPromptOnceWhateverStandsUnderTheLocksName) {
    // What a run under `sudo -E` leaves (someone else's file: root's, there), and whatever else
    // could stand under the name: the lock moves to the next name (past the last one, to the
    // directory itself), and twenty terminals opened at once still ask brew once.
    reportFixture("two-formulae-no-casks.json");
    environment["FAKE_BREW_SLEEP"] = "1";
    const auto someoneElses = [](const std::string& path) {
        writeFile(path, "");
        const passwd* nobody = getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    };
    const auto directory = [](const std::string& path) {
        std::filesystem::create_directories(path + "/inside");
    };
    const auto socketAt = [](const std::string& path) {
        ASSERT_TRUE(testing_support::makeSocket(path));
    };
    const auto danglingLink = [&](const std::string& path) {
        std::filesystem::create_symlink(root() + "/nowhere", path);
    };
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        bool everyName;  // under all four names
    };
    std::vector<Case> cases = {
        {"a directory", directory, false},
        {"a socket", socketAt, false},
        {"a dangling link", danglingLink, false},
        {"a directory under every name", directory, true},
    };
    if (geteuid() == 0) cases.insert(cases.begin(), {"someone else's file", someoneElses, false});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record().remove();
        std::filesystem::remove(brewLogPath());
        for (const char* suffix : {"", ".1", ".2", ".3"}) {
            std::filesystem::remove_all(lockPath() + suffix);
        }
        // Private to the user, as tovaline makes it: the directory is the lock of last resort.
        const auto lockDirectory = std::filesystem::path(lockPath()).parent_path();
        std::filesystem::create_directories(lockDirectory);
        std::filesystem::permissions(lockDirectory, std::filesystem::perms::owner_all);
        for (const char* suffix : {"", ".1", ".2", ".3"}) {
            c.make(lockPath() + suffix);
            if (!c.everyName) break;
        }
        testing_support::ProgramRun starts;
        starts.program = "/bin/sh";
        starts.arguments = {
            "-c", "i=0; while [ $i -lt 20 ]; do \"$0\" </dev/null & i=$((i+1)); done; wait",
            TOVALINE_BINARY};
        starts.environment = environment;
        const auto result = testing_support::runProgram(starts);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, "2 formula updates\n" + prompt);
        EXPECT_EQ(brewCalls(), std::vector<std::string>{"outdated --json=v2"});
        EXPECT_FALSE(std::filesystem::exists(root() + "/nowhere"));
    }
}

TEST_F(EndToEnd, ForceRunsAlsoWhileAnotherRunHoldsTheLock) {
    reportFixture("none-outdated.json");
    environment["FAKE_BREW_SLEEP"] = "0.5";
    testing_support::ProgramRun starts;
    starts.program = "/bin/sh";
    starts.arguments = {"-c", "\"$0\" & sleep 0.2; \"$0\" --force; wait", TOVALINE_BINARY};
    starts.environment = environment;
    const auto result = testing_support::runProgram(starts);
    EXPECT_EQ(result.out, "No updates available\nNo updates available\n");
    EXPECT_EQ(brewCalls().size(), 2u);
}

// The waiting line as a terminal of the same size throughout receives it: a wrap pending at the
// last column ended, room made below, the cursor saved, the line and the cursor restored; then
// from the saved cursor, spaces over it, and back.
std::string shownAndErased(const std::string& line) {
    // In octal, \033 is escape.
    return " \b\033D\033M\0337" + line + "\0338\0338" + std::string(line.size(), ' ') + "\0338";
}

TEST_F(EndToEnd, OnATerminalASlowBrewIsExplainedMeanwhileAndLeavesNoTrace) {
    // What the terminal receives of the summary and the prompt, a line feed as "\r\n".
    const std::string summary = "2 formula updates\r\n\r\nInstall updates? [Y/N] ";
    const std::string screen = "2 formula updates\n\nInstall updates? [Y/N]\n";
    struct Case {
        const char* name;
        int columns;
        const char* brewSleeps;  // nothing: brew answers at once
        std::string shown;
        std::optional<std::string> term = "xterm";  // nothing: unset
    };
    const Case cases[] = {
        {"brew at once", 80, nullptr, summary},
        // Within the delay, as when Homebrew has nothing to fetch: not a byte of the line.
        {"brew in time", 80, "0.3", summary},
        // Written where the cursor is, the cursor then back at its start; overwritten with spaces
        // from there.
        {"slow brew", 80, "1.5", shownAndErased("Checking for Homebrew updates...") + summary},
        {"slow brew, narrow terminal", 20, "1.5", shownAndErased("Checking for...") + summary},
        {"slow brew, too narrow a terminal", 11, "1.5", summary},
        // A terminal that would show the controls as text (an editor's shell buffer).
        {"slow brew, TERM=dumb", 80, "1.5", summary, "dumb"},
        {"slow brew, TERM unset", 80, "1.5", summary, std::nullopt},
    };
    reportFixture("two-formulae-no-casks.json");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record().remove();
        if (c.brewSleeps) {
            environment["FAKE_BREW_SLEEP"] = c.brewSleeps;
        } else {
            environment.erase("FAKE_BREW_SLEEP");
        }
        const auto result = runOnTerminal(c.columns, std::nullopt, c.term);
        ASSERT_TRUE(result.ended);
        EXPECT_EQ(result.ended->status, 0);
        EXPECT_EQ(result.shown, c.shown);
        EXPECT_EQ(testing_support::screenOf(result.shown), screen);
    }
    // The day is checked now: a slow brew would not even be asked.
    const auto again = runOnTerminal(80);
    EXPECT_EQ(again.shown, "");
    EXPECT_EQ(brewCalls(), std::vector<std::string>(std::size(cases), "outdated --json=v2"));
}

TEST_F(EndToEnd, TheWaitingLineLeavesNoTraceWhenTheTerminalIsResizedUnderIt) {
    TOVALINE_REQUIRE_TOOL(tmux, "tmux", "tmux");
    // Terminal windows are often resized in their first second (tiling window managers, split
    // panes), while the line is shown: whatever the width then, the screen is that of a brew
    // that answered at once at that width.
    reportFixture("two-formulae-no-casks.json");
    const std::string go = gateBrew();
    const std::string before = "Last login: today\n";  // what the terminal showed before
    struct Case {
        int shownAt;
        int erasedAt;
        std::string screen;
    };
    const Case cases[] = {
        {80, 20, before + "2 formula updates\n\nInstall updates? [Y/\nN]\n"},
        {80, 16, "Last login: toda\ny\n2 formula update\ns\n\nInstall updates?\n [Y/N]\n"},
        {80, 40, before + "2 formula updates\n\nInstall updates? [Y/N]\n"},
        {20, 80, before + "2 formula updates\n\nInstall updates? [Y/N]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.shownAt) + " columns, then " + std::to_string(c.erasedAt));
        std::filesystem::remove(go);
        // A server of its own for each case, so that none meets the end of the one before.
        const testing_support::TmuxSession session(
            tmux, root() + "/tmux-" + std::to_string(c.erasedAt), environment);
        const auto started = session.command(
            {"new-session", "-d", "-s", "t", "-x", std::to_string(c.shownAt), "-y", "24", "/bin/sh",
             "-c", "printf 'Last login: today\\n'; \"$0\" --force", TOVALINE_BINARY});
        ASSERT_EQ(started.status, 0) << started.err;
        ASSERT_TRUE(session.waitFor([](const std::string& screen) {
            return screen.find("Checking") != std::string::npos;
        })) << session.screen();
        const auto resized = session.command(
            {"resize-window", "-t", "t", "-x", std::to_string(c.erasedAt), "-y", "24"});
        ASSERT_EQ(resized.status, 0) << resized.err;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (session.columns() != c.erasedAt && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_EQ(session.columns(), c.erasedAt);
        writeFile(go, "");
        ASSERT_TRUE(session.waitFor(
            [](const std::string& screen) {
                return screen.find("Install updates? [Y/N]") != std::string::npos;
            },
            true))
            << session.screen();
        EXPECT_EQ(session.screen(), c.screen);
    }
}

TEST_F(EndToEnd, TheWaitingLineLeavesWhatStoodBeforeItOnItsRowWhole) {
    TOVALINE_REQUIRE_TOOL(tmux, "tmux", "tmux");
    // A start-up file that printed text without a line feed before tovaline: whether the line
    // then fits on the row, wraps onto the next, or wraps on the screen's last row, the screen
    // ends as that of a brew that answered at once (which `go` in place beforehand makes it).
    reportFixture("two-formulae-no-casks.json");
    const std::string go = gateBrew();
    struct Case {
        const char* name;
        int rowsBefore;  // lines printed first; 30 fill the screen, so the line starts on its last
        std::string text;
    };
    const std::string sixty(60, '-');
    const Case cases[] = {
        {"fitting", 1, "Welcome back, user. "},
        {"wrapping", 1, sixty},
        {"wrapping on the last row", 30, sixty},
        {"the row full, its wrap pending", 1, std::string(80, '-')},
        {"the row full, on the last row", 30, std::string(80, '-')},
    };
    int sessions = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = "i=0; while [ $i -lt " + std::to_string(c.rowsBefore) +
                                   " ]; do echo \"row $i\"; i=$((i+1)); done; printf '%s' '" +
                                   c.text + "'; \"$0\" --force; sleep 60";
        std::string screens[2];
        std::string joined;  // wrapped rows as one line
        for (const bool slow : {false, true}) {
            std::filesystem::remove(go);
            if (!slow) writeFile(go, "");
            const auto session = testing_support::tmuxRunning(
                tmux, root() + "/tmux-" + std::to_string(++sessions), environment, 80, script);
            if (slow) {
                ASSERT_TRUE(session->waitFor([](const std::string& screen) {
                    return screen.find("Checking") != std::string::npos;
                })) << session->screen();
                writeFile(go, "");
            }
            ASSERT_TRUE(session->waitFor([](const std::string& screen) {
                return screen.find("Install updates? [Y/N]") != std::string::npos;
            })) << session->screen();
            screens[slow] = session->screen();
            joined = session->screen(true);
        }
        EXPECT_EQ(screens[1], screens[0]);
        EXPECT_NE(joined.find(c.text + "2 formula updates"), std::string::npos) << joined;
    }
}

TEST_F(EndToEnd, ASignalDuringTheQueryTakesTheWaitingLineOffBeforeTovalineEnds) {
    TOVALINE_REQUIRE_TOOL(tmux, "tmux", "tmux");
    // Ctrl-C on the terminal (which echoes "^C" where the cursor is) or a SIGTERM sent to
    // tovaline while the line is shown: brew ends, and so does tovaline, by the signal, leaving
    // the row as the text before the line left it, the cursor after it (where the shell says
    // "Terminated"). The shell traps the interrupt, so that the pane stays.
    reportFixture("two-formulae-no-casks.json");
    writeBrew(R"(#!/bin/sh
printf '%s\n' "$PPID" > "$FAKE_BREW_LOG.tovaline"
printf '%s\n' "$*" >> "$FAKE_BREW_LOG"
i=0; while [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done
cat "$FAKE_BREW_REPORT"
)");
    int sessions = 0;
    for (const auto& [signal, expected] :
         {std::pair{"Ctrl-C", "Welcome.\n"}, std::pair{"TERM", "Welcome. Terminated\n"}}) {
        SCOPED_TRACE(signal);
        const auto session = testing_support::tmuxRunning(
            tmux, root() + "/tmux-signal-" + std::to_string(++sessions), environment, 80,
            "trap 'echo trapped > \"$FAKE_BREW_LOG.shell\"' INT; printf 'Welcome. '; "
            "\"$0\" --force; echo \"status $?\" >> \"$FAKE_BREW_LOG.shell\"; sleep 60");
        ASSERT_TRUE(session->waitFor([](const std::string& screen) {
            return screen.find("Checking") != std::string::npos;
        })) << session->screen();
        if (std::string(signal) == "Ctrl-C") {
            ASSERT_EQ(session->command({"send-keys", "-t", "t", "C-c"}).status, 0);
        } else {
            const pid_t tovaline = std::stoi(contentsOf(brewLogPath() + ".tovaline"));
            ASSERT_EQ(kill(tovaline, SIGTERM), 0);
        }
        ASSERT_TRUE(session->waitFor([&](const std::string&) {
            return contentsOf(brewLogPath() + ".shell").find("status") != std::string::npos;
        })) << session->screen();
        EXPECT_EQ(session->screen(), expected);
        const int status = std::string(signal) == "Ctrl-C" ? 128 + SIGINT : 128 + SIGTERM;
        EXPECT_NE(contentsOf(brewLogPath() + ".shell").find("status " + std::to_string(status)),
                  std::string::npos)
            << contentsOf(brewLogPath() + ".shell");
        EXPECT_EQ(record().stored(), std::nullopt) << record().where();
    }
}

TEST_F(EndToEnd, ATerminationDuringTheQueryEndsTovalineWithBrewNotWithBrewsHelpers) {
    // A brew that leaves a helper holding its standard output (a background job of a shell
    // script, the script waiting for it or not): once the signal passed on has ended brew,
    // tovaline ends by it, without waiting the minute for the helper to let go of the pipe.
    reportFixture("two-formulae-no-casks.json");
    for (const char* waits : {"sleep 10", "wait"}) {
        for (const auto& [signal, name] : {std::pair{SIGTERM, "TERM"}, std::pair{SIGHUP, "HUP"}}) {
            SCOPED_TRACE(std::string(name) + ", brew then doing " + waits);
            std::filesystem::remove(brewLogPath());
            writeBrew(std::string(R"(#!/bin/sh
sleep 60 &
echo $! > "$FAKE_BREW_LOG.helper"
echo started >> "$FAKE_BREW_LOG"
)") + waits + "\n");
            fault_process::Launch launch;
            launch.argv = {TOVALINE_BINARY, "--force"};
            launch.environment = environment;
            launch.out = fault_process::Stream::file(root() + "/out");
            const pid_t pid = fault_process::start(launch);
            for (int i = 0; i < 1000 && brewLog().find("started\n") == std::string::npos; ++i) {
                usleep(10000);
            }
            ASSERT_NE(brewLog().find("started\n"), std::string::npos);
            testing_support::signalFromElsewhere(pid, signal);
            const auto ended = fault_process::waitAtMost(pid, 30);
            const std::string helper = contentsOf(brewLogPath() + ".helper");
            if (!helper.empty()) kill(std::stoi(helper), SIGKILL);
            ASSERT_TRUE(ended);
            EXPECT_EQ(ended->signal, signal);
            EXPECT_EQ(contentsOf(root() + "/out"), "");
        }
    }
}

TEST_F(EndToEnd, OnATerminalTheAnswerLineIsAllThatIsTaken) {
    // A terminal hands out a line at a time, so the line after the answer is still there for
    // brew upgrade.
    reportFixture("two-formulae-no-casks.json");
    const auto result = runOnTerminal(80, "y\nmore\n");
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.ended->status, 0);
    EXPECT_TRUE(
        result.shown.ends_with("2 formula updates\r\n\r\nInstall updates? [Y/N] y\r\nmore\r\n"
                               "brew upgrade ran\r\nbrew read: more\r\n"))
        << result.shown;
}

TEST_F(EndToEnd, AnAnswerOnANonBlockingStandardInputIsWaitedFor) {
    // Another program left the descriptor non-blocking (the file status flags of a terminal are
    // shared by every program on it, and one that crashed may leave them so): the answer typed
    // after the question is still its answer.
    reportFixture("two-formulae-no-casks.json");
    const std::string question = "2 formula updates\n" + prompt;
    const auto nonBlocking = [](int fd) {
        ASSERT_EQ(fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
    };
    {
        SCOPED_TRACE("a pipe");
        int answer[2];
        ASSERT_EQ(pipe(answer), 0);
        fcntl(answer[1], F_SETFD, FD_CLOEXEC);
        nonBlocking(answer[0]);
        fault_process::Launch launch;
        launch.argv = {TOVALINE_BINARY, "--force"};
        launch.environment = environment;
        launch.in = fault_process::Stream::descriptor(answer[0]);
        launch.out = fault_process::Stream::file(root() + "/out");
        const pid_t pid = fault_process::start(launch);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (readFile(root() + "/out") != question &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The read end is still open here, also when tovaline is gone already.
        EXPECT_EQ(write(answer[1], "y\n", 2), 2);
        close(answer[1]);
        close(answer[0]);
        const auto ended = fault_process::waitAtMost(pid, 20);
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->status, 0);
        EXPECT_EQ(readFile(root() + "/out"), question + "brew upgrade ran\n");
    }
    {
        SCOPED_TRACE("a terminal");
        testing_support::PseudoTerminal terminal(80, 24);
        nonBlocking(terminal.terminal());
        fault_process::Launch launch;
        launch.argv = {TOVALINE_BINARY, "--force"};
        launch.environment = environment;
        launch.in = fault_process::Stream::descriptor(terminal.terminal());
        launch.out = fault_process::Stream::descriptor(terminal.terminal());
        launch.err = fault_process::Stream::descriptor(terminal.terminal());
        terminal.typeAhead("typed ahead\n");
        const pid_t pid = fault_process::start(launch);
        EXPECT_EQ(terminal.readUntil("Install updates? [Y/N] ", 20),
                  "2 formula updates\r\n\r\nInstall updates? [Y/N] ");
        EXPECT_TRUE(terminal.waitUntilInputIsTaken(20));
        terminal.type("y\n");
        std::optional<fault_process::Ended> ended;
        const std::string rest = terminal.readUntilEnded(
            [&] { return (ended = fault_process::ifEnded(pid)).has_value(); }, 20);
        terminal.closeTerminal();
        if (!ended) ended = fault_process::waitAtMost(pid, 20);
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->status, 0);
        EXPECT_TRUE(rest.starts_with("y\r\nbrew upgrade ran\r\n")) << rest;
    }
    EXPECT_EQ(brewCalls(), (std::vector<std::string>{"outdated --json=v2", "upgrade",
                                                     "outdated --json=v2", "upgrade"}));
}

TEST_F(EndToEnd, AStartLeftAtTheQuestionKeepsNoLaterStartFromChecking) {
    // A terminal left at the question overnight, its run forced or not: the next day's terminal
    // still checks.
    reportFixture("two-formulae-no-casks.json");
    for (const auto& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"--force"}}) {
        SCOPED_TRACE(arguments.empty() ? "daily" : "forced");
        record().remove();
        std::filesystem::remove(brewLogPath());
        int answer[2];
        ASSERT_EQ(pipe(answer), 0);
        fcntl(answer[1], F_SETFD, FD_CLOEXEC);
        fault_process::Launch waiting;
        waiting.argv = {TOVALINE_BINARY};
        waiting.argv.insert(waiting.argv.end(), arguments.begin(), arguments.end());
        waiting.environment = environment;
        waiting.in = fault_process::Stream::descriptor(answer[0]);
        waiting.out = fault_process::Stream::file(root() + "/waiting.out");
        const pid_t pid = fault_process::start(waiting);
        close(answer[0]);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!contentsOf(root() + "/waiting.out").ends_with(prompt) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(contentsOf(root() + "/waiting.out"), "2 formula updates\n" + prompt);

        record().plantDate(nowMilliseconds() - day);
        const auto next = run("n\n");
        EXPECT_EQ(next.status, 0);
        EXPECT_EQ(next.out, "2 formula updates\n" + prompt);
        EXPECT_EQ(brewCalls(),
                  (std::vector<std::string>{"outdated --json=v2", "outdated --json=v2"}));

        EXPECT_EQ(write(answer[1], "n\n", 2), 2);
        close(answer[1]);
        const auto ended = fault_process::waitAtMost(pid, 20);
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->status, 0);
    }
}

TEST_F(EndToEnd, CtrlCDuringTheUpgradeStopsBrewAndNotTovaline) {
    reportFixture("two-formulae-no-casks.json");
    environment["FAKE_BREW_INTERRUPT"] = "1";
    const auto result = run("y\n");
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "2 formula updates\n" + prompt + "brew upgrade ran\n");
    EXPECT_EQ(brewCalls(), (std::vector<std::string>{"outdated --json=v2", "upgrade"}));
}

TEST_F(EndToEnd, ATerminationSentToTovalineAloneReachesTheBrewThatRuns) {
    // `kill PID` of tovaline from another terminal while brew outdated or brew upgrade runs (a
    // process that is not in brew's process group, or its parent's): brew is told as well and
    // waited for, and tovaline then ends by the same signal, so that no brew is left running on
    // its own (on a terminal that the shell has taken back, for the upgrade). During the query,
    // the day is not recorded.
    reportFixture("two-formulae-no-casks.json");
    writeBrew(R"(#!/bin/sh
printf '%s\n' "$*" >> "$FAKE_BREW_LOG"
if [ "$1" = "$FAKE_BREW_LINGER" ]; then
    trap 'sleep 0.3; echo "brew ended by TERM" >> "$FAKE_BREW_LOG"; exit 1' TERM
    trap 'sleep 0.3; echo "brew ended by HUP" >> "$FAKE_BREW_LOG"; exit 1' HUP
    echo started >> "$FAKE_BREW_LOG"
    i=0; while [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done
    echo "brew ended alone" >> "$FAKE_BREW_LOG"
fi
if [ "$1" = outdated ]; then cat "$FAKE_BREW_REPORT"; fi
)");
    writeFile(root() + "/answer", "y\n");
    struct Case {
        const char* during;
        bool onTerminal;  // where the waiting line is shown meanwhile
    };
    const Case cases[] = {{"outdated", false}, {"outdated", true}, {"upgrade", false}};
    for (const auto& c : cases) {
        for (const auto& [signal, name] : {std::pair{SIGTERM, "TERM"}, std::pair{SIGHUP, "HUP"}}) {
            SCOPED_TRACE(std::string(c.during) + ", " + name + (c.onTerminal ? ", terminal" : ""));
            const bool query = c.during == std::string("outdated");
            record().remove();
            std::filesystem::remove(brewLogPath());
            environment["FAKE_BREW_LINGER"] = c.during;
            std::optional<testing_support::PseudoTerminal> terminal;
            fault_process::Launch launch;
            launch.argv = {TOVALINE_BINARY};
            launch.environment = environment;
            launch.in = fault_process::Stream::file(root() + "/answer");
            launch.out = fault_process::Stream::file(root() + "/out");
            if (c.onTerminal) {
                terminal.emplace(80, 24);
                launch.out = fault_process::Stream::descriptor(terminal->terminal());
            }
            const std::int64_t from = nowMilliseconds();
            const pid_t pid = fault_process::start(launch);
            for (int i = 0; i < 1000 && brewLog().find("started\n") == std::string::npos; ++i) {
                usleep(10000);
            }
            ASSERT_NE(brewLog().find("started\n"), std::string::npos);
            testing_support::signalFromElsewhere(pid, signal);
            const auto ended = fault_process::waitAtMost(pid, 20);
            if (terminal) {
                (void)terminal->readUntilEnded([] { return true; }, 20);
                terminal->closeTerminal();
            }
            ASSERT_TRUE(ended);
            EXPECT_EQ(ended->signal, signal);
            // Brew's last words were written before tovaline ended: it was waited for.
            std::vector<std::string> calls = {"outdated --json=v2", "started",
                                              std::string("brew ended by ") + name};
            if (!query) calls.insert(calls.begin() + 1, "upgrade");
            EXPECT_EQ(brewCalls(), calls);
            if (query) {
                EXPECT_EQ(record().stored(), std::nullopt) << record().where();
            } else {
                EXPECT_TRUE(record().holdsDateWithin(from, nowMilliseconds()));
            }
        }
    }
}

TEST_F(EndToEnd, AFailedUpgradeStillEndsWithStatusZero) {
    reportFixture("two-formulae-no-casks.json");
    writeBrew(
        "#!/bin/sh\nif [ \"$1\" = upgrade ]; then echo failing >&2; exit 1; fi\n"
        "cat \"$FAKE_BREW_REPORT\"\n");
    const auto result = run("y\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "2 formula updates\n" + prompt);
    EXPECT_EQ(result.err, "failing\n");
}

}  // namespace
