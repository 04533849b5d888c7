#pragma once

#include <cstdint>
#include <optional>

namespace platform {

struct WindowSize {
    std::int64_t columns = 0;
    std::int64_t rows = 0;
};

// The terminal behind standard output, asked for its window size.
class Terminal {
public:
    virtual ~Terminal() = default;
    // Nothing when standard output is not a terminal or the query fails.
    virtual std::optional<WindowSize> windowSize() const = 0;
};

// Asks the real terminal on file descriptor 1 with TIOCGWINSZ, anew at every call.
class SystemTerminal final : public Terminal {
public:
    std::optional<WindowSize> windowSize() const override;
};

// A terminal of a fixed size, or none at all; for tests.
class FixedTerminal final : public Terminal {
public:
    explicit FixedTerminal(std::optional<WindowSize> size = std::nullopt) : size_(size) {}
    std::optional<WindowSize> windowSize() const override { return size_; }

private:
    std::optional<WindowSize> size_;
};

}  // namespace platform
