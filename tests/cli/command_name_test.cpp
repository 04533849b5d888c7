/*
 * Checks that a command's name is derived from its type name as lower-case words joined by dashes,
 * unless a name is set.
 */
#include "cli/command_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CommandName, DerivedFromTheTypeName) {
    struct Case {
        std::string typeName;
        std::string name;
    };
    // A run of capitals stays together up to the one that starts a lower-case word, and a digit
    // stays with the word before it.
    const Case cases[] = {
        {"Tovaline", "tovaline"},
        {"XMLReader", "xml-reader"},
        {"ABC", "abc"},
        {"Check2Go", "check2-go"},
        {"", ""},
        {"A", "a"},
        {"lower", "lower"},
        {"RepoTool", "repo-tool"},
        {"HTTPServer2Go", "http-server2-go"},
        {"ABc", "a-bc"},
        {"Check-Out", "check-out"},  // a dash ends a word without adding another
        {"GetURLs", "get-ur-ls"},    // the last capital before a lower-case letter starts a word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        EXPECT_EQ(cli::commandNameFromTypeName(c.typeName), c.name);
    }
}

// The derived name is checked first, so the second expectation shows the set name replacing it.
TEST(CommandName, ConfiguredNameWins) {
    cli::CommandDefinition command;
    command.typeName = "XMLReader";
    EXPECT_EQ(cli::commandName(command), "xml-reader");
    command.name = "reader";
    EXPECT_EQ(cli::commandName(command), "reader");
}

}  // namespace
