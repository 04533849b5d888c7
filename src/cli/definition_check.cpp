#include "cli/definition_check.h"

#include <set>

#include "cli/builtins.h"
#include "cli/command_name.h"
#include "cli/model_queries.h"
#include "cli/strings.h"

namespace cli {

namespace {

// Every name that the command line of the path's last command answers to: the command's own
// definitions, then the built-in requests in force on the path.
std::vector<std::string> namesAnswered(const CommandPath& path) {
    std::vector<std::string> names;
    for (const ArgumentDefinition& argument : path.back()->arguments) {
        if (!argument.isNamed()) continue;
        for (const Name& name : argument.names) names.push_back(name.written());
    }
    const BuiltinNamesInForce inForce(path);
    for (const Builtin& builtin : builtins) {
        for (const Name& name : inForce.of(builtin)) names.push_back(name.written());
    }
    return names;
}

void add(std::vector<DefinitionProblem>& problems, DefinitionProblem::Kind kind,
         const std::vector<std::string>& commandPath, std::string name) {
    problems.push_back({kind, commandPath, std::move(name)});
}

void check(const CommandPath& path, std::vector<DefinitionProblem>& problems) {
    const CommandDefinition& command = *path.back();
    const std::vector<std::string> commandNames = commandPathNames(path);
    std::set<std::string> seen;
    for (const std::string& name : namesAnswered(path)) {
        if (!seen.insert(name).second) {
            add(problems, DefinitionProblem::Kind::DuplicateName, commandNames, name);
        }
    }
    std::set<std::string> words;
    for (const CommandDefinition* subcommand : subcommandsOf(command)) {
        std::vector<std::string> own = subcommand->aliases;
        own.insert(own.begin(), commandName(*subcommand));
        for (std::string& word : own) {
            if (!words.insert(word).second) {
                add(problems, DefinitionProblem::Kind::DuplicateSubcommand, commandNames,
                    std::move(word));
            }
        }
    }
    if (command.defaultSubcommand &&
        subcommandNamed(command, *command.defaultSubcommand) == nullptr) {
        add(problems, DefinitionProblem::Kind::UnknownDefaultSubcommand, commandNames,
            *command.defaultSubcommand);
    }
    for (const CommandDefinition* subcommand : subcommandsOf(command)) {
        CommandPath below = path;
        below.push_back(subcommand);
        check(below, problems);
    }
}

}  // namespace

std::vector<DefinitionProblem> checkDefinition(const CommandDefinition& root) {
    std::vector<DefinitionProblem> problems;
    check({&root}, problems);
    return problems;
}

std::string describeProblem(const DefinitionProblem& problem) {
    const std::string command = join(problem.commandPath, " ");
    switch (problem.kind) {
        case DefinitionProblem::Kind::DuplicateName:
            return concat(
                {"The command '", command, "' has two definitions named '", problem.name, "'"});
        case DefinitionProblem::Kind::DuplicateSubcommand:
            return concat(
                {"The command '", command, "' has two subcommands named '", problem.name, "'"});
        case DefinitionProblem::Kind::UnknownDefaultSubcommand:
            return concat({"The command '", command, "' has no subcommand '", problem.name,
                           "' to be its default"});
    }
    return {};
}

}  // namespace cli
