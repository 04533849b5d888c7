#pragma once

#include <optional>

#include "platform/interfaces/terminal.h"

namespace platform {

// Asks the real terminal on file descriptor 1, anew at every call: isatty, and TIOCGWINSZ for
// the size.
class SystemTerminal final : public Terminal {
public:
    bool isTerminal() const override;
    std::optional<WindowSize> windowSize() const override;
};

}  // namespace platform
