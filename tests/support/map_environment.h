#pragma once

// An environment of a fixed set of variables, for the tests' own environments.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/ports.h"

namespace testing_support {

class MapEnvironment final : public cli::Environment {
public:
    MapEnvironment() = default;
    explicit MapEnvironment(std::map<std::string, std::string, std::less<>> variables)
        : variables_(std::move(variables)) {}

    std::optional<std::string> get(std::string_view name) const override {
        // The transparent std::less<> lets a string_view be looked up without building a
        // std::string.
        auto found = variables_.find(name);
        if (found == variables_.end()) return std::nullopt;
        // A variable set to an empty value yields an empty string, not nullopt.
        return found->second;
    }
    void set(std::string name, std::string value) {
        variables_[std::move(name)] = std::move(value);
    }
    void unset(std::string_view name) {
        auto found = variables_.find(name);
        // Unsetting an absent name does nothing.
        if (found != variables_.end()) variables_.erase(found);
    }

private:
    std::map<std::string, std::string, std::less<>> variables_;
};

}  // namespace testing_support
