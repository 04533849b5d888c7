#include "update/tovaline_command.h"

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
    cli::ArgumentDefinition& force = line->definition.arguments.emplace_back();
    force.kind = cli::ArgumentKind::Flag;
    force.names.push_back(cli::longName("force"));
    force.key = "force";
    force.help = "Skip the daily run check and run regardless.";
    line->force = &force;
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
