#include "update/tovaline_command.h"

#include <cstddef>
#include <vector>

namespace update {

namespace {

// The definition and, into it, each of the program's own arguments, by which the parsed values
// are read.
struct CommandLine {
    cli::CommandDefinition definition;
    const cli::ArgumentDefinition* force = nullptr;
};

// Built in place, where it stays: moving a definition member by member costs as much as
// building it.
const CommandLine* makeCommandLine() {
    auto* line = new CommandLine;
    line->definition.typeName = "Tovaline";
    std::vector<cli::ArgumentDefinition>& arguments = line->definition.arguments;

    const std::size_t force = arguments.size();
    cli::ArgumentDefinition& forceFlag = arguments.emplace_back();
    forceFlag.kind = cli::ArgumentKind::Flag;
    forceFlag.names.push_back(cli::longName("force"));
    forceFlag.key = "force";
    forceFlag.help = "Skip the daily run check and run regardless.";

    // Only now that every argument is declared do their addresses stay: each emplace_back may
    // move those before it.
    line->force = &arguments[force];
    return line;
}

const CommandLine& commandLine() {
    // Never destroyed: a destructor registered with atexit would cost every start, and most
    // starts end a moment later having done nothing else.
    static const CommandLine& line = *makeCommandLine();
    return line;
}

}  // namespace

const cli::CommandDefinition& tovalineDefinition() { return commandLine().definition; }

Tovaline tovalineFromValues(const cli::ParsedValues& values) {
    Tovaline command;
    command.force = values.has(*commandLine().force);
    return command;
}

}  // namespace update
