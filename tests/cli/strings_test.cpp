#include "cli/strings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();

constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();

// The sign rules of the one decimal parser; its digits and range are tested through COLUMNS.
TEST(ParseDecimal, LeadingPlusOnlyWhereTheCallerAllowsIt) {
    using cli::LeadingPlus;
    struct Case {
        std::string text;
        std::optional<std::int64_t> allowed;
        std::optional<std::int64_t> refused;
    };
    const std::vector<Case> cases = {
        {"+1", 1, std::nullopt},
        {"-1", -1, -1},
        {"-0", 0, 0},
        {"+", std::nullopt, std::nullopt},
        {"+-1", std::nullopt, std::nullopt},
        {"+9223372036854775807", most, std::nullopt},
        {"-9223372036854775808", least, least},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cli::parseDecimal(c.text, LeadingPlus::Allowed), c.allowed);
        EXPECT_EQ(cli::parseDecimal(c.text, LeadingPlus::Refused), c.refused);
    }
}

}  // namespace
