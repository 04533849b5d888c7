// Invariants over declarations, and over the generators for every completion kind.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/completion/bash_script.h"
#include "cli/completion/fish_script.h"
#include "cli/completion/zsh_script.h"
#include "cli/description.h"
#include "support/builders.h"
#include "support/declaration_invariants.h"
#include "support/sample_command.h"

namespace {

using Kind = cli::CompletionKind::Kind;
namespace described = testing_support::described;

TEST(Declaration, OneFlagAndSampleCommandsKeepTheInvariants) {
    {
        SCOPED_TRACE("sweep");
        testing_support::expectDeclarationInvariants(testing_support::oneFlagCommand());
    }
    {
        SCOPED_TRACE("sample-tool");
        testing_support::expectDeclarationInvariants(testing_support::sampleCommand());
    }
}

// The checks above can fail: a clash is caught, and a name is found only as a whole word.
TEST(Declaration, TheInvariantsCatchAClashAndMatchWholeNames) {
    cli::CommandDefinition clash = testing_support::oneFlagCommand();
    clash.arguments.push_back(cli::flag("host", {cli::shortName('h')}));
    EXPECT_NONFATAL_FAILURE(testing_support::expectDeclarationInvariants(clash),
                            "has two definitions named '-h'");

    const cli::CommandDefinition sweep = testing_support::oneFlagCommand();
    const cli::ToolDescription description = cli::describeTool({&sweep});
    const std::vector<std::pair<std::string, std::string>> scripts = {
        {"bash", cli::generateBashScript(description)},
        {"zsh", cli::generateZshScript(description)},
        {"fish", cli::generateFishScript(description)},
    };
    using testing_support::invariants_detail::isOffered;
    for (const auto& [shell, script] : scripts) {
        SCOPED_TRACE(shell);
        EXPECT_TRUE(isOffered(script, shell, cli::longName("force")));
        EXPECT_FALSE(isOffered(script, shell, cli::longName("forc")));
        EXPECT_FALSE(isOffered(script, shell, cli::shortName('f')));
        EXPECT_FALSE(isOffered(script, shell, cli::longName("help-hidden")));
    }
}

// Every kind with a payload that shows in the scripts; the switch has no default, so a kind
// added to the model does not compile here until it is given one.
std::optional<cli::CompletionDescription> completionOf(Kind kind) {
    switch (kind) {
        case Kind::Default:
            // The scripts for this kind equal those for no completion at all, which is why the
            // loop over the kinds starts at `List`.
            return std::nullopt;
        case Kind::List:
            return described::completion(kind, {"red", "green"});
        case Kind::File:
            return described::completion(kind, {"txt"});
        case Kind::ShellCommand:
            return described::completion(kind, {}, "printf '%s\\n' a b");
        case Kind::Directory:
        case Kind::Custom:
        case Kind::CustomAsync:
        case Kind::CustomDeprecated:
            return described::completion(kind);
    }
    // Reached only for a value that is no enumerator; each case above returns.
    return std::nullopt;
}

// The completion is put on an option and on a positional argument alike. The result is ordered
// bash, zsh, fish, and the caller's `shells` must keep that order because both are read with one
// index.
std::vector<std::string> scriptsFor(std::optional<cli::CompletionDescription> completion) {
    cli::ToolDescription tool;
    tool.command.commandName = "kinds";
    tool.command.arguments = {described::option({cli::longName("value")}, "A value.", completion),
                              described::positional("word", completion)};
    return {cli::generateBashScript(tool), cli::generateZshScript(tool),
            cli::generateFishScript(tool)};
}

TEST(Declaration, EveryCompletionKindIsHandledByEveryGenerator) {
    const std::vector<std::string> none = scriptsFor(std::nullopt);
    const std::vector<std::string> shells = {"bash", "zsh", "fish"};
    // The kinds are walked by numeric value, so one is tested only if it lies between these two
    // enumerators.
    for (int k = static_cast<int>(Kind::List); k <= static_cast<int>(Kind::CustomDeprecated); ++k) {
        const auto kind = static_cast<Kind>(k);
        SCOPED_TRACE("kind " + std::to_string(k));
        const std::vector<std::string> scripts = scriptsFor(completionOf(kind));
        for (std::size_t shell = 0; shell < shells.size(); ++shell) {
            // Any difference from the script without a completion counts as handling the kind;
            // whether the script then behaves correctly is not checked here.
            EXPECT_NE(scripts[shell], none[shell]) << shells[shell] << " ignores the kind";
        }
    }
}

}  // namespace
