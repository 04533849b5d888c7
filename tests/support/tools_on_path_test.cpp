#include "support/tools_on_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The allowance of a CI machine names whole programs: fish is not tmux's prefix or fishy's.
TEST(ToolsOnPath, TheAllowanceNamesWholeWords) {
    struct Case {
        std::string list;
        std::string tool;
        bool named;
    };
    const std::vector<Case> cases = {
        {"fish tmux", "fish", true},  {"fish tmux", "tmux", true}, {"  fish\ttmux  ", "tmux", true},
        {"fish tmux", "bash", false}, {"fishy", "fish", false},    {"fish", "fishy", false},
        {"tmux-next", "tmux", false}, {"", "fish", false},         {"   ", "fish", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(testing_support::namesTool(c.list, c.tool), c.named)
            << "'" << c.tool << "' in '" << c.list << "'";
    }
}

}  // namespace
