#include "update/brew_client.h"

#include <gtest/gtest.h>

#include "support/fixed_terminal.h"
#include "support/map_environment.h"
#include "update/waiting_line.h"
#include "update_fakes.h"

namespace {

using update::BrewOutdated;
using update::Summary;

const testing_support::MapEnvironment xterm{{{"TERM", "xterm"}}};

TEST(BrewClient, SummaryByCounts) {
    struct Case {
        BrewOutdated counts;
        Summary summary;
    };
    // A count of zero drops its line and a count of one takes the singular; the flag is false only
    // when both are zero. So {2, 5} gives two lines with no line feed at the end.
    const Case cases[] = {
        {{0, 0}, {"No updates available", false}},
        {{1, 0}, {"1 formula update", true}},
        {{3, 0}, {"3 formula updates", true}},
        {{0, 1}, {"1 cask update", true}},
        {{2, 5}, {"2 formula updates\n5 cask updates", true}},
        {{1, 1}, {"1 formula update\n1 cask update", true}},
        {{1000, 0}, {"1000 formula updates", true}},
        {{0, 12345678}, {"12345678 cask updates", true}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(update::summarize(c.counts), c.summary) << c.summary.message;
    }
}

TEST(BrewClient, AsksBrewThroughEnvAndReadsTheStream) {
    update_fakes::FakeProcessRunner processes;
    update_fakes::FakeConsole console;
    processes.report = R"({"formulae":[{"name":"git"}],"casks":[{"name":"firefox"},{}]})";
    processes.chunkSize = 3;
    EXPECT_EQ(update::getOutdated(processes, console, testing_support::FixedTerminal(), xterm),
              (Summary{"1 formula update\n2 cask updates", true}));
    EXPECT_EQ(
        processes.captured,
        (std::vector<std::vector<std::string>>{{"/usr/bin/env", "brew", "outdated", "--json=v2"}}));
    EXPECT_EQ(console.out, "");
}

TEST(BrewClient, NoReportIsTheOnlyMessage) {
    for (bool startable : {false, true}) {
        update_fakes::FakeProcessRunner processes;
        update_fakes::FakeConsole console;
        processes.startable = startable;
        processes.report = "garbage";
        EXPECT_EQ(update::getOutdated(processes, console, testing_support::FixedTerminal(), xterm),
                  std::nullopt);
        EXPECT_EQ(console.out, "Error: failed to run brew\n");
        EXPECT_EQ(console.err, "");
    }
}

// A terminal that does not tell its size still gets the waiting line, at the width of a terminal
// that does not say; where there is no terminal at all, or one that cannot move its cursor,
// nothing is shown.
TEST(BrewClient, TheWaitingLineNeedsATerminalThatMovesItsCursorButNotItsSize) {
    const std::string line = "Checking for Homebrew updates...";
    const std::string shown = update::showSequence(line) + update::eraseSequence(line, false);
    const testing_support::FixedTerminal eighty(cli::WindowSize{80, 24});
    const testing_support::MapEnvironment dumb{{{"TERM", "dumb"}}};
    const testing_support::MapEnvironment unset;
    struct Case {
        const char* what;
        testing_support::FixedTerminal terminal;
        const testing_support::MapEnvironment& environment;
        std::string out;
    };
    const Case cases[] = {
        {"no terminal", testing_support::FixedTerminal(), xterm, ""},
        {"a terminal without a size", testing_support::FixedTerminal::withoutSize(), xterm, shown},
        {"a terminal of 80 columns", eighty, xterm, shown},
        {"a dumb terminal", eighty, dumb, ""},
        {"a terminal that TERM does not name", eighty, unset, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        update_fakes::FakeProcessRunner processes;
        update_fakes::FakeConsole console;
        processes.report = R"({"formulae":[],"casks":[]})";
        processes.slow = true;
        EXPECT_EQ(update::getOutdated(processes, console, c.terminal, c.environment),
                  (Summary{"No updates available", false}));
        EXPECT_EQ(console.out, c.out);
    }
}

// The runner hears from the reader where the report is decided, and reads no further than
// a report that cannot be one.
TEST(BrewClient, TheRunnerIsToldWhenTheReportIsWholeOrUnusable) {
    using Progress = platform::OutputSink::Progress;
    struct Case {
        std::string report;
        std::vector<Progress> progress;
    };
    const Case cases[] = {
        {R"({"formulae":[],"casks":[]})", {Progress::Partial, Progress::Partial, Progress::Whole}},
        {"yes\nyes\nyes\n", {Progress::Unusable}},
        {R"({"formulae":[],"casks":[]}    garbage)",
         {Progress::Partial, Progress::Partial, Progress::Whole, Progress::Unusable}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        update_fakes::FakeProcessRunner processes;
        update_fakes::FakeConsole console;
        processes.report = c.report;
        processes.chunkSize = 10;
        (void)update::getOutdated(processes, console, testing_support::FixedTerminal(), xterm);
        EXPECT_EQ(processes.progress, c.progress);
    }
}

TEST(BrewClient, UpgradeRunsOnTheTerminalAndIgnoresFailure) {
    update_fakes::FakeProcessRunner processes;
    // Even with a failed start the call must return normally, having asked for the upgrade once.
    processes.startable = false;
    update::brewUpgrade(processes);
    EXPECT_EQ(processes.attached,
              (std::vector<std::vector<std::string>>{{"/usr/bin/env", "brew", "upgrade"}}));
}

}  // namespace
