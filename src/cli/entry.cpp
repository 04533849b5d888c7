/*
 * Carries a command line from argc and argv to the end of the process. The decision step yields
 * either an outcome to print or the parsed values to run the command with, and it writes nothing
 * itself. Errors, built-in requests and completion answers all become outcomes. Whatever the
 * decision, the main entry ends in the exit step, which writes the outcome, closes standard output
 * and only then settles the exit status.
 */
#include "cli/entry.h"

#include <cstdlib>
#include <system_error>

#include "cli/completion/callback.h"
#include "cli/completion/protocol.h"
#include "cli/completion/script_request.h"
#include "cli/definition_check.h"
#include "cli/dump.h"
#include "cli/help.h"
#include "cli/messages.h"
#include "cli/screen_size.h"

namespace cli {

namespace {

// Only the report of an empty command line shows the help screen, so only it asks the terminal.
Outcome report(const ParseError& error, const CommandPath& path,
               const platform::Environment& environment, const platform::Terminal& terminal) {
    const std::int64_t width = std::holds_alternative<NoArguments>(error)
                                   ? queryScreenSize(environment, terminal).width
                                   : kDefaultScreenWidth;
    return composeReport(error, path, width);
}

Outcome answer(BuiltinRequest request, const CommandPath& path,
               const platform::Environment& environment, const platform::Terminal& terminal) {
    switch (request) {
        case BuiltinRequest::Help:
        case BuiltinRequest::HiddenHelp: {
            const Visibility visibility =
                request == BuiltinRequest::Help ? Visibility::Default : Visibility::Hidden;
            const std::int64_t width = queryScreenSize(environment, terminal).width;
            return Outcome::cleanExit(renderHelpScreen(path, visibility, width));
        }
        case BuiltinRequest::Dump:
            return Outcome::cleanExit(renderDump(path));
    }
    // Reached only if the request holds none of the enumerators above, since each case returns.
    return composeReport(InternalInvalidState{}, path, kDefaultScreenWidth);
}

}  // namespace

Decision decideCommandLine(const CommandDefinition& root, const std::vector<std::string>& arguments,
                           const platform::Environment& environment,
                           const platform::Terminal& terminal, const Validation& validate) {
    const CommandPath path{&root};
    // The word counts only as the first argument, and it is tested before the split, so the
    // callback's remaining arguments are never judged as options here.
    if (!arguments.empty() && arguments.front() == kCompletionCallbackWord) {
        return completionOutcome(answerCompletionCallback(root, arguments, environment), path);
    }

    // The elements view the text of the caller's arguments, so moving the vector on to the parser
    // leaves those views valid.
    auto split = splitArguments(arguments);
    if (auto* invalid = std::get_if<InvalidOption>(&split)) {
        return report(std::move(*invalid), path, environment, terminal);
    }
    auto& elements = std::get<std::vector<Element>>(split);

    if (!elements.empty()) {
        if (auto script = answerCompletionScriptRequest(root, elements, environment)) {
            return completionOutcome(std::move(*script), path);
        }
    }

    ParseResult parsed = parseCommandLine(path, std::move(elements));
    if (auto* error = std::get_if<ParseError>(&parsed)) {
        return report(*error, path, environment, terminal);
    }
    if (auto* request = std::get_if<BuiltinRequest>(&parsed)) {
        return answer(*request, path, environment, terminal);
    }
    auto& values = std::get<ParsedValues>(parsed);
    if (validate) {
        if (auto error = validate(values)) {
            if (arguments.empty()) {
                // A validation error on an empty line is wrapped, which makes the report below
                // measure the terminal and show the help screen. The original error stays
                // reachable as the inner one.
                error = NoArguments{std::make_shared<const ParseError>(std::move(*error))};
            }
            return report(*error, path, environment, terminal);
        }
    }
    // The values are a reference into the parse result, so without the move this return would copy
    // them.
    return std::move(values);
}

Outcome completionOutcome(CompletionAnswer answer, const CommandPath& path) {
    if (auto* text = std::get_if<std::string>(&answer)) return Outcome::cleanExit(std::move(*text));
    // Never the error of an empty command line, so the report needs no screen size.
    return composeReport(std::get<ParseError>(answer), path, kDefaultScreenWidth);
}

std::vector<std::string> argumentsOf(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    // Besides the empty case, this keeps argc - 1 from going negative: with argc 0 the cast below
    // would turn -1 into a huge size to reserve.
    if (argc <= 1 || argv == nullptr) return arguments;
    arguments.reserve(static_cast<std::size_t>(argc - 1));
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

void writeOutcome(const Outcome& outcome, platform::Console& console) {
    if (outcome.text.empty()) return;
    if (outcome.stream == Outcome::Stream::Out) {
        // Standard output is buffered: the two parts leave together, without a copy of the text.
        console.writeOut(outcome.text);
        console.writeOut("\n");
        return;
    }
    // Standard error is not: the report is written in one piece, so that nothing comes between
    // it and its line end.
    std::string line;
    line.reserve(outcome.text.size() + 1);
    line.append(outcome.text).push_back('\n');
    console.writeErr(line);
}

int finishWith(const Outcome& outcome, platform::Console& console) {
    writeOutcome(outcome, console);
    // Closing must follow the write, because buffered output may fail only when it is flushed. The
    // status can't be chosen before this result is known.
    const platform::OutputState closed = console.closeOut();
    if (closed.state != platform::OutputState::State::Failed) return outcome.status;
    console.writeErr("Error: failed to write to standard output: " +
                     std::generic_category().message(closed.failure.code) + "\n");
    return kOutputErrorStatus;
}

void exitWith(const Outcome& outcome, platform::Console& console) {
    // std::exit does not unwind the stack, so destructors of local objects in the callers do not
    // run.
    std::exit(finishWith(outcome, console));
}

void mainEntry(const CommandDefinition& root, int argc, const char* const* argv,
               const EntryServices& services, const RunCommand& run, const Validation& validate) {
#ifndef NDEBUG
    // A faulty definition is the program's own fault: a debug build stops at once, as at a
    // failed assertion. Release builds do not look, so that a start costs nothing more.
    if (const std::vector<DefinitionProblem> problems = checkDefinition(root); !problems.empty()) {
        // Every problem is printed before the abort, so one run shows them all.
        for (const DefinitionProblem& problem : problems) {
            services.console.writeErr("Error: " + describeProblem(problem) + "\n");
        }
        std::abort();
    }
#endif
    // The argument list is a temporary that is gone after this statement, so nothing in the
    // decision may refer to its text.
    Decision decision = decideCommandLine(root, argumentsOf(argc, argv), services.environment,
                                          services.terminal, validate);
    // This call does not return, so the line below is reached only when the decision holds parsed
    // values.
    if (auto* outcome = std::get_if<Outcome>(&decision)) exitWith(*outcome, services.console);
    // The command's status passes through the exit step too, so a failed write to standard output
    // during the run can still replace it.
    exitWith(Outcome::ended(run(std::get<ParsedValues>(decision))), services.console);
}

}  // namespace cli
