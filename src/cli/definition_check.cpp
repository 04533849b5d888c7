#include "cli/definition_check.h"

#include <set>

#include "cli/builtins.h"
#include "cli/model_queries.h"
#include "cli/parser.h"
#include "cli/strings.h"

namespace cli {

namespace {

// Every name that the command line of the path's last command answers to: the command's own
// definitions, then the built-in requests in force on the path, the flags that are listed but
// not answered included, since a program that gives one of those a meaning of its own would
// lose it to the library's.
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

void check(const CommandPath& path, std::vector<DefinitionProblem>& problems) {
    const CommandDefinition& command = *path.back();
    const std::vector<std::string> commandNames = commandPathNames(path);
    std::set<std::string> seen;
    for (const std::string& name : namesAnswered(path)) {
        if (seen.insert(name).second) continue;
        DefinitionProblem problem;
        problem.kind = DefinitionProblem::Kind::DuplicateName;
        problem.commandPath = commandNames;
        problem.name = name;
        problems.push_back(std::move(problem));
    }
    for (const ArgumentDefinition& argument : command.arguments) {
        if (isImplementedStrategy(argument.parsingStrategy)) continue;
        DefinitionProblem problem;
        problem.kind = DefinitionProblem::Kind::UnimplementedStrategy;
        problem.commandPath = commandNames;
        problem.key = argument.key;
        problem.strategy = argument.parsingStrategy;
        problems.push_back(std::move(problem));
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
        case DefinitionProblem::Kind::UnimplementedStrategy:
            return concat({"The argument '", problem.key, "' of the command '", command,
                           "' uses the parsing strategy '", parsingStrategyWord(problem.strategy),
                           "', which the parser does not implement"});
    }
    return {};
}

}  // namespace cli
