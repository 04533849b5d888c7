#pragma once

#include <cstdint>
#include <optional>

namespace platform {

struct WindowSize {
    std::int64_t columns = 0;
    std::int64_t rows = 0;
};

// The terminal behind standard output, if there is one.
class Terminal {
public:
    virtual ~Terminal() = default;
    // Whether standard output is a terminal at all; by default, whether it tells its size.
    virtual bool isTerminal() const { return windowSize().has_value(); }
    // Nothing when standard output is not a terminal or the query fails.
    virtual std::optional<WindowSize> windowSize() const = 0;
};

}  // namespace platform
