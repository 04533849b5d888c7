#include "update/brew_client.h"

#include <gtest/gtest.h>

#include "support/fixed_terminal.h"
#include "update/waiting_line.h"
#include "update_fakes.h"

namespace {

using update::BrewOutdated;
using update::Summary;

TEST(BrewClient, SummaryByCounts) {
    struct Case {
        BrewOutdated counts;
        Summary summary;
    };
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
    EXPECT_EQ(update::getOutdated(processes, console, testing_support::FixedTerminal()),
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
        EXPECT_EQ(update::getOutdated(processes, console, testing_support::FixedTerminal()),
                  std::nullopt);
        EXPECT_EQ(console.out, "Error: failed to run brew\n");
        EXPECT_EQ(console.err, "");
    }
}

// A terminal that does not tell its size still gets the waiting line, at the width of a terminal
// that does not say; only where there is no terminal at all is nothing shown.
TEST(BrewClient, TheWaitingLineNeedsATerminalButNotItsSize) {
    const std::string line = "Checking for Homebrew updates...";
    const std::string shown = update::showing(line) + update::erasure(line, false);
    struct Case {
        const char* what;
        testing_support::FixedTerminal terminal;
        std::string out;
    };
    const Case cases[] = {
        {"no terminal", testing_support::FixedTerminal(), ""},
        {"a terminal without a size", testing_support::FixedTerminal::withoutSize(), shown},
        {"a terminal of 80 columns", testing_support::FixedTerminal(cli::WindowSize{80, 24}),
         shown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        update_fakes::FakeProcessRunner processes;
        update_fakes::FakeConsole console;
        processes.report = R"({"formulae":[],"casks":[]})";
        processes.slow = true;
        EXPECT_EQ(update::getOutdated(processes, console, c.terminal),
                  (Summary{"No updates available", false}));
        EXPECT_EQ(console.out, c.out);
    }
}

TEST(BrewClient, UpgradeRunsOnTheTerminalAndIgnoresFailure) {
    update_fakes::FakeProcessRunner processes;
    processes.startable = false;
    update::brewUpgrade(processes);
    EXPECT_EQ(processes.attached,
              (std::vector<std::vector<std::string>>{{"/usr/bin/env", "brew", "upgrade"}}));
}

}  // namespace
