/*
 * Lets code written against the Environment interface look up the running process's variables by
 * name.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/interfaces/environment.h"

namespace platform {

// The real process environment.
class ProcessEnvironment final : public Environment {
public:
    std::optional<std::string> get(std::string_view name) const override;
};

}  // namespace platform
