#include "cli/builtins.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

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

constexpr std::array<NameView, 2> kDefaultHelpNames = {
    {{NameKind::Short, "h"}, {NameKind::Long, "help"}}};
constexpr std::string_view kHiddenHelpSuffix = "-hidden";
constexpr NameView kVersionName = {NameKind::Long, "version"};

// The help names set by the innermost command of the path that sets any; nothing when none does,
// and the default pair is in force.
const std::vector<Name>* configuredHelpNames(const CommandPath& path) {
    for (auto command = path.rbegin(); command != path.rend(); ++command) {
        if ((*command)->helpNames) return &*(*command)->helpNames;
    }
    return nullptr;
}

// The first long help name in force, of which the hidden-help name is made.
std::optional<std::string_view> longHelpName(const CommandPath& path) {
    const auto isLong = [](NameView name) { return name.kind == NameKind::Long; };
    if (const std::vector<Name>* names = configuredHelpNames(path)) {
        const auto found = std::find_if(names->begin(), names->end(), isLong);
        if (found == names->end()) return std::nullopt;
        return std::string_view(found->name);
    }
    return std::find_if(kDefaultHelpNames.begin(), kDefaultHelpNames.end(), isLong)->name;
}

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
            if (hasVersionFlag(path)) return {Name(kVersionName)};
            return {};
    }
    return {};
}

bool answersTo(const Builtin& builtin, const CommandPath& path, NameView name) {
    if (builtin.rootOnly && path.size() != 1) return false;
    switch (builtin.names) {
        case BuiltinNames::Word:
            return false;
        case BuiltinNames::LongName:
            return name == NameView{NameKind::Long, builtin.word};
        case BuiltinNames::Help:
            if (const std::vector<Name>* names = configuredHelpNames(path)) {
                return std::find(names->begin(), names->end(), name) != names->end();
            }
            return std::find(kDefaultHelpNames.begin(), kDefaultHelpNames.end(), name) !=
                   kDefaultHelpNames.end();
        case BuiltinNames::HiddenHelp: {
            const std::optional<std::string_view> help = longHelpName(path);
            return help && name.kind == NameKind::Long &&
                   name.name.size() == help->size() + kHiddenHelpSuffix.size() &&
                   name.name.starts_with(*help) && name.name.ends_with(kHiddenHelpSuffix);
        }
        case BuiltinNames::Version:
            return name == kVersionName && hasVersionFlag(path);
    }
    return false;
}

ArgumentDefinition listedArgument(const Builtin& builtin, std::vector<Name> names) {
    ArgumentDefinition argument;
    argument.kind = builtin.valueName.empty() ? ArgumentKind::Flag : ArgumentKind::Option;
    if (const std::optional<Name> preferred = preferredName(names)) argument.key = preferred->name;
    argument.names = std::move(names);
    argument.valueName = std::string(builtin.valueName);
    argument.help = std::string(builtin.help);
    return argument;
}

std::vector<Name> helpNames(const CommandPath& path) {
    if (const std::vector<Name>* names = configuredHelpNames(path)) return *names;
    return {Name(kDefaultHelpNames[0]), Name(kDefaultHelpNames[1])};
}

std::optional<Name> hiddenHelpName(const CommandPath& path) {
    const std::optional<std::string_view> help = longHelpName(path);
    if (!help) return std::nullopt;
    return longName(std::string(*help) + std::string(kHiddenHelpSuffix));
}

}  // namespace cli
