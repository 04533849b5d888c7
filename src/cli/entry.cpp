#include "cli/entry.h"

#include <cstdlib>
#include <memory>
#include <system_error>

#include "cli/builtins.h"
#include "cli/completion/callback.h"
#include "cli/completion/script_request.h"
#include "cli/definition_check.h"
#include "cli/dump.h"
#include "cli/help.h"
#include "cli/messages.h"
#include "cli/screen_size.h"

namespace cli {

namespace {

// An error on an empty command line is reported together with the whole help screen, so only
// its report asks the screen for its width.
Outcome report(ParseError error, const CommandPath& path, const std::vector<std::string>& arguments,
               const Environment& environment, const Screen& screen) {
    if (!arguments.empty()) return composeReport(error, path, defaultScreenWidth);
    return composeReport(NoArguments{std::make_shared<const ParseError>(std::move(error))}, path,
                         queryScreenSize(environment, screen).width);
}

Outcome answer(BuiltinRequest request, const CommandPath& path, const Environment& environment,
               const Screen& screen) {
    switch (request) {
        case BuiltinRequest::Help:
        case BuiltinRequest::HiddenHelp: {
            const Visibility visibility =
                request == BuiltinRequest::Help ? Visibility::Default : Visibility::Hidden;
            const std::int64_t width = queryScreenSize(environment, screen).width;
            return Outcome::cleanExit(renderHelpScreen(path, visibility, width));
        }
        case BuiltinRequest::Dump:
            return Outcome::cleanExit(renderDump(path));
        case BuiltinRequest::CompletionCallback:
        case BuiltinRequest::CompletionScript:
        case BuiltinRequest::Version:
            // Answered before the parse, or not at all: the parser never gives these.
            break;
    }
    return composeReport(InternalInvalidState{}, path, defaultScreenWidth);
}

}  // namespace

Decision decideCommandLine(const CommandDefinition& root, const std::vector<std::string>& arguments,
                           const Environment& environment, const Screen& screen,
                           const Validation& validate) {
    const CommandPath path{&root};
    if (!arguments.empty() &&
        arguments.front() == builtin(BuiltinRequest::CompletionCallback).word) {
        return completionOutcome(answerCompletionCallback(root, arguments, environment), path);
    }

    auto split = splitArguments(arguments);
    if (auto* invalid = std::get_if<InvalidOption>(&split)) {
        return report(std::move(*invalid), path, arguments, environment, screen);
    }
    auto& elements = std::get<std::vector<Element>>(split);

    if (auto script = answerCompletionScriptRequest(root, elements, environment)) {
        return completionOutcome(std::move(*script), path);
    }

    ParseResult parsed = parseCommandLine(path, std::move(elements));
    if (auto* error = std::get_if<ParseError>(&parsed)) {
        return report(std::move(*error), path, arguments, environment, screen);
    }
    if (auto* request = std::get_if<BuiltinRequest>(&parsed)) {
        return answer(*request, path, environment, screen);
    }
    auto& values = std::get<ParsedValues>(parsed);
    if (validate) {
        if (auto error = validate(values)) {
            return report(std::move(*error), path, arguments, environment, screen);
        }
    }
    return std::move(values);
}

Outcome completionOutcome(CompletionAnswer answer, const CommandPath& path) {
    if (auto* text = std::get_if<std::string>(&answer)) return Outcome::cleanExit(std::move(*text));
    // Never the error of an empty command line, so the report needs no screen size.
    return composeReport(std::get<ParseError>(answer), path, defaultScreenWidth);
}

std::vector<std::string> argumentsOf(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    if (argc <= 1 || argv == nullptr) return arguments;
    arguments.reserve(static_cast<std::size_t>(argc - 1));
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

void writeOutcome(const Outcome& outcome, Output& output) {
    if (outcome.text.empty()) return;
    if (outcome.stream == Outcome::Stream::Out) {
        // Standard output is buffered: the two parts leave together, without a copy of the text.
        output.writeOut(outcome.text);
        output.writeOut("\n");
        return;
    }
    // Standard error is not: the report is written in one piece, so that nothing comes between
    // it and its line end.
    std::string line;
    line.reserve(outcome.text.size() + 1);
    line.append(outcome.text).push_back('\n');
    output.writeErr(line);
}

int finishWith(const Outcome& outcome, Output& output) {
    writeOutcome(outcome, output);
    const OutputState closed = output.closeOut();
    if (closed.state != OutputState::State::Failed) return outcome.status;
    output.writeErr("Error: failed to write to standard output: " +
                    std::generic_category().message(closed.failure) + "\n");
    return outputErrorStatus;
}

void exitWith(const Outcome& outcome, Output& output) { std::exit(finishWith(outcome, output)); }

void mainEntry(const CommandDefinition& root, int argc, const char* const* argv,
               const EntryServices& services, const RunCommand& run, const Validation& validate) {
#ifndef NDEBUG
    // A faulty definition is the program's own fault: a debug build stops at once, as at a
    // failed assertion. Release builds do not look, so that a start costs nothing more.
    if (const std::vector<DefinitionProblem> problems = checkDefinition(root); !problems.empty()) {
        for (const DefinitionProblem& problem : problems) {
            services.output.writeErr("Error: " + describeProblem(problem) + "\n");
        }
        std::abort();
    }
#endif
    Decision decision = decideCommandLine(root, argumentsOf(argc, argv), services.environment,
                                          services.screen, validate);
    if (auto* outcome = std::get_if<Outcome>(&decision)) exitWith(*outcome, services.output);
    exitWith(Outcome::ended(run(std::get<ParsedValues>(decision))), services.output);
}

}  // namespace cli
