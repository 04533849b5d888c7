#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Read access to the process environment. Pure code receives one of these instead of
// calling getenv, so tests can give it any environment they like.
class Environment {
public:
    virtual ~Environment() = default;
    virtual std::optional<std::string> get(std::string_view name) const = 0;
};

}  // namespace platform
