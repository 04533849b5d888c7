#include <cstring>

#include "platform/console.h"
#include "update/system_services.h"
#include "update/tovaline.h"

// Interim entry until the command-line interface takes over: `--force` anywhere forces the run.
int main(int argc, char** argv) {
    update::Tovaline command;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--force") == 0) command.force = true;
    }
    update::SystemServices system;
    platform::exitProcess(command.run(system.services()));
}
