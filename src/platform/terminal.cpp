/*
 * Queries standard output alone, so redirecting it hides the terminal; a failed size request gives
 * nothing, but zero columns pass through.
 */
#include "platform/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

bool SystemTerminal::isTerminal() const { return isatty(STDOUT_FILENO) == 1; }

std::optional<WindowSize> SystemTerminal::windowSize() const {
    struct winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return std::nullopt;
    return WindowSize{size.ws_col, size.ws_row};
}

}  // namespace platform
