// A helper of the build: where tovaline's completion scripts are installed, one line per shell of
// the library's table, "SHELL DIRECTORY FILE" with the directory below the data directory.
// cmake/install.cmake generates each script there with the built binary.

#include <string>

#include "cli/command_name.h"
#include "cli/completion/shells.h"
#include "cli/entry.h"
#include "platform/console.h"
#include "update/tovaline_command.h"

int main() {
    const std::string command = cli::commandName(update::tovalineDefinition());
    std::string places;
    for (const cli::Shell shell : cli::supportedShells()) {
        if (!places.empty()) places += '\n';
        places.append(cli::shellName(shell)).append(" ");
        places.append(cli::scriptDirectory(shell)).append(" ");
        places.append(cli::scriptFileName(shell, command));
    }
    platform::SystemConsole console;
    cli::exitWith(cli::Outcome::cleanExit(places), console);
}
