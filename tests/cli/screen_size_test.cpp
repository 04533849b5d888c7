#include "cli/screen_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "support/map_environment.h"

namespace {

using cli::queryScreenSize;

constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();

constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();

// A screen that counts how often it is asked.
class CountingScreen final : public cli::Screen {
public:
    explicit CountingScreen(std::optional<cli::WindowSize> size) : size_(size) {}
    std::optional<cli::WindowSize> windowSize() const override {
        ++queries;
        return size_;
    }
    mutable int queries = 0;

private:
    std::optional<cli::WindowSize> size_;
};

TEST(QueryScreenSize, ReadsColumnsAndLinesExactlyAndFallsBackPerDimension) {
    const std::optional<cli::WindowSize> terminal120x40 = cli::WindowSize{120, 40};
    const std::optional<cli::WindowSize> noTerminal;
    struct Case {
        std::optional<std::string> columns;
        std::optional<std::string> lines;
        std::optional<cli::WindowSize> terminal;
        std::int64_t width;
        std::int64_t height;
    };
    const Case cases[] = {
        {"100", std::nullopt, noTerminal, 100, 25},  // piped output
        {"100", std::nullopt, terminal120x40, 100, 40},
        {"abc", std::nullopt, terminal120x40, 120, 40},
        {" 90", std::nullopt, terminal120x40, 120, 40},
        {"90 ", std::nullopt, terminal120x40, 120, 40},
        {"", std::nullopt, terminal120x40, 120, 40},
        {"9.5", std::nullopt, terminal120x40, 120, 40},
        {"0x10", std::nullopt, terminal120x40, 120, 40},
        {"+", std::nullopt, terminal120x40, 120, 40},
        {"-", std::nullopt, terminal120x40, 120, 40},
        {"++9", std::nullopt, terminal120x40, 120, 40},
        {"+90", std::nullopt, terminal120x40, 90, 40},
        {"0", std::nullopt, terminal120x40, 0, 40},
        {"-5", std::nullopt, terminal120x40, -5, 40},
        {"007", std::nullopt, terminal120x40, 7, 40},
        {"9223372036854775807", std::nullopt, noTerminal, most, 25},
        {"-9223372036854775808", std::nullopt, noTerminal, least, 25},
        {"9223372036854775808", std::nullopt, terminal120x40, 120, 40},
        {"-9223372036854775809", std::nullopt, terminal120x40, 120, 40},
        {"99999999999999999999999", std::nullopt, noTerminal, 80, 25},
        {std::nullopt, std::nullopt, noTerminal, 80, 25},  // redirected to a file
        {std::nullopt, std::nullopt, cli::WindowSize{0, 0}, 80, 25},
        {std::nullopt, std::nullopt, cli::WindowSize{0, 50}, 80, 50},
        {std::nullopt, std::nullopt, cli::WindowSize{132, 0}, 132, 25},
        {std::nullopt, "30", terminal120x40, 120, 30},
        {"60", "-3", terminal120x40, 60, -3},
        {"60", "x", noTerminal, 60, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("COLUMNS " + c.columns.value_or("(unset)") + ", LINES " +
                     c.lines.value_or("(unset)"));
        testing_support::MapEnvironment environment;
        if (c.columns) environment.set("COLUMNS", *c.columns);
        if (c.lines) environment.set("LINES", *c.lines);
        const CountingScreen terminal(c.terminal);
        const cli::ScreenSize size = queryScreenSize(environment, terminal);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
}

TEST(QueryScreenSize, AsksTheTerminalOnlyWhenADimensionIsMissingAndAnewEachTime) {
    testing_support::MapEnvironment environment({{"COLUMNS", "50"}, {"LINES", "10"}});
    const CountingScreen terminal(cli::WindowSize{120, 40});
    EXPECT_EQ(queryScreenSize(environment, terminal).width, 50);
    EXPECT_EQ(terminal.queries, 0);

    environment.unset("LINES");
    queryScreenSize(environment, terminal);
    queryScreenSize(environment, terminal);
    EXPECT_EQ(terminal.queries, 2);
}

}  // namespace
