#pragma once

// A terminal of a fixed size, one that does not tell its size, or none at all.

#include <optional>

#include "platform/interfaces/terminal.h"

namespace testing_support {

class FixedTerminal final : public platform::Terminal {
public:
    // No terminal: standard output is a file or a pipe.
    FixedTerminal() = default;
    // A terminal of this size.
    explicit FixedTerminal(cli::WindowSize size) : terminal_(true), size_(size) {}
    // A terminal whose size cannot be had.
    static FixedTerminal withoutSize() {
        FixedTerminal terminal;
        terminal.terminal_ = true;
        return terminal;
    }

    bool isTerminal() const override { return terminal_; }
    std::optional<cli::WindowSize> windowSize() const override { return size_; }

private:
    bool terminal_ = false;
    std::optional<cli::WindowSize> size_;
};

}  // namespace testing_support
