#include "update/tovaline_command.h"

#include "cli/declaration.h"

namespace update {

namespace {

// The declaration, and the handles by which the parsed line is read.
struct CommandLine {
    cli::CommandDeclaration tovaline{"Tovaline"};
    cli::FlagHandle force = tovaline.flag("force", {cli::longName("force")},
                                          "Skip the daily run check and run regardless.");
};

const CommandLine& commandLine() {
    // Never destroyed: its destructor at exit would cost every built-in request about 700
    // instructions (bench/startup.sh).
    static const CommandLine& line = *new CommandLine;
    return line;
}

}  // namespace

const cli::CommandDefinition& tovalineDefinition() { return commandLine().tovaline.definition(); }

Tovaline tovalineFromValues(const cli::ParsedValues& values) {
    Tovaline command;
    command.force = values.flag(commandLine().force);
    return command;
}

}  // namespace update
