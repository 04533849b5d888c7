#include "update/tovaline_command.h"

#include "cli/declaration.h"

namespace update {

namespace {

// The definition, and the handles by which the parsed line is read.
struct CommandLine {
    cli::CommandDefinition definition;
    cli::FlagHandle force;
};

CommandLine declareCommandLine() {
    cli::CommandDeclaration tovaline("Tovaline");
    CommandLine line;
    line.force = tovaline.add(cli::flag("force", {cli::longName("force")},
                                        "Skip the daily run check and run regardless."));
    line.definition = std::move(tovaline).definition();
    return line;
}

const CommandLine& commandLine() {
    static const CommandLine line = declareCommandLine();
    return line;
}

}  // namespace

const cli::CommandDefinition& tovalineDefinition() { return commandLine().definition; }

Tovaline tovalineFromValues(const cli::ParsedValues& values) {
    Tovaline command;
    command.force = values.flag(commandLine().force);
    return command;
}

}  // namespace update
