// The process entry: the real platform services, tovaline's command line, and its run.

#include "cli/entry.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/terminal.h"
#include "update/system_services.h"
#include "update/tovaline_command.h"

int main(int argc, char** argv) {
    platform::openMissingStandardStreams();
    platform::SystemConsole console;
    const platform::ProcessEnvironment environment;
    const platform::SystemTerminal terminal;
    cli::mainEntry(update::tovalineDefinition(), argc, argv, {console, environment, terminal},
                   [&](const cli::ParsedValues& values) {
                       // Built only for a command line that runs, so a usage error touches no
                       // state.
                       update::SystemServices system(console, environment, terminal);
                       return update::tovalineFromValues(values).run(system.services());
                   });
}
