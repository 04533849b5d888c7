#pragma once

// A terminal of a fixed size, or none at all.

#include <optional>

#include "platform/interfaces/terminal.h"

namespace testing_support {

class FixedTerminal final : public platform::Terminal {
public:
    explicit FixedTerminal(std::optional<platform::WindowSize> size = std::nullopt) : size_(size) {}
    std::optional<platform::WindowSize> windowSize() const override { return size_; }

private:
    std::optional<platform::WindowSize> size_;
};

}  // namespace testing_support
