#include "cli/builtins.h"

#include <algorithm>
#include <string>

#include "cli/model_queries.h"
#include "cli/strings.h"

namespace cli {

namespace {

constexpr bool inTheOrderOfTheEnumeration() {
    for (std::size_t i = 0; i < builtins.size(); ++i) {
        if (static_cast<std::size_t>(builtins[i].request) != i) return false;
    }
    return true;
}
static_assert(inTheOrderOfTheEnumeration(), "builtin() finds a request by its place in the table");

}  // namespace

BuiltinNamesInForce::BuiltinNamesInForce(const CommandPath& path) : root_(path.size() == 1) {
    for (auto command = path.rbegin(); command != path.rend(); ++command) {
        if ((*command)->helpNames) {
            setHelpNames_ = &*(*command)->helpNames;
            break;
        }
    }
    versioned_ = std::any_of(path.begin(), path.end(), [](const CommandDefinition* command) {
        return !command->version.empty();
    });
}

std::optional<std::string> BuiltinNamesInForce::hiddenHelpName() const {
    std::optional<std::string> hidden;
    any(builtin(BuiltinRequest::Help), [&hidden](NameView name) {
        if (name.kind != NameKind::Long) return false;
        hidden = concat({name.name, "-hidden"});
        return true;
    });
    return hidden;
}

std::vector<Name> BuiltinNamesInForce::of(const Builtin& builtin) const {
    // Counted first, so that the names take one allocation: help, the description and the error
    // report list every request, and growing the vector costs each of them about 200
    // instructions more.
    std::size_t count = 0;
    any(builtin, [&count](NameView) {
        ++count;
        return false;
    });
    std::vector<Name> names;
    names.reserve(count);
    any(builtin, [&names](NameView name) {
        names.emplace_back(name);
        return false;
    });
    return names;
}

std::vector<Name> builtinNames(const Builtin& builtin, const CommandPath& path) {
    return BuiltinNamesInForce(path).of(builtin);
}

ArgumentDefinition listedArgument(const Builtin& builtin, std::vector<Name> names) {
    ArgumentDefinition argument;
    argument.kind = builtin.valueName.empty() ? ArgumentKind::Flag : ArgumentKind::Option;
    if (std::optional<Name> preferred = preferredName(names)) {
        argument.key = std::move(preferred->name);
    }
    argument.names = std::move(names);
    argument.valueName = builtin.valueName;
    argument.help = builtin.help;
    return argument;
}

std::vector<Name> helpNames(const CommandPath& path) {
    return builtinNames(builtin(BuiltinRequest::Help), path);
}

}  // namespace cli
