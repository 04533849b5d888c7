#include "cli/entry.h"

#include <cstdlib>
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
Outcome report(const ParseError& error, const CommandPath& path,
               const std::vector<std::string>& arguments, const Environment& environment,
               const Screen& screen) {
    if (!arguments.empty()) return composeReport(error, path);
    return composeEmptyLineReport(error, path, queryScreenSize(environment, screen).width);
}

// What the line asks the interface itself, and for which commands.
struct Asked {
    BuiltinRequest request;
    CommandPath path;
    std::optional<std::string> value;  // a request that takes one: the value given, if any
};

Outcome answer(const Asked& asked, const std::vector<std::string>& arguments,
               const Environment& environment, const Screen& screen) {
    const CommandDefinition& root = *asked.path.front();
    switch (asked.request) {
        case BuiltinRequest::CompletionCallback:
            return completionOutcome(answerCompletionCallback(root, arguments, environment),
                                     asked.path);
        case BuiltinRequest::CompletionScript:
            return completionOutcome(answerCompletionScriptRequest(root, asked.value, environment),
                                     asked.path);
        case BuiltinRequest::Version: {
            // In force, as the parser found it, only where a command of the path has one.
            const std::string* version = BuiltinNamesInForce(asked.path).version();
            return Outcome::cleanExit(version != nullptr ? *version : std::string());
        }
        case BuiltinRequest::Help:
        case BuiltinRequest::HiddenHelp: {
            const Visibility visibility =
                asked.request == BuiltinRequest::Help ? Visibility::Default : Visibility::Hidden;
            const std::int64_t width = queryScreenSize(environment, screen).width;
            return Outcome::cleanExit(renderHelpScreen(asked.path, visibility, width));
        }
        case BuiltinRequest::Dump: {
            std::optional<std::string> dump = renderDump(asked.path);
            if (!dump) {
                return Outcome::failure(
                    "the help dump cannot be written: a text of the command's definition is not "
                    "valid UTF-8");
            }
            return Outcome::cleanExit(std::move(*dump));
        }
    }
    return composeReport(InternalInvalidState{}, asked.path);
}

}  // namespace

Decision decideCommandLine(const CommandDefinition& root, const std::vector<std::string>& arguments,
                           const Environment& environment, const Screen& screen,
                           const Validation& validate) {
    // The requests of the table, each in the step of its recognition, and the steps in order.
    if (const std::optional<BuiltinRequest> request = requestByFirstArgument(arguments)) {
        return answer({*request, {&root}, std::nullopt}, arguments, environment, screen);
    }
    Result<std::vector<Element>, ParseError> split = splitArguments(arguments);
    if (!split) return report(split.error(), {&root}, arguments, environment, screen);
    const CommandDefinition* const rootPath[] = {&root};
    if (std::optional<RequestFound> found = requestBeforeOwnArguments(rootPath, *split)) {
        return answer({found->request, {&root}, std::move(found->value)}, arguments, environment,
                      screen);
    }
    Result<ParsedLine, ParseFailure> parsed = parseCommandLine(root, std::move(*split));
    if (!parsed) {
        return report(parsed.error().error, parsed.error().path, arguments, environment, screen);
    }
    if (parsed->request) {
        return answer({*parsed->request, std::move(parsed->path), std::nullopt}, arguments,
                      environment, screen);
    }
    if (validate) {
        if (std::optional<ParseError> error = validate(parsed->values)) {
            return report(*error, parsed->path, arguments, environment, screen);
        }
    }
    return std::move(parsed->values);
}

Outcome completionOutcome(CompletionAnswer answer, const CommandPath& path) {
    if (answer) return Outcome::cleanExit(std::move(*answer));
    // Never the error of an empty command line: that has no request.
    return composeReport(answer.error(), path);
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
    exitWith(Outcome::commandRan(run(std::get<ParsedValues>(decision))), services.output);
}

}  // namespace cli
