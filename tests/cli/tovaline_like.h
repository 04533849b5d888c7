#pragma once

// The library's view of tovaline: its one flag and nothing else. The tests of the description,
// the dump and the completion requests use it, since the cli tests do not link the program.

#include "cli/model.h"

namespace testing_support {

inline cli::CommandDefinition tovalineLike() {
    cli::ArgumentDefinition force;
    force.kind = cli::ArgumentKind::Flag;
    force.names = {cli::longName("force")};
    force.key = "force";
    force.help = "Skip the daily run check and run regardless.";

    cli::CommandDefinition command;
    command.typeName = "Tovaline";
    command.arguments.push_back(std::move(force));
    return command;
}

}  // namespace testing_support
