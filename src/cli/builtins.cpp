#include "cli/builtins.h"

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

BuiltinNamesInForce::BuiltinNamesInForce(std::span<const CommandDefinition* const> path)
    : root_(path.size() == 1) {
    for (auto command = path.rbegin(); command != path.rend(); ++command) {
        if (setHelpNames_ == nullptr && (*command)->helpNames) {
            setHelpNames_ = &*(*command)->helpNames;
        }
        if (version_ == nullptr && !(*command)->version.empty()) version_ = &(*command)->version;
    }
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
    std::vector<Name> names;
    any(builtin, [&names](NameView name) {
        // Help's pair in one allocation, which help screens, dumps and reports save (bench/).
        if (names.empty()) names.reserve(2);
        names.emplace_back(name);
        return false;
    });
    return names;
}

std::vector<Name> builtinNames(const Builtin& builtin, const CommandPath& path) {
    return BuiltinNamesInForce(path).of(builtin);
}

std::optional<BuiltinRequest> requestByFirstArgument(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return std::nullopt;
    for (const Builtin& builtin : builtins) {
        if (builtin.recognition == Recognition::FirstArgument &&
            builtin.names == BuiltinNames::WholeArgument && arguments.front() == builtin.word) {
            return builtin.request;
        }
    }
    return std::nullopt;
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

CommandDefinition builtInHelpCommand() {
    CommandDefinition help;
    help.typeName = "HelpCommand";
    help.name = helpWord;
    help.abstract = "Show subcommand help information.";
    help.helpNames = std::vector<Name>{};

    ArgumentDefinition subcommands;
    subcommands.kind = ArgumentKind::Positional;
    subcommands.key = "subcommands";
    subcommands.optional = true;
    subcommands.repeating = true;
    help.arguments.push_back(std::move(subcommands));

    ArgumentDefinition flag;
    flag.kind = ArgumentKind::Flag;
    flag.names = {Name(defaultHelpNames[0]), Name(defaultHelpNames[1]),
                  singleDashName(std::string(helpWord))};
    flag.key = helpWord;
    flag.visibility = Visibility::Private;
    help.arguments.push_back(std::move(flag));
    return help;
}

}  // namespace cli
