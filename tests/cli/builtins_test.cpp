#include "cli/builtins.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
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
        Names hidden;
    };
    const std::vector<Case> cases = {
        {"the default pair",
         std::nullopt,
         std::nullopt,
         {shortName('h'), longName("help")},
         {longName("help-hidden")}},
        {"set above",
         Names{longName("usage")},
         std::nullopt,
         {longName("usage")},
         {longName("usage-hidden")}},
        {"none below", Names{longName("usage")}, Names{}, {}, {}},
        {"a short name has no hidden form",
         std::nullopt,
         Names{shortName('?')},
         {shortName('?')},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root.helpNames = c.root;
        child.helpNames = c.child;
        EXPECT_EQ(cli::helpNames({&root, &child}), c.names);
        EXPECT_EQ(cli::builtinNames(cli::builtin(cli::BuiltinRequest::HiddenHelp), {&root, &child}),
                  c.hidden);
    }
}

// The names that each request answers to where it is in force: the completion requests at the
// root only, the version flag below a command with a version text, help everywhere.
TEST(BuiltinNames, EachRequestOnTheRootAndBelowIt) {
    CommandDefinition root;
    root.typeName = "Tool";
    CommandDefinition child;
    child.typeName = "Child";
    CommandDefinition versioned = root;
    versioned.version = "1.0";
    using cli::BuiltinRequest;
    struct Case {
        BuiltinRequest request;
        Names atTheRoot;
        Names below;           // the root without a version text
        Names belowVersioned;  // the root with one
    };
    const Names help = {shortName('h'), longName("help")};
    const std::vector<Case> cases = {
        {BuiltinRequest::CompletionCallback, {}, {}, {}},
        {BuiltinRequest::CompletionScript, {longName("generate-completion-script")}, {}, {}},
        {BuiltinRequest::Version, {}, {}, {longName("version")}},
        {BuiltinRequest::Help, help, help, help},
        {BuiltinRequest::HiddenHelp,
         {longName("help-hidden")},
         {longName("help-hidden")},
         {longName("help-hidden")}},
        {BuiltinRequest::Dump,
         {longName("experimental-dump-help")},
         {longName("experimental-dump-help")},
         {longName("experimental-dump-help")}},
    };
    for (const Case& c : cases) {
        const cli::Builtin& request = cli::builtin(c.request);
        SCOPED_TRACE(static_cast<int>(c.request));
        EXPECT_EQ(request.request, c.request);
        EXPECT_EQ(cli::builtinNames(request, {&root}), c.atTheRoot);
        EXPECT_EQ(cli::builtinNames(request, {&root, &child}), c.below);
        EXPECT_EQ(cli::builtinNames(request, {&versioned, &child}), c.belowVersioned);
    }
    EXPECT_EQ(cli::builtin(BuiltinRequest::CompletionCallback).word, "---completion");
}

}  // namespace
