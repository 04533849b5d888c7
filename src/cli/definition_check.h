#pragma once

// The library's own check of a command definition: the faults of a program's declaration, found
// before any command line is parsed against it. Debug builds run it at the start of the main
// entry; the tests run it over every definition they build.

#include <string>
#include <vector>

#include "cli/model.h"

namespace cli {

struct DefinitionProblem {
    enum class Kind {
        // Two definitions of one command answer to the same name, built-in requests included:
        // the later one could never be given.
        DuplicateName,
        // Two subcommands of one command answer to the same word, name or alias.
        DuplicateSubcommand,
        // The default subcommand is none of the command's subcommands.
        UnknownDefaultSubcommand,
    };
    Kind kind = Kind::DuplicateName;
    std::vector<std::string> commandPath;  // the command's path, by name, from the root
    std::string name;  // the name as written, the subcommand's word, the default's name
    friend bool operator==(const DefinitionProblem&, const DefinitionProblem&) = default;
};

// Every problem of the definition and of the commands below it, in the order of the tree.
std::vector<DefinitionProblem> checkDefinition(const CommandDefinition& root);

// One line that says what is wrong and where.
std::string describeProblem(const DefinitionProblem& problem);

}  // namespace cli
