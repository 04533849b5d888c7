// tovaline's own command-line declaration keeps the invariants of every declaration: no name
// answers to two definitions, and every name a user can type is in all three completion scripts.

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "cli/entry.h"
#include "support/declaration_invariants.h"
#include "support/fixed_terminal.h"
#include "support/map_environment.h"
#include "update/tovaline_command.h"

namespace {

TEST(TovalineDeclaration, KeepsTheInvariantsOfEveryDeclaration) {
    testing_support::expectDeclarationInvariants(update::tovalineDefinition());
}

// The values are read by the declaration's handles, so a line parsed against a copy of the
// definition reads as one parsed against the definition itself.
TEST(TovalineDeclaration, ReadsALineParsedAgainstACopyOfTheDefinition) {
    const cli::CommandDefinition copy = update::tovalineDefinition();
    const testing_support::MapEnvironment environment;
    const testing_support::FixedTerminal terminal;
    for (const bool force : {false, true}) {
        const std::vector<std::string> arguments =
            force ? std::vector<std::string>{"--force"} : std::vector<std::string>{};
        const cli::Decision decision =
            cli::decideCommandLine(copy, arguments, environment, terminal);
        ASSERT_TRUE(std::holds_alternative<cli::ParsedValues>(decision));
        EXPECT_EQ(update::tovalineFromValues(std::get<cli::ParsedValues>(decision)).force, force);
    }
}

}  // namespace
