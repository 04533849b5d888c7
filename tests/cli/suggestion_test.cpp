#include "cli/suggestion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/builders.h"

namespace {

using cli::ArgumentDefinition;
using cli::CommandDefinition;
using cli::flag;
using cli::longName;
using cli::Name;
using cli::shortName;
using cli::singleDashName;

TEST(Suggestion, NearestDefaultVisibleLongNameFirstOnATie) {
    ArgumentDefinition hidden = flag("forge", {longName("forge")});
    hidden.visibility = cli::Visibility::Hidden;
    const CommandDefinition tool = cli::command(
        "Tool", {flag("fork", {shortName('f'), longName("fork")}), flag("form", {longName("form")}),
                 hidden, flag("fo", {singleDashName("fo")})});
    struct Case {
        Name unknown;
        std::optional<Name> suggestion;
    };
    const Case cases[] = {
        {longName("forx"), longName("fork")},  // "--fork" and "--form" both 1: first wins
        {longName("forme"), longName("form")},
        {longName("forge"), longName("fork")},  // the hidden one is no candidate
        {shortName('g'), std::nullopt},         // short names get none
        {singleDashName("f"), singleDashName("fo")},
        {longName("zzzzzz"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unknown.written());
        EXPECT_EQ(cli::suggestName(c.unknown, tool), c.suggestion);
    }
}

TEST(EditDistance, CountsGraphemeClusters) {
    struct Case {
        std::string a;
        std::string b;
        std::size_t distance;
    };
    const Case cases[] = {
        {"", "", 0},
        {"", "abc", 3},
        {"abc", "", 3},
        {"same", "same", 0},
        {"--force", "--forc", 1},
        {"--force", "-forc", 2},
        {"--force", "--bogus", 4},
        {"--force", "--foo", 3},
        {"--force", "--fix", 4},
        {"--force", "--f", 4},
        {"--force", "--FORCE", 5},
        {"--force", "--Force", 1},
        {"--force", "--hlep", 5},
        {"kitten", "sitting", 3},
        {"flaw", "lawn", 2},
        {"abcdef", "azcdyf", 2},
        {"e\xcc\x81", "e", 1},         // e + combining acute is one character
        {"e\xcc\x81", "\xc3\xa9", 1},  // compared exactly, not normalised
        {"caf\xc3\xa9", "cafe\xcc\x81", 1},
        {"e\xcc\x81x", "e\xcc\x81y", 1},
        {"\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa", "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7", 1},  // flags
        {"\xff\xfe", "\xff", 1},
        {"a\xe2\x82", "a\xe2\x82\xac", 2},  // truncated: two characters vs one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        // "--force" to "-forc" is 2, for example: one dash and the last e are removed.
        EXPECT_EQ(cli::editDistance(c.a, c.b), c.distance);
        // Swapping the arguments must not change the result, so a row needs only one direction.
        EXPECT_EQ(cli::editDistance(c.b, c.a), c.distance);
    }
}

}  // namespace
