#include "update/tovaline_command.h"

namespace update {

namespace {

constexpr const char* kForceKey = "force";

cli::CommandDefinition makeDefinition() {
    cli::ArgumentDefinition force;
    force.kind = cli::ArgumentKind::Flag;
    force.names = {cli::longName(kForceKey)};
    force.key = kForceKey;
    force.help = "Skip the daily run check and run regardless.";

    cli::CommandDefinition command;
    command.typeName = "Tovaline";
    command.arguments.push_back(std::move(force));
    return command;
}

}  // namespace

const cli::CommandDefinition& tovalineDefinition() {
    static const cli::CommandDefinition definition = makeDefinition();
    return definition;
}

Tovaline tovalineFromValues(const cli::ParsedValues& values) {
    Tovaline command;
    command.force = values.has(kForceKey);
    return command;
}

}  // namespace update
