#pragma once

// The error report: message catalogue, help lines, and the report's layout.

#include <cstdint>
#include <string>

#include "cli/errors.h"
#include "cli/model.h"
#include "cli/outcome.h"

namespace cli {

// The message of an error, without the "Error: " label.
std::string errorMessage(const ParseError& error, const CommandPath& path);

// The "Help:" reminder for the kinds that have one; empty otherwise.
std::string errorHelpLine(const ParseError& error, const CommandPath& path);

// The whole usage-error outcome: error line, help line, usage message and help hint.
Outcome composeReport(const ParseError& error, const CommandPath& path);

// The report of an error on an empty command line: the whole help screen, laid out for
// `screenWidth`, in place of the usage message and the hint.
Outcome composeEmptyLineReport(const ParseError& error, const CommandPath& path,
                               std::int64_t screenWidth);

}  // namespace cli
