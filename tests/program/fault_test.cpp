// The built binary under faults: many starts at once, kills while the record is written, a state
// directory it may not write, a brew that misbehaves in every way it can, closed and broken
// standard streams, and inputs at the limits of their types. Every case has its own HOME,
// CFFIXED_USER_HOME, XDG_STATE_HOME and TMPDIR and a fake brew on PATH, and plants and reads the
// record in the store of the build; the faults of the record file itself are the RecordFileFaults
// suite.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string_view>
#include <thread>

#include "fault_process.h"
#include "platform/record_json.h"
#include "platform/timestamp.h"
#include "support/run_program.h"
#include "support/tovaline_sandbox.h"
#include "support/unprivileged.h"

namespace {

using testing_support::contentsOf;
using testing_support::nowMilliseconds;
using testing_support::RecordEntries;
using testing_support::RecordValue;
using testing_support::writeFile;

const std::string prompt = "\nInstall updates? [Y/N] ";
const std::string failed = "Error: failed to run brew\n";
const std::string twoFormulae = R"({"formulae":[{"name":"a"},{"name":"b"}],"casks":[]})";
const std::string twoFormulaeSummary = "2 formula updates\n";

// Waits for the child and gives its peak resident memory in KiB.
long waitForPeakKiB(pid_t pid, int& status) {
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
#ifdef __APPLE__
    return usage.ru_maxrss / 1024;  // bytes on macOS
#else
    return usage.ru_maxrss;  // KiB on Linux
#endif
}

class Faults : public ::testing::Test, protected testing_support::TovalineSandbox {
protected:
    void SetUp() override {
        // Reachable by an unprivileged user too, for the case that drops privileges.
        chmod(root().c_str(), 0755);
        brew("cat \"$FAKE_BREW_REPORT\"");
        report(twoFormulae);
    }

    std::string recordFile() const { return contentsOf(recordFilePath()); }
    bool hasRecordFile() const { return std::filesystem::exists(recordFilePath()); }
    std::string lockContents() const { return contentsOf(lockPath()); }

    // The fake brew: logs its arguments, then does what `outdatedBody` says for `brew outdated`.
    void brew(const std::string& outdatedBody, unsigned mode = 0755) {
        writeBrew(
            "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$FAKE_BREW_LOG\"\n"
            "if [ \"$1\" = outdated ]; then\n" +
                outdatedBody + "\nfi\n",
            mode);
    }

    std::size_t brewCalls(const std::string& call = "outdated --json=v2") const {
        const std::string log = brewLog();
        std::size_t count = 0;
        for (std::size_t at = log.find(call + "\n"); at != std::string::npos;
             at = log.find(call + "\n", at + 1)) {
            ++count;
        }
        return count;
    }

    fault_process::Launch launch(std::vector<std::string> arguments = {}) {
        fault_process::Launch l;
        l.argv = {TOVALINE_BINARY};
        l.argv.insert(l.argv.end(), arguments.begin(), arguments.end());
        l.environment = environment;
        return l;
    }

    // A daily run with standard input closed, its output and errors in the files out and err.
    fault_process::Ended runWithStandardInputClosed() {
        auto l = launch();
        l.in = fault_process::Stream::closed();
        l.out = fault_process::Stream::file(root() + "/out");
        l.err = fault_process::Stream::file(root() + "/err");
        return fault_process::wait(fault_process::start(l));
    }

    // Starts `kills` runs of `tovaline --force` and ends each with SIGKILL: at a random moment
    // of a whole run or a little past it, or, every other one when `partialFiles` is given, as
    // soon as the count it gives grows (the new record is being written) and a few microseconds
    // more. Calls `killed` with the number of each kill once the run is gone.
    void killForcedRuns(int kills, const std::function<std::size_t()>& partialFiles,
                        const std::function<void(int)>& killed) {
        auto forced = [&] {
            auto l = launch({"--force"});
            l.out = fault_process::Stream::file("/dev/null");
            l.err = fault_process::Stream::file(root() + "/err");
            return l;
        };
        // How long a whole forced run takes here; the kills fall anywhere in it and a little past.
        using Clock = std::chrono::steady_clock;
        Clock::duration whole{};
        for (int i = 0; i < 5; ++i) {
            const auto began = Clock::now();
            const auto ended = fault_process::wait(fault_process::start(forced()));
            whole += Clock::now() - began;
            ASSERT_EQ(ended.status, 0);
        }
        const auto mean = std::chrono::duration_cast<std::chrono::microseconds>(whole / 5);

        const unsigned seed = std::random_device{}();
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::uniform_int_distribution<long> anywhere(0, mean.count() * 6 / 5);
        std::uniform_int_distribution<long> soon(0, 40);
        for (int i = 0; i < kills; ++i) {
            const std::size_t partial = partialFiles ? partialFiles() : 0;
            const pid_t pid = fault_process::start(forced());
            if (i % 2 == 0 || !partialFiles) {
                std::this_thread::sleep_for(std::chrono::microseconds(anywhere(random)));
            } else {
                const auto deadline = Clock::now() + 4 * mean + std::chrono::milliseconds(50);
                while (partialFiles() == partial && Clock::now() < deadline) {
                }
                std::this_thread::sleep_for(std::chrono::microseconds(soon(random)));
            }
            kill(pid, SIGKILL);
            fault_process::wait(pid);
            killed(i);
            if (HasFatalFailure()) return;
        }
    }
};

// The faults of the record file itself: its temporary files, its directory's permissions, what
// else may stand under its name.
class RecordFileFaults : public Faults {
protected:
    void SetUp() override {
        TOVALINE_SKIP_IN_THE_PREFERENCES_BUILD();
        Faults::SetUp();
    }
};

TEST_F(Faults, TwentyStartsAtOnceOnAnUnrunDayPromptOnce) {
    brew("sleep 1; cat \"$FAKE_BREW_REPORT\"");
    writeFile(root() + "/answer", "n\n");
    constexpr int starts = 20;
    const std::int64_t from = nowMilliseconds();
    std::vector<pid_t> pids;
    for (int i = 0; i < starts; ++i) {
        auto l = launch();
        l.in = fault_process::Stream::file(root() + "/answer");
        l.out = fault_process::Stream::file(root() + "/out" + std::to_string(i));
        l.err = fault_process::Stream::file(root() + "/err" + std::to_string(i));
        pids.push_back(fault_process::start(l));
    }
    int prompts = 0;
    for (int i = 0; i < starts; ++i) {
        SCOPED_TRACE(i);
        const auto ended = fault_process::wait(pids[static_cast<std::size_t>(i)]);
        EXPECT_EQ(ended.status, 0);
        const std::string out = contentsOf(root() + "/out" + std::to_string(i));
        EXPECT_EQ(contentsOf(root() + "/err" + std::to_string(i)), "");
        if (out.empty()) continue;
        EXPECT_EQ(out, twoFormulaeSummary + prompt);
        ++prompts;
    }
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(brewCalls(), 1u);
    EXPECT_EQ(brewCalls("upgrade"), 0u);
    EXPECT_TRUE(record().holdsDateWithin(from, nowMilliseconds()));
}

// Whether the text is what a run writes over `old`: the same record with a date within
// [from, to].
bool isWrittenRecord(const std::string& text, const std::string& old, std::int64_t from,
                     std::int64_t to) {
    const auto stored = platform::parseLastRun(text);
    return stored && *stored >= from && *stored <= to &&
           text == platform::recordWithLastRun(old, *stored);
}

std::vector<std::string> strayFiles(const std::string& directory) {
    std::vector<std::string> names;
    if (DIR* d = opendir(directory.c_str())) {
        while (const dirent* entry = readdir(d)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name != "tovaline.json" && name != "tovaline.lock")
                names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

// A forced run killed at any moment leaves the record as it was, or with the new date and every
// other key as it was; a later run reads it and writes it anew.
TEST_F(Faults, TheRecordKilledMidWriteIsTheOldOrTheNewRecord) {
    report(R"({"formulae":[],"casks":[]})");
    const RecordEntries yesterday = {
        {"theme", RecordValue::string("dark")},
        {"lastRunDate", RecordValue::date(nowMilliseconds() - 86400000)}};
    record().plant(yesterday);
    const std::int64_t from = nowMilliseconds();
    constexpr int kills = 300;
    int changed = 0;
    auto before = record().stored();
    killForcedRuns(kills, {}, [&](int i) {
        const auto after = record().stored();
        if (after == before) return;
        ++changed;
        before = after;
        ASSERT_TRUE(record().isRewrittenFrom(yesterday, from, nowMilliseconds()))
            << "after kill " << i;
    });
    std::printf("%d kills: record replaced %d times\n", kills, changed);
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, kills);
    const auto result = run(std::nullopt, {"--force"});
    EXPECT_EQ(result.out, "No updates available\n");
    EXPECT_TRUE(record().isRewrittenFrom(yesterday, from, nowMilliseconds()));
}

// The file is the old document or the new one, byte for byte, also when the kill falls while its
// temporary file is written or renamed; the temporary files that kills leave are cleaned up.
TEST_F(RecordFileFaults, TheRecordKilledMidWriteIsTheOldOrTheNewDocument) {
    report(R"({"formulae":[],"casks":[]})");
    const std::string yesterday =
        R"({"lastRunDate":")" + platform::formatTimestamp(nowMilliseconds() - 86400000) + "\"}";
    writeFile(recordFilePath(), yesterday, 0600);
    const std::int64_t from = nowMilliseconds();
    constexpr int kills = 300;
    int changed = 0, midWrite = 0;
    std::string before = recordFile();
    std::size_t strays = strayFiles(state()).size();
    // Every other run is watched until the new record's temporary file shows, and killed right
    // then: while it is being written, or just before or after the rename.
    killForcedRuns(
        kills, [&] { return strayFiles(state()).size(); },
        [&](int i) {
            const std::string after = recordFile();
            const std::size_t left = strayFiles(state()).size();
            if (left > strays) ++midWrite;
            strays = left;
            if (after == before) return;
            ++changed;
            before = after;
            ASSERT_TRUE(isWrittenRecord(after, yesterday, from, nowMilliseconds()))
                << "after kill " << i << ": " << after;
        });
    // What the kills hit, for the log: the old document kept, the new one in place, or a
    // temporary file left beside it.
    std::printf("%d kills: record replaced %d times, %d killed between temporary file and rename\n",
                kills, changed, midWrite);
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, kills);
    // And the record still works: a run reads it and writes it anew. The temporary files that
    // the kills left are removed by a later write once they are old enough that no write in
    // progress can own them; a recent one stays.
    for (const auto& name : strayFiles(state())) {
        EXPECT_TRUE(name.starts_with("tovaline.json.partial-")) << name;
        const std::string path = state() + "/" + name;
        const timespec anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), anHourAgo, 0), 0);
    }
    writeFile(state() + "/tovaline.json.partial-recent", "", 0600);
    const auto result = run(std::nullopt, {"--force"});
    EXPECT_EQ(result.out, "No updates available\n");
    EXPECT_TRUE(isWrittenRecord(recordFile(), yesterday, from, nowMilliseconds()));
    EXPECT_EQ(strayFiles(state()), std::vector<std::string>{"tovaline.json.partial-recent"});
}

// The way to run a program as the user nobody, when this process may set users: setpriv or
// runuser. Nothing when this process is not root (it is unprivileged already) or has neither.
// nobody's group is taken from the user database: Debian calls it nogroup, others nobody.
std::optional<std::vector<std::string>> asNobody(bool& unavailable) {
    unavailable = false;
    if (geteuid() != 0) return std::vector<std::string>{};
    const passwd* nobody = getpwnam("nobody");
    for (const char* setpriv : {"/usr/bin/setpriv", "/bin/setpriv"}) {
        if (nobody != nullptr && access(setpriv, X_OK) == 0) {
            return std::vector<std::string>{setpriv, "--reuid=nobody",
                                            "--regid=" + std::to_string(nobody->pw_gid),
                                            "--clear-groups"};
        }
    }
    for (const char* runuser : {"/usr/sbin/runuser", "/sbin/runuser"}) {
        if (access(runuser, X_OK) == 0) {
            return std::vector<std::string>{runuser, "-u", "nobody", "--"};
        }
    }
    unavailable = true;
    return std::nullopt;
}

// The built binary, copied where the user nobody may run it, with the fake brew and its files
// where nobody may reach them; and a run of it through `prefix` (asNobody's).
std::string binaryThatNobodyMayRun(const testing_support::TovalineSandbox& sandbox) {
    const std::string binary = sandbox.root() + "/tovaline";
    if (!std::filesystem::exists(binary)) std::filesystem::copy_file(TOVALINE_BINARY, binary);
    chmod(binary.c_str(), 0755);
    chmod((sandbox.root() + "/bin").c_str(), 0755);
    chmod(sandbox.reportPath().c_str(), 0644);
    if (!std::filesystem::exists(sandbox.brewLogPath())) writeFile(sandbox.brewLogPath(), "");
    chmod(sandbox.brewLogPath().c_str(), 0666);
    return binary;
}

testing_support::ProgramResult runThrough(const std::vector<std::string>& prefix,
                                          const std::string& binary,
                                          const std::map<std::string, std::string>& environment,
                                          std::vector<std::string> arguments = {}) {
    testing_support::ProgramRun program;
    program.program = prefix.empty() ? binary : prefix.front();
    program.arguments.assign(prefix.begin() + (prefix.empty() ? 0 : 1), prefix.end());
    if (!prefix.empty()) program.arguments.push_back(binary);
    program.arguments.insert(program.arguments.end(), arguments.begin(), arguments.end());
    program.environment = environment;
    program.input = "n\n";
    return testing_support::runProgram(program);
}

// Where the user may not write, nothing is stored and nothing said; nor is a record the user may
// not read written over, whatever the directory, since it may hold the user's keys.
TEST_F(RecordFileFaults, AStateDirectoryItMayNotWriteOrARecordItMayNotRead) {
    bool unavailable = false;
    const auto prefix = asNobody(unavailable);
    if (unavailable) GTEST_SKIP() << "running as root without setpriv or runuser to drop to nobody";
    const std::string binary = binaryThatNobodyMayRun(*this);
    chmod(home().c_str(), 0755);

    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"no state directory, and its parent not writable",
         [&] { std::filesystem::remove_all(state()); }},
        {"a state directory that is not writable",
         [&] {
             std::filesystem::create_directories(state());
             chmod(state().c_str(), 0755);
         }},
        {"yesterday's record, not writable",
         [&] {
             writeFile(recordFilePath(), R"({"lastRunDate":"2001-01-01T00:00:00Z"})", 0644);
             chmod(state().c_str(), 0755);
         }},
        {"a record that cannot be read, in a directory that is not writable",
         [&] {
             writeFile(recordFilePath(), R"({"lastRunDate":"2001-01-01T00:00:00Z"})", 0600);
             chmod(state().c_str(), 0755);
         }},
        {"a record that cannot be read, in a directory that is writable",
         [&] {
             writeFile(recordFilePath(), R"({"theme":"dark","lastRunDate":"2001-01-01T00:00:00Z"})",
                       0600);
             chmod(state().c_str(), 0777);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const auto before = hasRecordFile() ? std::optional(recordFile()) : std::nullopt;
        const std::size_t callsBefore = brewCalls();
        for (int i = 0; i < 2; ++i) {
            const auto result = runThrough(*prefix, binary, environment);
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.out, twoFormulaeSummary + prompt);
            EXPECT_EQ(result.err, "");
        }
        // Nothing stored, so the second start asked again.
        EXPECT_EQ(brewCalls() - callsBefore, 2u);
        EXPECT_EQ(hasRecordFile() ? std::optional(recordFile()) : std::nullopt, before);
        if (std::filesystem::exists(state())) {
            EXPECT_EQ(strayFiles(state()), std::vector<std::string>{});
        }
        std::filesystem::remove_all(state());
    }
}

// Under `sudo -E tovaline --force`, or in a root shell that keeps HOME, what the run makes in the
// user's home and the record it replaces stay the user's: the user's next start that day reads the
// record and asks nothing, the keys of the user's are kept, and ~/.local still takes the user's
// files.
TEST_F(RecordFileFaults, ARunAsRootInAUsersHomeLeavesWhatItTouchesTheirs) {
    if (geteuid() != 0) GTEST_SKIP() << "a run as root takes root";
    bool unavailable = false;
    const auto prefix = asNobody(unavailable);
    if (unavailable) GTEST_SKIP() << "running as root without setpriv or runuser to drop to nobody";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const std::string binary = binaryThatNobodyMayRun(*this);
    environment.erase("XDG_STATE_HOME");
    ASSERT_EQ(chown(home().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    chmod(home().c_str(), 0700);
    const std::string local = home() + "/.local";
    const std::string record = local + "/state/tovaline.json";
    const std::string theirs = R"({"theme":"dark","lastRunDate":")" +
                               platform::formatTimestamp(nowMilliseconds() - 86400000) + "\"}\n";
    struct Case {
        const char* name;
        std::string before;  // the user's record; nothing where there is none, nor ~/.local
    };
    const Case cases[] = {{"no ~/.local yet", ""},
                          {"the user's record, with a key of theirs", theirs}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(local);
        if (!c.before.empty()) {
            writeFile(record, c.before, 0600);
            for (const auto& path : {local, local + "/state", record}) {
                ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << path;
            }
            chmod(local.c_str(), 0700);
            chmod((local + "/state").c_str(), 0700);
        }
        const std::size_t callsBefore = brewCalls();
        const std::int64_t from = nowMilliseconds();
        const auto asRoot = runThrough({}, binary, environment, {"--force"});
        EXPECT_EQ(asRoot.status, 0);
        EXPECT_EQ(asRoot.out, twoFormulaeSummary + prompt);
        EXPECT_TRUE(isWrittenRecord(contentsOf(record), c.before, from, nowMilliseconds()))
            << contentsOf(record);
        EXPECT_TRUE(testing_support::isTheirs(local, *nobody, 0700));
        EXPECT_TRUE(testing_support::isTheirs(local + "/state", *nobody, 0700));
        EXPECT_TRUE(testing_support::isTheirs(record, *nobody, 0600));
        EXPECT_TRUE(testing_support::isTheirs(local + "/state/tovaline.lock", *nobody, 0600));

        const std::string written = contentsOf(record);
        const auto asTheUser = runThrough(*prefix, binary, environment);
        EXPECT_EQ(asTheUser.status, 0);
        EXPECT_EQ(asTheUser.out, "");
        EXPECT_EQ(asTheUser.err, "");
        EXPECT_EQ(brewCalls() - callsBefore, 1u);
        EXPECT_EQ(contentsOf(record), written);
        const auto made = runThrough(*prefix, "/bin/mkdir", environment, {local + "/share"});
        EXPECT_EQ(made.status, 0) << made.err;
    }
}

TEST_F(RecordFileFaults, ARecordThatIsNoFileOfOursNeitherHangsNorFloods) {
    // Something else under the record's name: each start must still end and the run go ahead.
    // What cannot be read is replaced by a record; a file too large to be one may be someone's
    // data and is left as it is.
    const std::string large = std::string(64 << 20, ' ') + R"({"lastRunDate":"","x":1.0})";
    struct Case {
        const char* name;
        std::function<void()> plant;
        bool left;  // as it was, rather than replaced
    };
    const Case cases[] = {
        {"a FIFO that nobody writes", [&] { mkfifo(recordFilePath().c_str(), 0600); }, false},
        {"a link to an endless device",
         [&] { std::filesystem::create_symlink("/dev/zero", recordFilePath()); }, false},
        {"a file of 64 MiB", [&] { writeFile(recordFilePath(), large); }, true},
    };
    writeFile(root() + "/answer", "n\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(state());
        std::filesystem::create_directories(state());
        c.plant();
        auto l = launch();
        l.in = fault_process::Stream::file(root() + "/answer");
        l.out = fault_process::Stream::file(root() + "/out");
        l.err = fault_process::Stream::file(root() + "/err");
        const auto ended = fault_process::waitAtMost(fault_process::start(l), 20);
        if (!ended) {
            ADD_FAILURE() << "still running after 20 seconds";
            continue;
        }
        EXPECT_EQ(ended->status, 0);
        EXPECT_EQ(contentsOf(root() + "/out"), twoFormulaeSummary + prompt);
        EXPECT_EQ(contentsOf(root() + "/err"), "");
        EXPECT_TRUE(
            std::filesystem::is_regular_file(std::filesystem::symlink_status(recordFilePath())));
        if (c.left) {
            EXPECT_TRUE(recordFile() == large);
        } else {
            EXPECT_TRUE(platform::parseLastRun(recordFile()));
        }
    }
}

TEST_F(Faults, BrewMisbehaving) {
    struct Case {
        const char* name;
        std::string body;  // what brew does for `outdated`
        unsigned mode;
        std::string out;
        int status;
    };
    const std::string megabytes = "head -c 8000000 /dev/zero | tr '\\0' x";
    const std::string summary = twoFormulaeSummary + prompt;
    const Case cases[] = {
        {"megabytes on standard error, then the report",
         megabytes + " >&2; cat \"$FAKE_BREW_REPORT\"", 0755, summary, 0},
        {"megabytes on standard error and nothing else", megabytes + " >&2", 0755, failed, 1},
        {"megabytes of no JSON on standard output", megabytes, 0755, failed, 1},
        {"exits without writing anything", "exit 0", 0755, failed, 1},
        {"killed by a signal before writing", "kill -KILL $$", 0755, failed, 1},
        {"killed by a signal halfway through the report",
         "printf '{\"formulae\":[{},'; kill -KILL $$", 0755, failed, 1},
        {"killed by a signal after the whole report", "cat \"$FAKE_BREW_REPORT\"; kill -KILL $$",
         0755, summary, 0},
        {"cannot be executed: no permission", "cat \"$FAKE_BREW_REPORT\"", 0644, failed, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record().remove();
        brew(c.body, c.mode);
        const std::int64_t from = nowMilliseconds();
        const auto result = run("n\n");
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
        if (c.status == 0) {
            EXPECT_TRUE(record().holdsDateWithin(from, nowMilliseconds()));
        } else {
            EXPECT_EQ(record().stored(), std::nullopt) << record().where();
        }
    }

    // An interpreter that does not exist, and a directory where brew should be.
    writeBrew("#!/nonexistent/sh\n");
    auto result = run("n\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, failed);
    std::filesystem::remove(brewPath());
    std::filesystem::create_directories(brewPath());
    result = run("n\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, failed);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(record().stored(), std::nullopt) << record().where();
}

TEST_F(Faults, StandardOutputClosedOrABrokenPipe) {
    // Through a shell, as a user would: head takes one byte and goes.
    testing_support::ProgramRun pipeline;
    pipeline.program = "/bin/sh";
    pipeline.arguments = {"-c", "\"$0\" --help | head -c 1", TOVALINE_BINARY};
    pipeline.environment = environment;
    const auto piped = testing_support::runProgram(pipeline);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, "U");
    EXPECT_EQ(piped.err, "");

    // Deterministically: the reader is gone before the first byte is written, with SIGPIPE at
    // its default action (the process ends by it, as writers to a closed pipe do) and ignored
    // (the write fails and the process ends normally). And standard output closed outright, or
    // open for reading only (`1</dev/null`): a write failure, status 74. The answer is a yes that
    // none of them may act on, as its question was never shown.
    struct Case {
        std::vector<std::string> arguments;
        const char* name;
    };
    const Case requests[] = {
        {{"--help"}, "help"},
        {{"--experimental-dump-help"}, "dump"},
        {{"--generate-completion-script", "zsh"}, "zsh script"},
        {{"--bogus"}, "usage error"},
        {{}, "the daily run"},
    };
    const std::string badDescriptor =
        "Error: failed to write to standard output: Bad file descriptor\n";
    writeFile(root() + "/answer", "y\n");
    for (const auto& c : requests) {
        for (const char* how : {"broken pipe, SIGPIPE default", "broken pipe, SIGPIPE ignored",
                                "standard output closed", "standard output read-only"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + how);
            record().remove();
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            close(fds[0]);
            auto l = launch(c.arguments);
            l.in = fault_process::Stream::file(root() + "/answer");
            l.err = fault_process::Stream::file(root() + "/err");
            const std::string way = how;
            const int readOnly = open("/dev/null", O_RDONLY | O_CLOEXEC);
            ASSERT_GE(readOnly, 0);
            l.out = way == "standard output closed" ? fault_process::Stream::closed()
                    : way == "standard output read-only"
                        ? fault_process::Stream::descriptor(readOnly)
                        : fault_process::Stream::descriptor(fds[1]);
            l.defaultSigpipe = way == "broken pipe, SIGPIPE default";
            const std::size_t upgrades = brewCalls("upgrade");
            const auto ended = fault_process::wait(fault_process::start(l));
            close(fds[1]);
            close(readOnly);
            const bool usageError = c.name == std::string("usage error");
            const bool badOut = way.starts_with("standard output");
            const int status = usageError ? 64 : badOut ? 74 : 0;
            if (way == "broken pipe, SIGPIPE default") {
                EXPECT_TRUE(ended.signal == SIGPIPE || ended.status == status)
                    << ended.status << " " << ended.signal;
            } else {
                EXPECT_EQ(ended.signal, 0);
                EXPECT_EQ(ended.status, status);
            }
            // Nothing meant for standard output went into a file that was opened meanwhile: the
            // lock is empty, and a record written holds its date.
            EXPECT_EQ(lockContents(), "");
            if (record().stored()) {
                EXPECT_TRUE(record().storedDate()) << record().where();
            }
            EXPECT_EQ(brewCalls("upgrade"), upgrades);
            const std::string err = contentsOf(root() + "/err");
            if (usageError) {
                EXPECT_TRUE(err.starts_with("Error: Unknown option '--bogus'")) << err;
            } else {
                EXPECT_EQ(err, badOut ? badDescriptor : "");
            }
        }
    }
}

TEST_F(Faults, AFullStandardOutputIsAnError) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here (macOS has none)";
    const std::string full = "Error: failed to write to standard output: No space left on device\n";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string err;
        int status;
    };
    const Case cases[] = {
        {"help", {"--help"}, full, 74},
        {"dump", {"--experimental-dump-help"}, full, 74},
        {"zsh script", {"--generate-completion-script", "zsh"}, full, 74},
        {"the daily run", {}, full, 74},
        {"the daily run, brew failing", {}, full, 74},
        // A usage error writes nothing on standard output, so nothing failed there.
        {"usage error", {"--bogus"}, "", 64},
    };
    // A yes to a question that could not be shown is not acted on.
    writeFile(root() + "/answer", "y\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record().remove();
        report(c.name == std::string("the daily run, brew failing") ? "" : twoFormulae);
        auto l = launch(c.arguments);
        l.in = fault_process::Stream::file(root() + "/answer");
        l.out = fault_process::Stream::file("/dev/full");
        l.err = fault_process::Stream::file(root() + "/err");
        const auto ended = fault_process::wait(fault_process::start(l));
        EXPECT_EQ(ended.status, c.status);
        EXPECT_EQ(brewCalls("upgrade"), 0u);
        const std::string err = contentsOf(root() + "/err");
        if (c.status == 64) {
            EXPECT_TRUE(err.starts_with("Error: Unknown option '--bogus'")) << err;
        } else {
            EXPECT_EQ(err, c.err);
        }
    }
}

TEST_F(Faults, AnAnswerLineOfAnyLengthTakesNoMemory) {
    // The peak memory of a forced run that reads `answer` from a file. It counts what the child
    // shared with this process before it started tovaline, so it is compared with the same
    // measure for a short answer.
    auto peakKiB = [&](const std::string& answer) {
        auto l = launch({"--force"});
        l.in = fault_process::Stream::file(answer);
        l.out = fault_process::Stream::file(root() + "/out");
        l.err = fault_process::Stream::file(root() + "/err");
        int status = 0;
        const long peak = waitForPeakKiB(fault_process::start(l), status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(contentsOf(root() + "/out"), twoFormulaeSummary + prompt);
        EXPECT_EQ(contentsOf(root() + "/err"), "");
        return peak;
    };
    writeFile(root() + "/short", "n\n");
    // 64 MiB without a line end, then a yes that must not be read; written in blocks, so that
    // this process never holds it.
    {
        std::ofstream file(root() + "/long", std::ios::binary);
        const std::string block(1 << 20, 'y');
        for (int i = 0; i < 64; ++i) file << block;
        file << "\ny\n";
    }
    const long shortAnswer = peakKiB(root() + "/short");
    const long longAnswer = peakKiB(root() + "/long");
    EXPECT_LT(longAnswer, shortAnswer + 8L * 1024) << "short answer: " << shortAnswer << " KiB";

    // Through a pipe, one byte at a time, so only a little of it.
    const auto piped = run("y" + std::string(1 << 20, 'y') + "\ny\n", {"--force"});
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, twoFormulaeSummary + prompt);
    EXPECT_EQ(brewCalls("upgrade"), 0u);
}

TEST_F(Faults, StandardInputClosedAtThePrompt) {
    const std::int64_t from = nowMilliseconds();
    const auto ended = runWithStandardInputClosed();
    EXPECT_EQ(ended.signal, 0);
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(contentsOf(root() + "/out"), twoFormulaeSummary + prompt);
    EXPECT_EQ(contentsOf(root() + "/err"), "");
    EXPECT_EQ(brewCalls("upgrade"), 0u);
    EXPECT_TRUE(record().holdsDateWithin(from, nowMilliseconds()));
}

// The first file opened takes the free descriptor 0: the record is written whole all the same,
// and nothing is left beside it.
TEST_F(RecordFileFaults, StandardInputClosedAtThePromptLeavesNoPartialFile) {
    EXPECT_EQ(runWithStandardInputClosed().status, 0);
    EXPECT_TRUE(platform::parseLastRun(recordFile()));
    EXPECT_EQ(strayFiles(state()), std::vector<std::string>{});
}

// Whether `arguments` and the environment fit in what one exec may pass here, counted as the
// kernels count it, each string with its terminating zero and its pointer: Linux takes a quarter
// of the stack limit (2 MiB by default), macOS 1 MiB.
bool fitsOneExec(const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment) {
    std::size_t bytes = std::string_view(TOVALINE_BINARY).size() + 1 + 2 * sizeof(char*);
    for (const auto& a : arguments) bytes += a.size() + 1 + sizeof(char*);
    for (const auto& [name, value] : environment)
        bytes += name.size() + value.size() + 2 + sizeof(char*);
    const long limit = sysconf(_SC_ARG_MAX);
    return limit < 0 || bytes < static_cast<std::size_t>(limit);
}

TEST_F(Faults, AHundredThousandArguments) {
    constexpr std::size_t count = 100000;
    // The longest vector below: a hundred thousand --force and one more.
    if (!fitsOneExec(std::vector<std::string>(count + 1, "--force"), environment)) {
        GTEST_SKIP() << "this system passes at most " << sysconf(_SC_ARG_MAX)
                     << " bytes of arguments and environment to a program";
    }
    auto result = run(std::nullopt, std::vector<std::string>(count, "x"));
    EXPECT_EQ(result.status, 64);
    EXPECT_EQ(result.out, "");
    const std::string usage =
        "\nUsage: tovaline [--force]\n  See 'tovaline --help' for more information.\n";
    std::string values = "'x'";
    for (std::size_t i = 1; i < count; ++i) values += ", 'x'";
    EXPECT_EQ(result.err, "Error: 100000 unexpected arguments: " + values + usage);

    result = run(std::nullopt, std::vector<std::string>(count, "-vh"));
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.starts_with("USAGE: tovaline [--force]"));

    std::vector<std::string> forced(count, "--force");
    forced.push_back("--bogus");
    result = run(std::nullopt, forced);
    EXPECT_EQ(result.status, 64);
    EXPECT_TRUE(result.err.starts_with("Error: Unknown option '--bogus'\n")) << result.err;

    // A single argument of the system's largest size, as a single-dash group.
    result = run(std::nullopt, {"-" + std::string(131000, 'h')});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.starts_with("USAGE: tovaline [--force]"));
    const std::string group = "-" + std::string(131000, 'x');
    result = run(std::nullopt, {group});
    EXPECT_EQ(result.status, 64);
    EXPECT_EQ(result.err, "Error: Unknown option '" + group + "'" + usage);

    forced.pop_back();
    result = run(std::nullopt, forced);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, twoFormulaeSummary + prompt);
    EXPECT_EQ(brewCalls(), 1u);
}

TEST_F(Faults, ALongSingleDashGroupTakesAFewWordsALetter) {
    // The peak memory of the report on a single-dash group of the system's largest size, against
    // that of a short group: it counts what the child shared with this process before it started
    // tovaline. Each letter is an element of its own, which refers to the argument's text; with a
    // copy of the letter and a share of the argument in each, the group took twice as much.
    auto peakKiB = [&](const std::string& group) {
        auto l = launch({group});
        l.out = fault_process::Stream::file(root() + "/out");
        l.err = fault_process::Stream::file(root() + "/err");
        int status = 0;
        const long peak = waitForPeakKiB(fault_process::start(l), status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 64) << status;
        EXPECT_TRUE(
            contentsOf(root() + "/err").starts_with("Error: Unknown option '" + group + "'"));
        return peak;
    };
    constexpr long letters = 131000;
    // 128 bytes a letter; AddressSanitizer's shadow memory and red zones add about a third.
    long bytesALetter = 128;
#if defined(__SANITIZE_ADDRESS__)
    bytesALetter = bytesALetter * 3 / 2;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    bytesALetter = bytesALetter * 3 / 2;
#endif
#endif
    const long shortGroup = peakKiB("-xy");
    const long longGroup = peakKiB("-" + std::string(letters, 'x'));
    EXPECT_LT(longGroup - shortGroup, letters * bytesALetter / 1024)
        << "short group: " << shortGroup << " KiB, long group: " << longGroup << " KiB";
}

TEST_F(Faults, ColumnsAtTheLimitsOfSixtyFourBits) {
    auto help = [&](std::optional<std::string> columns) {
        if (columns) {
            environment["COLUMNS"] = *columns;
        } else {
            environment.erase("COLUMNS");
        }
        const auto result = run(std::nullopt, {"--help"});
        EXPECT_EQ(result.status, 0) << columns.value_or("unset");
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.err, "");
        return result.out;
    };
    const std::string wide = help("1000");
    const std::string narrowest = help("0");
    const std::string standard = help(std::nullopt);  // standard output is a pipe: 80 columns
    EXPECT_EQ(help("9223372036854775807"), wide);
    EXPECT_EQ(help("+9223372036854775807"), wide);
    EXPECT_EQ(help("-9223372036854775808"), narrowest);
    EXPECT_EQ(help("-9223372036854775807"), narrowest);
    // One past either limit is no number at all, as if COLUMNS were unset.
    EXPECT_EQ(help("9223372036854775808"), standard);
    EXPECT_EQ(help("-9223372036854775809"), standard);
    EXPECT_EQ(help("99999999999999999999999999"), standard);

    // The run itself does not look at the width.
    environment["COLUMNS"] = "-9223372036854775808";
    environment["LINES"] = "9223372036854775807";
    const auto result = run("n\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, twoFormulaeSummary + prompt);
}

TEST_F(Faults, AReportAMillionLevelsDeep) {
    const std::string deep = "head -c 1000000 /dev/zero | tr '\\0' '['";
    for (const std::string& body : std::vector<std::string>{
             deep, "printf '{\"casks\":[],\"formulae\":'; " + deep,
             "printf '{\"casks\":[],\"formulae\":[],\"x\":'; yes '{\"a\":' | head -n 1000000 | "
             "tr -d '\\n'"}) {
        SCOPED_TRACE(body);
        brew(body);
        const auto result = run("n\n");
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, failed);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(record().stored(), std::nullopt) << record().where();
    }
}

}  // namespace
