#pragma once

#include <string>

#include "cli/errors.h"

namespace cli {

// What a completion request comes to: the text for standard output (the candidates, or a
// script), or an error, which the entry reports like every other error of the command line.
using CompletionAnswer = Result<std::string, ParseError>;

}  // namespace cli
