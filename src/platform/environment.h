#pragma once

#include <map>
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

// The real process environment.
class ProcessEnvironment final : public Environment {
public:
    std::optional<std::string> get(std::string_view name) const override;
};

// A fixed set of variables; used by tests and wherever a computed environment is needed.
class MapEnvironment final : public Environment {
public:
    MapEnvironment() = default;
    explicit MapEnvironment(std::map<std::string, std::string, std::less<>> variables)
        : variables_(std::move(variables)) {}

    std::optional<std::string> get(std::string_view name) const override {
        auto found = variables_.find(name);
        if (found == variables_.end()) return std::nullopt;
        return found->second;
    }
    void set(std::string name, std::string value) {
        variables_[std::move(name)] = std::move(value);
    }
    void unset(std::string_view name) {
        auto found = variables_.find(name);
        if (found != variables_.end()) variables_.erase(found);
    }

private:
    std::map<std::string, std::string, std::less<>> variables_;
};

}  // namespace platform
