// tovaline's own command-line declaration keeps the invariants of every declaration: no name
// answers to two definitions, and every name a user can type is in all three completion scripts.

#include <gtest/gtest.h>

#include "support/declaration_invariants.h"
#include "update/tovaline_command.h"

namespace {

TEST(TovalineDeclaration, KeepsTheInvariantsOfEveryDeclaration) {
    testing_support::expectDeclarationInvariants(update::tovalineDefinition());
}

}  // namespace
