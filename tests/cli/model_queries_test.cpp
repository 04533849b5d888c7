/*
 * Checks how help names are resolved along a command path given from the outermost command to the
 * innermost. Each row puts a setting on the root and on the child, then compares the resolved
 * names and the hidden name that goes with them.
 */
#include "cli/model_queries.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using cli::CommandDefinition;
using cli::longName;
using cli::shortName;
using Names = std::vector<cli::Name>;

TEST(HelpNames, InnermostSettingWins) {
    CommandDefinition root;
    root.typeName = "Tool";
    CommandDefinition child;
    child.typeName = "Child";
    struct Case {
        const char* what;
        std::optional<Names> root;
        std::optional<Names> child;
        Names names;
        std::optional<cli::Name> hidden;
    };
    // An unset level inherits from above, while an empty list is a setting of its own and switches
    // the names off.
    const std::vector<Case> cases = {
        {"the default pair",
         std::nullopt,
         std::nullopt,
         {shortName('h'), longName("help")},
         longName("help-hidden")},
        {"set above",
         Names{longName("usage")},
         std::nullopt,
         {longName("usage")},
         longName("usage-hidden")},
        {"none below", Names{longName("usage")}, Names{}, {}, std::nullopt},
        {"a short name has no hidden form",
         std::nullopt,
         Names{shortName('?')},
         {shortName('?')},
         std::nullopt},
    };
    // The same two commands serve each row, so both settings are assigned on every pass; an unset
    // one clears what the row before left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root.helpNames = c.root;
        child.helpNames = c.child;
        EXPECT_EQ(cli::helpNames({&root, &child}), c.names);
        EXPECT_EQ(cli::hiddenHelpName({&root, &child}), c.hidden);
    }
}

}  // namespace
