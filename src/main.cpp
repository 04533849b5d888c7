// The process entry: the real platform services, tovaline's command line, and its run.

#include "cli/entry.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/terminal.h"
#include "update/already_run.h"
#include "update/system_services.h"
#include "update/tovaline_command.h"

int main(int argc, char** argv) {
    // Before anything else: it writes nothing and keeps no file open, so it needs no standard
    // stream put in place.
    update::endIfAlreadyRunToday(argc, argv);
    platform::openMissingStandardStreams();
    struct RealServices {
        platform::SystemConsole console;
        platform::ProcessEnvironment environment;
        platform::SystemTerminal terminal;
    } real;
    // One reference captured, so that the run fits in the function object without an allocation.
    cli::mainEntry(update::tovalineDefinition(), argc, argv,
                   {real.console, real.environment, real.terminal},
                   [&real](const cli::ParsedValues& values) {
                       // Built only for a command line that runs, so a usage error touches no
                       // state.
                       update::SystemServices system(real.console, real.environment, real.terminal);
                       return update::tovalineFromValues(values).run(system.services());
                   });
}
