#include "cli/completion/zsh_script.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/completion/protocol.h"
#include "cli/completion/script_text.h"
#include "cli/strings.h"
#include "cli/wrapping.h"

namespace cli {
namespace {

// ---------------------------------------------------------------------------------------------
// The fixed text of the zsh script. Everything the generator writes verbatim is here; the code
// below only chooses pieces and fills in the @NAME@ holes (an "@" followed by capital letters
// and underscores and another "@", which zsh's own "${@}" and "[@]" never form).

// "#compdef" lets the file sit on the function path; the three support functions follow.
// Candidates that are empty or begin with ":" cannot go through _describe as they are, so they
// are offered behind an empty quoted prefix instead. _describe reads a ":" as the start of a
// description and drops backslashes, so the program's answers, which are candidates whole, have
// both escaped first; replacing them needs no glob option, unlike a pattern with (#m).
constexpr std::string_view headerAndSupportFunctions = R"zsh(#compdef @COMMAND@

@PREFIX@_complete() {
    local -ar non_empty_completions=("${@:#(|:*)}")
    local -ar empty_completions=("${(M)@:#(|:*)}")
    _describe -V '' non_empty_completions -- empty_completions -P $'\'\''
}

@PREFIX@_custom_complete() {
    local -a completions
    completions=("${(@f)"$("${command_name}" "${@}" "${command_line[@]}")"}")
    completions=("${(@)${(@)completions//\\/\\\\}//:/\\:}")
    if [[ "${#completions[@]}" -gt 1 ]]; then
        @PREFIX@_complete "${completions[@]:0:-1}"
    fi
}

@PREFIX@_cursor_index_in_current_word() {
    if [[ -z "${QIPREFIX}${IPREFIX}${PREFIX}" ]]; then
        printf 0
    else
        printf %s "${#${(z)LBUFFER}[-1]}"
    fi
}

)zsh";

// The start of the top command's function: a predictable shell for the script's own code, the
// variables that a completion callback reads, the state variables of _arguments, and the whole
// command line as it was before _arguments narrows `words` for subcommands.
constexpr std::string_view topCommandSetUp = R"zsh(    emulate -RL zsh -G
    setopt extendedglob nullglob numericglobsort
    unsetopt aliases banghist

    local -xr COMPLETION_SHELL=zsh
    local -x COMPLETION_SHELL_VERSION
    COMPLETION_SHELL_VERSION="$(builtin emulate zsh -c 'printf %s "${ZSH_VERSION}"')"
    local -r COMPLETION_SHELL_VERSION

    local context state state_descr line
    local -A opt_args

    local -r command_name="${words[1]}"
    local -ar command_line=("${words[@]}")
    local -ir current_word_index="$((CURRENT - 1))"

)zsh";

constexpr std::string_view functionStart = "@FUNCTION@() {\n";
constexpr std::string_view returnValue = "    local -i ret=1\n";
constexpr std::string_view argumentSpecsStart = "    local -ar arg_specs=(\n";
constexpr std::string_view argumentSpecsEnd = R"zsh(    )
    _arguments -w -s -S : "${arg_specs[@]}" && ret=0
)zsh";
constexpr std::string_view functionEnd = R"zsh(
    return "${ret}"
}

)zsh";

// After the command's own arguments, a first word that is not an option names a subcommand,
// and everything after it belongs to that subcommand.
constexpr std::string_view subcommandSpecs[] = {"'(-): :->command'", "'(-)*:: :->arg'"};

// The message of a value that has no value name.
constexpr std::string_view emptyMessage = " ";

constexpr std::string_view subcommandHandlerText = R"zsh(    case "${state}" in
    command)
        local -ar subcommands=(
@ENTRIES@        )
        _describe -V subcommand subcommands
        ;;
    arg)
@SHIFT@        case "${words[1]}" in
        @LABELS@)
            "@FUNCTION@_${words[1]}"
            ;;
        esac
        ;;
    esac
)zsh";
constexpr std::string_view subcommandEntry = "'@NAME@:@ABSTRACT@'";
// The rest specification hands the subcommand all normal words, the command's own positional
// arguments included; those are dropped so that the subcommand's name comes first.
constexpr std::string_view skipPositionalWords = R"zsh(        shift @COUNT@ words
        (( CURRENT -= @COUNT@ ))
)zsh";

// Actions of argument specifications, by completion kind, and the set-up line of a list.
constexpr std::string_view listAction = R"zsh({@PREFIX@_complete "${@VARIABLE@[@]}"})zsh";
constexpr std::string_view listSetUp = "local -ar @VARIABLE@=(@VALUES@)";
constexpr std::string_view anyFileAction = "_files";
constexpr std::string_view fileWithExtensionsAction = R"zsh(_files -g '\''@PATTERNS@'\'')zsh";
constexpr std::string_view directoryAction = "_files -/";
// An action stands inside an _arguments specification, where its own colons are written "\:".
constexpr std::string_view shellCommandAction =
    R"zsh({local -a list;list=(${(f)"$(@COMMAND@)"});list=("${(@)${(@)list//\\/\\\\}//\:/\\\:}");_describe -V "" list})zsh";
constexpr std::string_view customAction =
    R"zsh({@PREFIX@_custom_complete @CALLBACK@ "${current_word_index}" "$(@PREFIX@_cursor_index_in_current_word)"})zsh";
constexpr std::string_view customDeprecatedAction = "{@PREFIX@_custom_complete @CALLBACK@}";

// Characters that _files would not take literally in a file-name extension.
constexpr std::string_view globSpecialCharacters = "\\'\"*?[]()<>|#~^ \t\n$`{};&!=";

// ---------------------------------------------------------------------------------------------
// Escaping

// For the parts of an _arguments specification, where ":" separates fields and brackets
// enclose the description.
std::string specEscaped(std::string_view text) {
    return singleQuoteEscaped(backslashEscaped(text, ":[]"));
}

// For the words handed to _describe, where the first ":" starts the description.
std::string describeEscaped(std::string_view text) {
    return singleQuoteEscaped(backslashEscaped(text, ":"));
}

// ---------------------------------------------------------------------------------------------
// Small helpers

// One line per part, each ended by a line feed.
std::string lines(const std::vector<std::string>& parts) {
    std::string result;
    for (const auto& part : parts) result.append(part).push_back('\n');
    return result;
}

// A repeating option may stand on the line any number of times; the strategies that take
// several values at once make it one occurrence.
bool isRepeatingOption(const ArgumentDescription& argument) {
    return argument.isNamed() && argument.isRepeating &&
           (argument.parsingStrategy == ParsingStrategy::Default ||
            argument.parsingStrategy == ParsingStrategy::Unconditional);
}

// The part of a shell variable name that stands for `text`: a dash becomes an underscore, and
// so does any other character that cannot appear in a name.
std::string variableNamePart(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        result.push_back(allowed ? c : '_');
    }
    return result;
}

// The variable that holds a list argument's values: named after its preferred name, or after
// its value name, with underscores in front that keep the two kinds apart.
std::string listVariableName(const ArgumentDescription& argument) {
    if (argument.preferredName) {
        const std::string_view underscores =
            argument.preferredName->kind == NameKind::Long ? "___" : "__";
        return std::string(underscores) + variableNamePart(argument.preferredName->name);
    }
    // A lone "_" would be zsh's own parameter; the description falls back to "value" as well.
    return concat(
        {"_", variableNamePart(argument.valueName.empty() ? "value" : argument.valueName)});
}

// ---------------------------------------------------------------------------------------------
// The script

struct Action {
    std::string text;
    std::optional<std::string> setUp;
};

class Generator {
public:
    explicit Generator(const CommandDescription& top)
        : top_(top), topPath_(commandPath(top)), prefix_(supportFunctionPrefix(topPath_)) {}

    std::string script() const {
        std::string text = fillHoles(headerAndSupportFunctions,
                                     {{"COMMAND", top_.commandName}, {"PREFIX", prefix_}});
        appendFunctions(text, top_, topPath_);
        text.append(commandFunctionName(topPath_));
        return text;
    }

private:
    // The command's function, then those of its displayed subcommands, depth first.
    void appendFunctions(std::string& text, const CommandDescription& command,
                         const std::vector<std::string>& path) const {
        text.append(function(command, path));
        for (const CommandDescription* subcommand : displayedSubcommands(command)) {
            std::vector<std::string> subcommandPath = path;
            subcommandPath.push_back(subcommand->commandName);
            appendFunctions(text, *subcommand, subcommandPath);
        }
    }

    std::string function(const CommandDescription& command,
                         const std::vector<std::string>& path) const {
        std::vector<std::string> setUps;
        std::vector<std::string> specs;
        const auto subcommands = displayedSubcommands(command);
        const std::size_t positionalSpecs =
            argumentSpecs(command, path, !subcommands.empty(), specs, setUps);
        if (!subcommands.empty()) {
            specs.insert(specs.end(), std::begin(subcommandSpecs), std::end(subcommandSpecs));
        }

        std::string text = fillHoles(functionStart, {{"FUNCTION", commandFunctionName(path)}});
        if (&command == &top_) text.append(topCommandSetUp);
        text.append(returnValue);
        text.append(indentLines(lines(setUps), 4));
        text.append(argumentSpecsStart);
        text.append(indentLines(lines(specs), 8));
        text.append(argumentSpecsEnd);
        if (!subcommands.empty()) {
            text.append(subcommandHandler(subcommands, positionalSpecs, path));
        }
        text.append(functionEnd);
        return text;
    }

    static std::string subcommandHandler(const std::vector<const CommandDescription*>& subcommands,
                                         std::size_t positionalSpecs,
                                         const std::vector<std::string>& path) {
        std::vector<std::string> entries;
        std::vector<std::string> names;
        for (const CommandDescription* subcommand : subcommands) {
            entries.push_back(fillHoles(subcommandEntry,
                                        {{"NAME", describeEscaped(subcommand->commandName)},
                                         {"ABSTRACT", singleQuoteEscaped(subcommand->abstract)}}));
            names.push_back(subcommand->commandName);
        }
        const std::string skip =
            positionalSpecs == 0
                ? std::string()
                : fillHoles(skipPositionalWords, {{"COUNT", std::to_string(positionalSpecs)}});
        return fillHoles(subcommandHandlerText, {{"ENTRIES", indentLines(lines(entries), 12)},
                                                 {"SHIFT", skip},
                                                 {"LABELS", join(names, "|")},
                                                 {"FUNCTION", commandFunctionName(path)}});
    }

    // The specifications of the command's displayed arguments, in argument order, and the
    // set-up lines their actions need; returns the number of positional specifications.
    // Positional arguments after a repeating one could never receive a word, so they get none.
    // In a command with subcommands the words after its single positional arguments belong to
    // a subcommand: _arguments accepts only one specification for all remaining words, and
    // there it is the subcommand's.
    std::size_t argumentSpecs(const CommandDescription& command,
                              const std::vector<std::string>& path, bool hasSubcommands,
                              std::vector<std::string>& specs,
                              std::vector<std::string>& setUps) const {
        std::size_t positionalIndex = 0;
        std::size_t positionalSpecs = 0;
        bool repeatingPositionalSeen = false;
        for (const auto& argument : command.arguments) {
            std::string identifier;
            if (argument.isNamed()) {
                identifier = namedArgumentIdentifier(argument.preferredName);
            } else {
                identifier = positionalArgumentIdentifier(positionalIndex);
                ++positionalIndex;
            }
            if (!argument.shouldDisplay) continue;
            if (!argument.isNamed() && repeatingPositionalSeen) continue;
            if (!argument.isNamed() && argument.isRepeating && hasSubcommands) {
                repeatingPositionalSeen = true;
                continue;
            }

            std::string spec = "'";
            if (argument.isNamed()) {
                spec.append(namedText(argument));
            } else if (argument.isRepeating) {
                spec.push_back('*');
                repeatingPositionalSeen = true;
            }
            if (argument.kind != ArgumentKind::Flag) {
                const Action action = this->action(argument, identifier, path);
                if (action.setUp) setUps.push_back(*action.setUp);
                // An empty message would turn "::" into the mark of an optional value.
                spec.append(":").append(argument.valueName.empty()
                                            ? std::string(emptyMessage)
                                            : specEscaped(argument.valueName));
                spec.append(":").append(action.text);
            }
            spec.push_back('\'');
            specs.push_back(std::move(spec));
            if (!argument.isNamed()) ++positionalSpecs;
        }
        return positionalSpecs;
    }

    // The names and description of a flag or option. Several names exclude each other unless
    // the option repeats; zsh expands the braces to one specification per name.
    static std::string namedText(const ArgumentDescription& argument) {
        std::vector<std::string> words;
        for (const auto& name : argument.names) words.push_back(specEscaped(name.written()));
        std::string text;
        if (words.size() == 1) {
            if (isRepeatingOption(argument)) text.push_back('*');
            text.append(words.front());
        } else {
            text.append(isRepeatingOption(argument) ? "*" : concat({"(", join(words, " "), ")"}));
            text.append("'{").append(join(words, ",")).append("}'");
        }
        if (!argument.abstract.empty()) {
            text.append("[").append(specEscaped(argument.abstract)).append("]");
        }
        return text;
    }

    Action action(const ArgumentDescription& argument, std::string_view identifier,
                  const std::vector<std::string>& path) const {
        if (!argument.completionKind) return {};
        const CompletionDescription& completion = *argument.completionKind;
        using Kind = CompletionKind::Kind;
        switch (completion.kind) {
            case Kind::Default:
                return {};
            case Kind::List: {
                const std::string variable = listVariableName(argument);
                // Each value is a candidate as it stands; unescaped, _describe would read a
                // colon in it as the start of a description.
                std::vector<std::string> values;
                for (const auto& value : completion.values) {
                    values.push_back(concat({"'", describeEscaped(value), "'"}));
                }
                return {
                    fillHoles(listAction, {{"PREFIX", prefix_}, {"VARIABLE", variable}}),
                    fillHoles(listSetUp, {{"VARIABLE", variable}, {"VALUES", join(values, " ")}})};
            }
            case Kind::File: {
                if (completion.values.empty()) return {std::string(anyFileAction), {}};
                // _files reads the patterns as globs, between single quotes inside the action,
                // which itself stands between single quotes: an extension is escaped for all
                // three, so that it matches only itself.
                std::vector<std::string> patterns;
                for (const auto& extension : completion.values) {
                    patterns.push_back(
                        concat({"*.", singleQuoteEscaped(singleQuoteEscaped(
                                          backslashEscaped(extension, globSpecialCharacters)))}));
                }
                return {fillHoles(fileWithExtensionsAction, {{"PATTERNS", join(patterns, " ")}}),
                        {}};
            }
            case Kind::Directory:
                return {std::string(directoryAction), {}};
            case Kind::ShellCommand:
                return {fillHoles(shellCommandAction,
                                  {{"COMMAND", singleQuoteEscaped(completion.command)}}),
                        {}};
            case Kind::Custom:
            case Kind::CustomAsync:
                return {
                    fillHoles(customAction, {{"PREFIX", prefix_},
                                             {"CALLBACK", callbackArguments(path, identifier)}}),
                    {}};
            case Kind::CustomDeprecated:
                return {fillHoles(customDeprecatedAction,
                                  {{"PREFIX", prefix_},
                                   {"CALLBACK", callbackArguments(path, identifier)}}),
                        {}};
        }
        return {};
    }

    const CommandDescription& top_;
    std::vector<std::string> topPath_;
    std::string prefix_;
};

}  // namespace

std::string generateZshScript(const ToolDescription& description) {
    return Generator(description.command).script();
}

}  // namespace cli
