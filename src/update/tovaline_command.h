#pragma once

// The command line of tovaline, declared in this one place: the parser, the help screen, the
// error messages, the JSON dump and the completion scripts all read it from here.

#include "cli/model.h"
#include "cli/parser.h"
#include "update/tovaline.h"

namespace update {

// The command definition of tovaline: the flag --force and nothing else of its own.
const cli::CommandDefinition& tovalineDefinition();

// The command value for a command line parsed against tovalineDefinition().
Tovaline tovalineFromValues(const cli::ParsedValues& values);

}  // namespace update
