#pragma once

// Invariants that every command-line declaration must keep, checked over the declaration itself
// rather than over one expected text: the library's own check of the definition finds nothing
// (no two definitions or subcommands of a command answer to the same name, built-in requests
// included), and every name a user can type is offered by all three completion scripts while no
// hidden or private one is. Header-only, so that the cli tests and
// the update tests, which hold tovaline's own declaration, both use it.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "cli/completion/shells.h"
#include "cli/definition_check.h"
#include "cli/description.h"
#include "cli/model.h"

namespace testing_support {

namespace invariants_detail {

// How each script writes a name it offers: bash and zsh as typed, among blanks, quotes,
// brackets and braces; fish as `complete` options (-l 'name', -s 'n', -o 'name').
inline bool isOffered(const std::string& script, const std::string& shell, const cli::Name& name) {
    if (shell == "fish") {
        const char* option = name.kind == cli::NameKind::Long    ? "-l '"
                             : name.kind == cli::NameKind::Short ? "-s '"
                                                                 : "-o '";
        return script.find(option + name.name + "'") != std::string::npos;
    }
    const std::string written =
        std::regex_replace(name.written(), std::regex(R"([^\w-])"), R"(\$&)");
    return std::regex_search(script,
                             std::regex("(^|[\\s'\"({,*|])" + written + "($|[\\s'\")},\\[:|])"));
}

inline bool isOfferedWord(const std::string& script, const std::string& word) {
    const std::string escaped = std::regex_replace(word, std::regex(R"([^\w-])"), R"(\$&)");
    return std::regex_search(script, std::regex("(^|[\\s'])" + escaped + "($|[\\s':])"));
}

struct Offers {
    std::vector<cli::Name> names;          // of displayed arguments of displayed commands
    std::vector<cli::Name> unseen;         // of hidden and private arguments, or of hidden commands
    std::vector<std::string> subcommands;  // displayed ones
};

inline void collect(const cli::CommandDescription& command, bool displayed, Offers& offers) {
    for (const cli::ArgumentDescription& argument : command.arguments) {
        auto& into = displayed && argument.shouldDisplay ? offers.names : offers.unseen;
        into.insert(into.end(), argument.names.begin(), argument.names.end());
    }
    for (const cli::CommandDescription& subcommand : command.subcommands) {
        const bool shown = displayed && subcommand.shouldDisplay;
        if (shown) offers.subcommands.push_back(subcommand.commandName);
        collect(subcommand, shown, offers);
    }
}

}  // namespace invariants_detail

// The library's own check of the definition finds nothing.
inline void expectWellFormed(const cli::CommandDefinition& root) {
    for (const cli::DefinitionProblem& problem : cli::checkDefinition(root)) {
        ADD_FAILURE() << cli::describeProblem(problem);
    }
}

// The definition, once the library's check has found nothing in it: for the tests' own
// definitions, which they then parse, render and describe.
inline cli::CommandDefinition wellFormed(cli::CommandDefinition root) {
    expectWellFormed(root);
    return root;
}

inline void expectDeclarationInvariants(const cli::CommandDefinition& root) {
    using namespace invariants_detail;
    expectWellFormed(root);

    const cli::ToolDescription description = cli::describeTool({&root});
    Offers offers;
    collect(description.command, true, offers);
    for (const cli::Shell each : cli::supportedShells()) {
        const std::string shell(cli::shellName(each));
        const std::string script = cli::generateScript(each, description);
        SCOPED_TRACE(shell + " script");
        for (const cli::Name& name : offers.names) {
            EXPECT_TRUE(isOffered(script, shell, name)) << name.written() << " is not offered";
        }
        // A hidden name that some displayed argument also has is offered for that one.
        for (const cli::Name& name : offers.unseen) {
            if (std::find(offers.names.begin(), offers.names.end(), name) != offers.names.end()) {
                continue;
            }
            EXPECT_FALSE(isOffered(script, shell, name)) << name.written() << " is offered";
        }
        for (const std::string& subcommand : offers.subcommands) {
            EXPECT_TRUE(isOfferedWord(script, subcommand)) << subcommand << " is not offered";
        }
    }
}

}  // namespace testing_support
