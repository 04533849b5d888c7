#include "cli/completion/script_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fixed texts of the scripts are full of the shells' own "@": only a hole that is named
// may change, and what fills it is never read as another hole.
TEST(ScriptText, FillHolesTouchesOnlyNamedHoles) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"@PREFIX@_complete() {", "__rig_complete() {"},
        {"@PREFIX@@PREFIX@", "__rig__rig"},
        {R"("${COMP_WORDS[@]}" "${@}" "${@:#(|:*)}")",
         R"("${COMP_WORDS[@]}" "${@}" "${@:#(|:*)}")"},
        {"'!*.@(@EXTENSIONS@)'", "'!*.@(tar.gz|zip)'"},
        {"[@]@PREFIX@", "[@]__rig"},
        {"@UNKNOWN@ @prefix@ @@ @", "@UNKNOWN@ @prefix@ @@ @"},
        {"@VALUE@ then @PREFIX@", "@PREFIX@ then __rig"},
        {"@PREFIX", "@PREFIX"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            cli::fillHoles(
                c.text, {{"PREFIX", "__rig"}, {"EXTENSIONS", "tar.gz|zip"}, {"VALUE", "@PREFIX@"}}),
            c.expected)
            << c.text;
    }
}

}  // namespace
