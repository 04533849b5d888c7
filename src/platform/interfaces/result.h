#pragma once

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/interfaces/system_error.h"

namespace platform {

// What an operation of the platform that can fail gives: its value, or the SystemError that kept
// it from one. True when it succeeded, so that a failure reads as one: `if (!made) return
// made.error();`. The value is there only when it succeeded, the error only when it failed.
template <class T>
class [[nodiscard]] Result {
public:
    // A value, or what one is made from (std::nullopt for an optional one).
    template <class U = T,
              class = std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                       !std::is_same_v<std::remove_cvref_t<U>, SystemError> &&
                                       !std::is_same_v<std::remove_cvref_t<U>, Result>>>
    Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    Result(SystemError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& operator*() & { return *value(); }
    const T& operator*() const& { return *value(); }
    T&& operator*() && { return std::move(*value()); }
    T* operator->() { return value(); }
    const T* operator->() const { return value(); }

    const SystemError& error() const {
        assert(!ok());
        return *std::get_if<1>(&state_);
    }

private:
    T* value() {
        assert(ok());
        return std::get_if<0>(&state_);
    }
    const T* value() const {
        assert(ok());
        return std::get_if<0>(&state_);
    }

    std::variant<T, SystemError> state_;
};

// The result of an operation that has no value to give: success, or the SystemError.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(SystemError error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }

    const SystemError& error() const {
        assert(!ok());
        return *error_;
    }

private:
    std::optional<SystemError> error_;
};

using Status = Result<void>;

}  // namespace platform
