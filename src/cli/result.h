#pragma once

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace cli {

// What can fail gives its value, or the error that kept it from one. True when it succeeded, so
// that a failure reads as one: `if (!split) return split.error();`. The value is there only when
// it succeeded, the error only when it failed.
template <class T, class E>
class [[nodiscard]] Result {
public:
    // A value, or what one is made from (std::nullopt for an optional one).
    template <class U = T, std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                                !std::is_same_v<std::remove_cvref_t<U>, Result>,
                                            int> = 0>
    Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    // An error, or any of the kinds it is made of.
    template <class F,
              std::enable_if_t<!std::is_constructible_v<T, F&&> && std::is_constructible_v<E, F&&>,
                               int> = 0>
    Result(F&& error) : state_(std::in_place_index<1>, std::forward<F>(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& operator*() & { return *value(); }
    const T& operator*() const& { return *value(); }
    T&& operator*() && { return std::move(*value()); }
    T* operator->() { return value(); }
    const T* operator->() const { return value(); }

    const E& error() const& {
        assert(!ok());
        return *std::get_if<1>(&state_);
    }
    E&& error() && {
        assert(!ok());
        return std::move(*std::get_if<1>(&state_));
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

    std::variant<T, E> state_;
};

// What has no value to give: success, or the error.
template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    template <class F, std::enable_if_t<std::is_constructible_v<E, F&&>, int> = 0>
    Result(F&& error) : error_(std::forward<F>(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }

    const E& error() const& {
        assert(!ok());
        return *error_;
    }
    E&& error() && {
        assert(!ok());
        return std::move(*error_);
    }

private:
    std::optional<E> error_;
};

}  // namespace cli
