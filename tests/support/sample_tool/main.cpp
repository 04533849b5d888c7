// The sample command as a program, through the library's main entry, so that generated scripts
// can be run in real shells against a command that has routines of its own. A line that parses
// ends with status 0 and prints nothing.

#include <optional>
#include <string>

#include "cli/completion/callback.h"
#include "cli/completion/shells.h"
#include "cli/entry.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/terminal.h"
#include "support/sample_command.h"

int main(int argc, char** argv) {
    const cli::CommandDefinition root =
        testing_support::sampleCommand([]() -> std::optional<std::string> {
            if (auto shell = cli::requestingShell().shell) {
                return std::string(cli::shellName(*shell));
            }
            return std::nullopt;
        });
    platform::SystemConsole console;
    const platform::ProcessEnvironment environment;
    const platform::SystemTerminal terminal;
    cli::mainEntry(root, argc, argv, {console, environment, terminal},
                   [](const cli::ParsedValues&) { return 0; });
}
