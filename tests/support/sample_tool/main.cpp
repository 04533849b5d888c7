// The sample command as a program: it answers completion callbacks, completion-script requests
// and the JSON dump the way tovaline does, so that generated scripts can be run in real shells
// against a command that has routines of its own. Anything else is an unknown-option report.

#include <string>
#include <vector>

#include "cli/builtins.h"
#include "cli/completion/callback.h"
#include "cli/completion/script_request.h"
#include "cli/completion/shells.h"
#include "cli/dump.h"
#include "cli/elements.h"
#include "cli/entry.h"
#include "cli/messages.h"
#include "cli/parser.h"
#include "cli/screen_size.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "support/sample_command.h"

namespace {

cli::Outcome answer(const std::vector<std::string>& arguments) {
    const platform::ProcessEnvironment environment;
    const cli::CommandDefinition root =
        testing_support::sampleCommand([]() -> std::optional<std::string> {
            if (auto shell = cli::requestingShell().shell) {
                return std::string(cli::shellName(*shell));
            }
            return std::nullopt;
        });
    const cli::CommandPath path{&root};
    if (!arguments.empty() &&
        arguments.front() == cli::builtin(cli::BuiltinRequest::CompletionCallback).word) {
        return cli::completionOutcome(cli::answerCompletionCallback(root, arguments, environment),
                                      path);
    }
    auto split = cli::splitArguments(arguments);
    if (auto* invalid = std::get_if<cli::InvalidOption>(&split)) {
        return cli::composeReport(*invalid, path, cli::defaultScreenWidth);
    }
    const auto& elements = std::get<std::vector<cli::Element>>(split);
    if (auto answer = cli::answerCompletionScriptRequest(root, elements, environment)) {
        return cli::completionOutcome(std::move(*answer), path);
    }
    const std::vector<cli::Name> dump =
        cli::builtinNames(cli::builtin(cli::BuiltinRequest::Dump), path);
    for (const auto& element : elements) {
        if (element.isOption() && element.name == dump.front()) {
            return cli::Outcome::cleanExit(cli::renderDump(path));
        }
    }
    for (const auto& element : elements) {
        if (element.isOption()) {
            return cli::composeReport(cli::UnknownOption{element.position, cli::Name(element.name)},
                                      path, cli::defaultScreenWidth);
        }
    }
    return cli::composeReport(cli::InternalUnimplemented{}, path, cli::defaultScreenWidth);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    platform::SystemConsole console;
    cli::exitWith(answer(arguments), console);
}
