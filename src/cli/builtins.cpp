#include "cli/builtins.h"

#include <algorithm>
#include <string>

#include "cli/model_queries.h"

namespace cli {

namespace {

constexpr bool inTheOrderOfTheEnumeration() {
    for (std::size_t i = 0; i < kBuiltins.size(); ++i) {
        if (static_cast<std::size_t>(kBuiltins[i].request) != i) return false;
    }
    return true;
}
static_assert(inTheOrderOfTheEnumeration(), "builtin() finds a request by its place in the table");

bool hasVersionFlag(const CommandPath& path) {
    return std::any_of(path.begin(), path.end(),
                       [](const CommandDefinition* command) { return !command->version.empty(); });
}

}  // namespace

std::vector<Name> builtinNames(const Builtin& builtin, const CommandPath& path) {
    if (builtin.rootOnly && path.size() != 1) return {};
    switch (builtin.names) {
        case BuiltinNames::Word:
            return {};
        case BuiltinNames::LongName:
            return {longName(std::string(builtin.word))};
        case BuiltinNames::Help:
            return helpNames(path);
        case BuiltinNames::HiddenHelp:
            if (std::optional<Name> hidden = hiddenHelpName(path)) return {std::move(*hidden)};
            return {};
        case BuiltinNames::Version:
            if (hasVersionFlag(path)) return {longName("version")};
            return {};
    }
    return {};
}

std::vector<ArgumentDefinition> listedBuiltins(const CommandPath& path) {
    std::vector<ArgumentDefinition> listed;
    for (const Builtin& builtin : kBuiltins) {
        if (builtin.help.empty()) continue;
        std::vector<Name> names = builtinNames(builtin, path);
        if (names.empty()) continue;
        ArgumentDefinition& argument = listed.emplace_back();
        argument.kind = builtin.valueName.empty() ? ArgumentKind::Flag : ArgumentKind::Option;
        if (const std::optional<Name> preferred = preferredName(names)) {
            argument.key = preferred->name;
        }
        argument.names = std::move(names);
        argument.valueName = std::string(builtin.valueName);
        argument.help = std::string(builtin.help);
    }
    return listed;
}

std::vector<Name> helpNames(const CommandPath& path) {
    for (auto command = path.rbegin(); command != path.rend(); ++command) {
        if ((*command)->helpNames) return *(*command)->helpNames;
    }
    return {shortName('h'), longName("help")};
}

std::optional<Name> hiddenHelpName(const CommandPath& path) {
    for (const Name& name : helpNames(path)) {
        if (name.kind == NameKind::Long) return longName(name.name + "-hidden");
    }
    return std::nullopt;
}

}  // namespace cli
