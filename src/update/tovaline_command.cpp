#include "update/tovaline_command.h"

namespace update {

namespace {

constexpr const char* kForceKey = "force";

// Built in place, where it stays: moving a definition member by member costs as much as
// building it.
const cli::CommandDefinition* makeDefinition() {
    auto* command = new cli::CommandDefinition;
    command->typeName = "Tovaline";
    cli::ArgumentDefinition& force = command->arguments.emplace_back();
    force.kind = cli::ArgumentKind::Flag;
    force.names.push_back(cli::longName(kForceKey));
    force.key = kForceKey;
    force.help = "Skip the daily run check and run regardless.";
    return command;
}

}  // namespace

const cli::CommandDefinition& tovalineDefinition() {
    // Never destroyed: a destructor registered with atexit would cost every start, and most
    // starts end a moment later having done nothing else.
    static const cli::CommandDefinition& definition = *makeDefinition();
    return definition;
}

Tovaline tovalineFromValues(const cli::ParsedValues& values) {
    Tovaline command;
    command.force = values.has(kForceKey);
    return command;
}

}  // namespace update
