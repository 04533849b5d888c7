#include "cli/completion/protocol.h"

#include <cstdint>

#include "cli/builtins.h"
#include "cli/strings.h"

namespace cli {

namespace {

constexpr std::string_view positionalPrefix = "positional@";

}  // namespace

std::string namedArgumentIdentifier(const std::optional<Name>& preferredName) {
    return preferredName ? preferredName->written() : "---";
}

std::string positionalArgumentIdentifier(std::size_t index) {
    return std::string(positionalPrefix) + std::to_string(index);
}

bool isPositionalArgumentIdentifier(std::string_view identifier) {
    return identifier.starts_with(positionalPrefix);
}

std::optional<std::size_t> positionalArgumentIndex(std::string_view identifier) {
    if (!isPositionalArgumentIdentifier(identifier)) return std::nullopt;
    const std::optional<std::int64_t> index =
        parseDecimal(identifier.substr(positionalPrefix.size()), LeadingPlus::Refused);
    if (!index || *index < 0) return std::nullopt;
    return static_cast<std::size_t>(*index);
}

std::string callbackArguments(const std::vector<std::string>& path, std::string_view identifier) {
    std::string text(builtin(BuiltinRequest::CompletionCallback).word);
    text.push_back(' ');
    for (std::size_t i = 1; i < path.size(); ++i) text.append(path[i]).push_back(' ');
    text.append(callbackPathEnd).append(" ").append(identifier);
    return text;
}

}  // namespace cli
