#pragma once

// The process's way in and out: the main entry runs the command line through its steps in a
// fixed order, and every request that the interface answers itself ends in the exit step.

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/completion/answer.h"
#include "cli/errors.h"
#include "cli/model.h"
#include "cli/outcome.h"
#include "cli/parser.h"
#include "cli/ports.h"

namespace cli {

// The services of the system that the command line reads and writes.
struct EntryServices {
    Output& output;
    const Environment& environment;
    const Screen& screen;
};

// The program's own check of a parsed line, run once the line is otherwise complete: it builds
// the command's value (converting values may fail) and validates it. Nothing: accepted; a
// refusal in the program's words is a ValidationFailure.
using Validation = std::function<std::optional<ParseError>(const ParsedValues&)>;

// Runs the command with the parsed values and gives the process's exit status.
using RunCommand = std::function<int(const ParsedValues&)>;

// How a command line ends: an outcome for the exit step, or the command runs with these values.
using Decision = std::variant<Outcome, ParsedValues>;

// Every step short of running the command, in their order (the first argument's requests, the
// split, the requests before the commands' own arguments, the parse, the program's validation).
// Reads only what it is given; writes nothing.
Decision decideCommandLine(const CommandDefinition& root, const std::vector<std::string>& arguments,
                           const Environment& environment, const Screen& screen,
                           const Validation& validate = {});

// The outcome of a completion request's answer: its text as a clean exit, or its error's report.
Outcome completionOutcome(CompletionAnswer answer, const CommandPath& path);

// The arguments after the program name. The program name is never used: the interface names
// the command by its own name, whatever the file it was started from is called.
std::vector<std::string> argumentsOf(int argc, const char* const* argv);

// Writes the outcome's text followed by one line feed on its stream; nothing when it is empty.
void writeOutcome(const Outcome& outcome, Output& output);

// Writes the outcome and closes standard output; the outcome's status, or outputErrorStatus with
// a report where standard output failed. A reader that has gone (`| head -c 1`) wanted no more.
int finishWith(const Outcome& outcome, Output& output);

// The exit step: finishes with the outcome and ends the process with the status, through the
// C library's exit, which flushes whatever stdio still holds.
[[noreturn]] void exitWith(const Outcome& outcome, Output& output);

// Decides the command line, runs the command when it parses, and ends the process through the
// exit step on every path, so that none ends without its check of standard output.
[[noreturn]] void mainEntry(const CommandDefinition& root, int argc, const char* const* argv,
                            const EntryServices& services, const RunCommand& run,
                            const Validation& validate = {});

}  // namespace cli
