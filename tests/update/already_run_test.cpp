// The start on a day already run is decided twice over: first by the quick look at the record
// file, which ends the start when it finds the form written whole dated today, then, for every
// start that it lets through, by the run. The two must never disagree. A table of records, in
// every form and on both sides of the day's two midnights, goes through both in zones east and
// west of UTC, with and without summer time, at instants around their changes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/clock.h"
#include "platform/record_file.h"
#include "platform/record_json.h"
#include "platform/timestamp.h"
#include "support/run_program.h"
#include "support/zone_setting.h"
#include "update/daily_run_record.h"

namespace {

using testing_support::TemporaryDirectory;
using testing_support::writeFile;

// The C library's calendar in the zone in force, at an instant the test chooses, so that no
// midnight passes while a case runs.
class ZoneClock final : public platform::Clock {
public:
    explicit ZoneClock(std::int64_t now) : now_(now) {}
    std::int64_t nowMilliseconds() override { return now_; }
    std::optional<platform::CivilDate> localDate(std::int64_t seconds) override {
        return zone_.localDate(seconds);
    }

private:
    std::int64_t now_;
    platform::SystemClock zone_;
};

// The start of the local day `days` after the one that holds `milliseconds`, in the zone in
// force.
std::int64_t startOfDay(std::int64_t milliseconds, int days) {
    const time_t seconds = static_cast<time_t>(milliseconds / 1000);
    tm local{};
    localtime_r(&seconds, &local);
    local.tm_mday += days;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(mktime(&local)) * 1000;
}

struct Zone {
    const char* name;
    const char* tz;  // POSIX rules, so that no zone database is needed
};
const Zone zones[] = {
    {"UTC", "UTC0"},
    {"Paris", "CET-1CEST,M3.5.0,M10.5.0/3"},
    {"New York", "EST5EDT,M3.2.0,M11.1.0"},
    {"Kolkata", "IST-5:30"},
    {"Kiritimati", "<+14>-14"},
    {"Pago Pago", "<-11>11"},
    {"Chatham", "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45"},
};

std::int64_t at(const char* timestamp) { return *platform::parseTimestamp(timestamp); }

// Moments of the check: Paris's and New York's changes of time, the turn of a year, plain days.
const std::int64_t checks[] = {
    at("2026-03-29T00:30:00Z"),   at("2026-03-29T01:30:00Z"),     at("2026-11-01T05:30:00Z"),
    at("2026-11-01T06:30:00Z"),   at("2026-12-31T23:59:59.999Z"), at("2027-01-01T00:00:00Z"),
    at("2026-12-22T10:00:00.5Z"), at("2026-07-04T16:45:00Z"),
};

enum class Form { Written, ForeignKeys, PrettyPrinted, NoLineFeed, WithOffset };

std::string recordText(Form form, std::int64_t instant) {
    const std::string date = platform::formatTimestamp(instant);
    switch (form) {
        case Form::Written:
            return platform::recordWithLastRun("", instant);
        case Form::ForeignKeys:
            return "{\"theme\":\"dark\",\"lastRunDate\":\"" + date + "\",\"n\":[1,2]}\n";
        case Form::PrettyPrinted:
            return "{\n  \"lastRunDate\": \"" + date + "\"\n}\n";
        case Form::NoLineFeed:
            return "{\"lastRunDate\":\"" + date + "\"}";
        case Form::WithOffset: {
            // The same instant as a clock an hour ahead of UTC writes it.
            std::string shifted = platform::formatTimestamp(instant + 3600000);
            return "{\"lastRunDate\":\"" + shifted.substr(0, 23) + "+01:00\"}\n";
        }
    }
    return {};
}

struct Decision {
    bool quickLookRead;  // the quick look found a date
    bool quickLookEnds;  // and ended the start there
    bool runSeesToday;   // what the run decides
};

Decision decide(const std::string& directory, platform::Clock& clock) {
    const auto written = platform::canonicalRecordFileLastRun(directory, std::nullopt);
    platform::RecordFile record(directory);
    return {written.has_value(), written && update::liesWithinToday(*written, clock),
            update::hasRunToday(record, clock)};
}

TEST(AlreadyRun, TheQuickLookAndTheRunNeverDisagree) {
    TemporaryDirectory temporary;
    const std::string directory = temporary.path();
    const std::string path = directory + "/tovaline.json";
    for (const Zone& zone : zones) {
        testing_support::ZoneSetting setting(zone.tz);
        for (const std::int64_t now : checks) {
            const std::int64_t today = startOfDay(now, 0);
            const std::int64_t tomorrow = startOfDay(now, 1);
            struct Instant {
                const char* name;
                std::int64_t milliseconds;
                bool today;
            };
            const Instant instants[] = {
                {"now", now, true},
                {"today 00:00", today, true},
                {"later today", tomorrow - 1, true},
                {"yesterday 23:59", today - 60000, false},
                {"the last instant of yesterday", today - 1, false},
                {"tomorrow", tomorrow, false},
                {"a year ago", now - 365LL * 86400000, false},
            };
            for (const Instant& instant : instants) {
                for (const Form form : {Form::Written, Form::ForeignKeys, Form::PrettyPrinted,
                                        Form::NoLineFeed, Form::WithOffset}) {
                    const std::string text = recordText(form, instant.milliseconds);
                    SCOPED_TRACE(std::string(zone.name) + ", checked at " +
                                 platform::formatTimestamp(now) + ", " + instant.name + ": " +
                                 text);
                    writeFile(path, text);
                    ZoneClock clock(now);
                    const Decision decision = decide(directory, clock);
                    EXPECT_EQ(decision.runSeesToday, instant.today);
                    // Only the form written whole is read quickly, and then as the run reads it.
                    EXPECT_EQ(decision.quickLookRead, form == Form::Written);
                    EXPECT_EQ(decision.quickLookEnds, form == Form::Written && instant.today);
                    if (decision.quickLookRead) {
                        EXPECT_EQ(decision.quickLookEnds, decision.runSeesToday);
                    }
                }
            }
        }
    }
}

TEST(AlreadyRun, ARecordWithoutADateIsLeftToTheRun) {
    TemporaryDirectory temporary;
    const std::string directory = temporary.path();
    const std::string path = directory + "/tovaline.json";
    const std::int64_t now = at("2026-12-22T10:00:00Z");
    const std::string written = platform::recordWithLastRun("", now);
    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"missing", [] {}},
        {"truncated", [&] { writeFile(path, written.substr(0, 30)); }},
        {"cut in its date, then closed", [&] { writeFile(path, written.substr(0, 34) + "\"}\n"); }},
        {"empty", [&] { writeFile(path, ""); }},
        {"no JSON", [&] { writeFile(path, std::string(written.size(), 'x')); }},
        {"unreadable: a FIFO", [&] { mkfifo(path.c_str(), 0600); }},
        {"unreadable: a directory", [&] { std::filesystem::create_directory(path); }},
        {"unreadable: a dangling link", [&] { std::filesystem::create_symlink("nowhere", path); }},
        {"unreadable: a link to itself",
         [&] { std::filesystem::create_symlink("tovaline.json", path); }},
    };
    for (const Zone& zone : zones) {
        testing_support::ZoneSetting setting(zone.tz);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(zone.name) + ", " + c.name);
            std::filesystem::remove_all(path);
            c.plant();
            ZoneClock clock(now);
            const Decision decision = decide(directory, clock);
            EXPECT_FALSE(decision.quickLookRead);
            EXPECT_FALSE(decision.quickLookEnds);
            EXPECT_FALSE(decision.runSeesToday);
        }
    }
}

}  // namespace
