// The built binary and what it gives brew: standard input, the signals brew starts with and those
// that reach it; and what brew can no longer keep waiting: a helper holding its output, output
// that never ends, an answer that never ends. brew is mostly the stand-in that reports what
// reached it (tests/support/brew_witness), in a sandbox of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fault_process.h"
#include "support/brew_witness.h"
#include "support/pseudo_terminal.h"
#include "support/run_program.h"
#include "support/tovaline_sandbox.h"

namespace {

using testing_support::contentsOf;
using testing_support::writeFile;

const std::string prompt = "\nInstall updates? [Y/N] ";
const std::string failed = "Error: failed to run brew\n";
const std::string twoFormulae = R"({"formulae":[{"name":"a"},{"name":"b"}],"casks":[]})";
const std::string question = "2 formula updates\n" + prompt;

// A signal sent while brew's call `call` ("outdated", "upgrade") goes on.
struct SignalCase {
    const char* call;
    int signal;
    const char* name;
};

class BrewConversation : public ::testing::Test, protected testing_support::TovalineSandbox {
protected:
    void SetUp() override {
        useHeldWitness();
        report(twoFormulae);
        writeFile(root() + "/yes", "y\n");
    }

    // What brew logged of its call that begins with `call`, up to the next call.
    std::vector<std::string> callLog(const std::string& call) const {
        std::vector<std::string> lines;
        bool in = false;
        for (const auto& line : testing_support::witnessLog(brewLogPath())) {
            if (line == "outdated --json=v2" || line == "upgrade") in = line.starts_with(call);
            if (in) lines.push_back(line);
        }
        return lines;
    }
    std::size_t linesOfCall(const std::string& call, const std::string& line) const {
        const auto lines = callLog(call);
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
    // Waits for brew's call to be set up (its signals caught), or to have logged `line`.
    bool waitForCall(const std::string& call, const std::string& line = "") const {
        for (int i = 0; i < 6000; ++i) {
            for (const auto& logged : callLog(call)) {
                if (line.empty() ? logged.starts_with("parent ") : logged == line) return true;
            }
            usleep(5000);
        }
        return false;
    }

    // A forced run with standard input from `in` and output into the file out.
    fault_process::Launch forced(const std::string& in) const {
        fault_process::Launch l;
        l.argv = {TOVALINE_BINARY, "--force"};
        l.environment = environment;
        l.in = fault_process::Stream::file(in);
        l.out = fault_process::Stream::file(root() + "/out");
        return l;
    }

    // Starts `launch` afresh (no record, no log, brew's calls held but those before `c.call`),
    // `send`s the signal of `c` once brew's call is set up, and lets the call go once brew got it.
    // How tovaline ended; nothing when it never came so far, or still ran (then it was killed).
    std::optional<fault_process::Ended> signalledDuringCall(
        const SignalCase& c, const fault_process::Launch& launch,
        const std::function<bool(pid_t)>& send) {
        record().remove();
        std::filesystem::remove(brewLogPath());
        for (const char* call : {"outdated", "upgrade"})
            std::filesystem::remove(root() + "/go." + call);
        if (c.call == std::string("upgrade")) letGo("outdated");
        const pid_t pid = fault_process::start(launch);
        const auto stop = [&](const std::string& why) {
            ADD_FAILURE() << why;
            (void)fault_process::waitAtMost(pid, 0);
            return std::optional<fault_process::Ended>();
        };
        if (!waitForCall(c.call)) return stop(std::string("brew's call never began: ") + c.call);
        if (!send(pid)) return stop("the signal was not sent");
        EXPECT_TRUE(waitForCall(c.call, std::string("got ") + c.name));
        letGo(c.call);
        return fault_process::waitAtMost(pid, 30);
    }
};

TEST_F(BrewConversation, BrewOutdatedGetsNoneOfTheTerminalsInputAndBrewUpgradeAllOfIt) {
    // brew outdated has nothing to ask and its output is captured: what the user types is the
    // answer's, or the shell's.
    letGo("outdated");
    letGo("upgrade");
    testing_support::PseudoTerminal terminal(80, 24);
    fault_process::Launch launch;
    launch.argv = {TOVALINE_BINARY};
    launch.environment = environment;
    fault_process::onTerminal(launch, terminal);
    // Typed ahead, and so thrown away once the question is shown: then the answer is read.
    terminal.typeAhead("typed ahead\n");
    const auto ended = fault_process::answerOnTerminal(terminal, fault_process::start(launch),
                                                       "Install updates? [Y/N] ", "y\n");
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, 0);
    EXPECT_EQ(linesOfCall("outdated", "stdin null device"), 1u);
    EXPECT_EQ(linesOfCall("upgrade", "stdin terminal"), 1u);
}

TEST_F(BrewConversation, TheSignalsIgnoredAtTheStartStayIgnoredForBrew) {
    // Under nohup, or with more ignored: brew outdated and brew upgrade start ignoring the same,
    // so that closing the terminal does not end the upgrade; and no more, though tovaline ignores
    // SIGINT and SIGQUIT itself during the upgrade.
    letGo("outdated");
    letGo("upgrade");
    struct Case {
        std::vector<int> ignored;
        std::string reported;
    };
    const Case cases[] = {
        {{}, "ignored:"},
        {{SIGHUP}, "ignored: HUP"},
        {{SIGTERM}, "ignored: TERM"},
        {{SIGHUP, SIGINT, SIGQUIT, SIGTERM}, "ignored: HUP INT QUIT TERM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        std::filesystem::remove(brewLogPath());
        auto launch = forced(root() + "/yes");
        launch.ignored = c.ignored;
        const auto ended = fault_process::waitAtMost(fault_process::start(launch), 30);
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->status, 0);
        EXPECT_EQ(linesOfCall("outdated", c.reported), 1u) << contentsOf(brewLogPath());
        EXPECT_EQ(linesOfCall("upgrade", c.reported), 1u) << contentsOf(brewLogPath());
    }
}

// A signal during brew outdated or brew upgrade, with brew going on until it is let go: it reaches
// brew once, and tovaline ends by it once brew has ended, having recorded the day only if the
// query was over.
const SignalCase signalCases[] = {
    {"outdated", SIGTERM, "TERM"}, {"outdated", SIGHUP, "HUP"},  {"outdated", SIGINT, "INT"},
    {"outdated", SIGQUIT, "QUIT"}, {"upgrade", SIGTERM, "TERM"}, {"upgrade", SIGHUP, "HUP"},
};

TEST_F(BrewConversation, ASignalSentToTovalineAloneReachesBrewOnce) {
    // `kill PID` from another terminal: brew could not have received it, so tovaline passes it on.
    for (const auto& c : signalCases) {
        SCOPED_TRACE(std::string(c.call) + ", " + c.name);
        const auto ended = signalledDuringCall(c, forced(root() + "/yes"), [&](pid_t pid) {
            testing_support::signalFromElsewhere(pid, c.signal);
            return true;
        });
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->signal, c.signal);
        EXPECT_EQ(linesOfCall(c.call, std::string("got ") + c.name), 1u);
        EXPECT_EQ(callLog(c.call).back(), "done");
        EXPECT_EQ(record().stored().has_value(), c.call == std::string("upgrade"));
    }
}

TEST_F(BrewConversation, ASignalToTheProcessGroupReachesBrewOnce) {
    // Sent to tovaline's job as a whole, as a shell passes a hangup on to its jobs: brew received
    // it already, and tovaline passes nothing on.
    for (const auto& c : signalCases) {
        SCOPED_TRACE(std::string(c.call) + ", " + c.name);
        auto launch = forced(root() + "/yes");
        launch.ownProcessGroup = true;
        const auto ended =
            signalledDuringCall(c, launch, [&](pid_t pid) { return kill(-pid, c.signal) == 0; });
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->signal, c.signal);
        EXPECT_EQ(linesOfCall(c.call, std::string("got ") + c.name), 1u);
        EXPECT_EQ(record().stored().has_value(), c.call == std::string("upgrade"));
    }
}

TEST_F(BrewConversation, AHelperHoldingBrewsOutputAfterItsWholeReportKeepsNothingWaiting) {
    // brew ends with its whole report, leaving a helper that holds the pipe a minute: the run
    // goes on at once, and the helper is still there when it is over.
    writeBrew(
        "#!/bin/sh\nsleep 60 & echo $! > \"$FAKE_BREW_LOG.helper\"\n"
        "cat \"$FAKE_BREW_REPORT\"\n");
    const pid_t pid = fault_process::start(forced("/dev/null"));
    const auto ended = fault_process::waitAtMost(pid, 30);
    const std::string helper = contentsOf(brewLogPath() + ".helper");
    ASSERT_FALSE(helper.empty());
    EXPECT_EQ(kill(std::stoi(helper), 0), 0) << "the helper was waited for";
    kill(std::stoi(helper), SIGKILL);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, 0);
    EXPECT_EQ(contentsOf(root() + "/out"), question);
    EXPECT_TRUE(record().stored());
}

TEST_F(BrewConversation, OutputThatCannotBeAReportIsReadNoFurtherThanThatAndEndsBrew) {
    // Endless output read for ever, or a brew that goes on after it has written what rules out a
    // report: at the first byte that does, reading stops and brew is ended.
    const std::string endlessBrackets = "yes '[' | tr -d '\\n'";
    const std::string cases[] = {
        "exec yes",
        endlessBrackets,
        "printf '{\"formulae\":'; " + endlessBrackets,
        "printf '{\"formulae\":[],\"casks\":[]}\\n{'; exec sleep 60",
        "echo 'Error: Homebrew is busy'; exec sleep 60",
    };
    for (const auto& body : cases) {
        SCOPED_TRACE(body);
        writeBrew("#!/bin/sh\n" + body + "\n");
        const auto ended = fault_process::waitAtMost(fault_process::start(forced("/dev/null")), 30);
        ASSERT_TRUE(ended) << "still reading";
        EXPECT_EQ(ended->status, 1);
        EXPECT_EQ(contentsOf(root() + "/out"), failed);
        EXPECT_EQ(record().stored(), std::nullopt) << record().where();
    }
}

TEST_F(BrewConversation, AnAnswerThatNeverEndsItsLineIsANo) {
    // Read no further than a terminal's line holds: no spinning on endless input, no upgrade.
    letGo("outdated");
    letGo("upgrade");
    for (const char* endless : {"/dev/zero", "/dev/full"}) {
        if (access(endless, R_OK) != 0) continue;  // macOS has no /dev/full
        SCOPED_TRACE(endless);
        std::filesystem::remove(brewLogPath());
        const auto ended = fault_process::waitAtMost(fault_process::start(forced(endless)), 30);
        ASSERT_TRUE(ended) << "still reading the answer";
        EXPECT_EQ(ended->status, 0);
        EXPECT_EQ(contentsOf(root() + "/out"), question);
        EXPECT_TRUE(callLog("upgrade").empty());
    }
}

}  // namespace
