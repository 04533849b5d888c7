/*
 * Pins the text that completion scripts hand back to the program: the callback's argument line and
 * the identifiers that name an argument in it. Identifiers are written and then parsed again, and
 * a table of odd ones shows where the parser draws its limits.
 */
#include "cli/completion/protocol.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(CompletionProtocol, CallbackArgumentsNameTheCommandsBelowTheTop) {
    EXPECT_EQ(cli::callbackArguments({"rig"}, "--tag"), "---completion -- --tag");
    EXPECT_EQ(cli::callbackArguments({"rig", "remote", "add"}, "positional@0"),
              "---completion remote add -- positional@0");
}

// What the scripts write, the callback reads back as the same argument.
TEST(CompletionProtocol, IdentifiersReadBackAsWritten) {
    EXPECT_EQ(cli::namedArgumentIdentifier(cli::longName("tag")), "--tag");
    EXPECT_EQ(cli::namedArgumentIdentifier(cli::singleDashName("level")), "-level");
    EXPECT_EQ(cli::namedArgumentIdentifier(std::nullopt), "---");
    for (const std::size_t index : {0u, 1u, 12u}) {
        const std::string identifier = cli::positionalArgumentIdentifier(index);
        EXPECT_EQ(identifier, "positional@" + std::to_string(index));
        EXPECT_EQ(cli::positionalArgumentIndex(identifier), index);
    }

    struct Case {
        std::string identifier;
        bool positional;
        std::optional<std::size_t> index;
    };
    // The case-sensitive prefix alone makes an identifier positional; what follows decides only
    // whether it has an index. Leading zeros are accepted, so `007` gives 7, while signs, blanks,
    // trailing letters and a number beyond 64 bits give none.
    const std::vector<Case> cases = {
        {"positional@007", true, 7},
        {"positional@", true, std::nullopt},
        {"positional@-1", true, std::nullopt},
        {"positional@+1", true, std::nullopt},
        {"positional@ 0", true, std::nullopt},
        {"positional@1x", true, std::nullopt},
        {"positional@99999999999999999999", true, std::nullopt},
        {"Positional@0", false, std::nullopt},
        {"mode", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(cli::isPositionalArgumentIdentifier(c.identifier), c.positional);
        EXPECT_EQ(cli::positionalArgumentIndex(c.identifier), c.index);
    }
}

}  // namespace
