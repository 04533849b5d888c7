#include "cli/completion/fish_script.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/completion/protocol.h"
#include "cli/completion/script_text.h"
#include "cli/text.h"

// The script re-parses the command line with fish's `argparse` on every completion request:
// the support functions walk the tokens before the cursor through the command tree (the
// command cases) and record the command path, the positional index and which non-repeating
// flags and options are already present. Each `complete` line is guarded by a condition that
// asks those functions whether its offer fits the current position.

namespace cli {
namespace {

// The fixed part of every script. @PREFIX@ stands for the name prefix of the support
// functions, @COMMAND_CASES@ for the cases of the command tree.
constexpr std::string_view kSupportFunctions =
    R"fish(function @PREFIX@_should_offer_completions_for_flags_or_options -a expected_commands
    set -l non_repeating_flags_or_options $argv[2..]

    set -l non_repeating_flags_or_options_absent 0
    set -l positional_index 0
    set -l commands
    @PREFIX@_parse_tokens
    test "$commands" = "$expected_commands"; and return $non_repeating_flags_or_options_absent
end

function @PREFIX@_should_offer_completions_for_positional -a expected_commands expected_positional_index positional_index_comparison
    if test -z $positional_index_comparison
        set positional_index_comparison -eq
    end

    set -l non_repeating_flags_or_options
    set -l non_repeating_flags_or_options_absent 0
    set -l positional_index 0
    set -l commands
    @PREFIX@_parse_tokens
    test "$commands" = "$expected_commands" -a \( "$positional_index" "$positional_index_comparison" "$expected_positional_index" \)
end

function @PREFIX@_parse_tokens -S
    set -l unparsed_tokens (@PREFIX@_tokens -pc)
    set -l present_flags_and_options

    switch $unparsed_tokens[1]
@COMMAND_CASES@
    end
end

function @PREFIX@_tokens
    if test (string split -m 1 -f 1 -- . "$FISH_VERSION") -gt 3
        commandline --tokens-raw $argv
    else
        commandline -o $argv
    end
end

function @PREFIX@_parse_subcommand -S -a positional_count
    argparse -s r -- $argv
    set -l option_specs $argv[2..]

    set -a commands $unparsed_tokens[1]
    set -e unparsed_tokens[1]

    set positional_index 0

    while true
        argparse -sn "$commands" $option_specs -- $unparsed_tokens 2> /dev/null
        set unparsed_tokens $argv
        set positional_index (math $positional_index + 1)

        for non_repeating_flag_or_option in $non_repeating_flags_or_options
            if set -ql _flag_$non_repeating_flag_or_option
                set non_repeating_flags_or_options_absent 1
                break
            end
        end

        if test (count $unparsed_tokens) -eq 0 -o \( -z "$_flag_r" -a "$positional_index" -gt "$positional_count" \)
            break
        end
        set -e unparsed_tokens[1]
    end
end

function @PREFIX@_complete_directories
    set -l token (commandline -t)
    string match -- '*/' $token
    set -l subdirs $token*/
    printf '%s\n' $subdirs
end

function @PREFIX@_custom_completion
    set -x COMPLETION_SHELL fish
    set -x COMPLETION_SHELL_VERSION $FISH_VERSION

    set -l tokens (@PREFIX@_tokens -p)
    if test -z (@PREFIX@_tokens -t)
        set -l index (count (@PREFIX@_tokens -pc))
        set tokens $tokens[..$index] \'\' $tokens[(math $index + 1)..]
    end
    command $tokens[1] $argv $tokens
end

)fish";

// The file-name completions, as fish code inside a single-quoted `complete -a` argument:
// names below the directory part of the current token that end in one of the extensions,
// then the directories, so that the user can descend into them.
constexpr std::string_view kFileForOneExtensionStart =
    R"fish((for p in (string match -e -- \'*/\' (commandline -t);or printf \n)*.\')fish";
constexpr std::string_view kFileForOneExtensionEnd =
    R"fish(\';printf %s\n $p;end;__fish_complete_directories (commandline -t) \'\'))fish";
constexpr std::string_view kFileForExtensionsStart = "(set -l exts ";
constexpr std::string_view kFileForExtensionsEnd =
    R"fish(;for p in (string match -e -- \'*/\' (commandline -t);or printf \n)*.{$exts};printf %s\n $p;end;__fish_complete_directories (commandline -t) \'\'))fish";

struct SupportFunctions {
    std::string prefix;
    std::string flagsOrOptionsCondition;
    std::string positionalCondition;
    std::string parseSubcommand;
    std::string tokens;
    std::string completeDirectories;
    std::string customCompletion;

    explicit SupportFunctions(const std::vector<std::string>& path)
        : prefix(supportFunctionPrefix(path)),
          flagsOrOptionsCondition(prefix + "_should_offer_completions_for_flags_or_options"),
          positionalCondition(prefix + "_should_offer_completions_for_positional"),
          parseSubcommand(prefix + "_parse_subcommand"),
          tokens(prefix + "_tokens"),
          completeDirectories(prefix + "_complete_directories"),
          customCompletion(prefix + "_custom_completion") {}
};

// Makes `text` literal inside a fish single-quoted string, where only \ and ' are special.
std::string fishEscape(std::string_view text) { return backslashEscaped(text, "'"); }

std::string singleQuoted(std::string_view text) { return "'" + fishEscape(text) + "'"; }

// A candidate word inside the single-quoted argument of `complete -a`, which fish splits and
// expands once more when it completes. Plain words stay as they are; any other word is quoted
// a second time, so that blanks, quotes, `$` and parentheses reach the user as typed instead of
// splitting the word, breaking the script or running a command.
std::string candidateWord(std::string_view word) {
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("-_.,:/@+=%^").find(c) != std::string_view::npos;
    });
    if (plain) return std::string(word);
    return "\\'" + fishEscape(fishEscape(word)) + "\\'";
}

// Positional arguments without a completion kind have nothing to offer; hidden and private
// arguments are never offered.
bool isCompletable(const ArgumentDescription& argument) {
    return argument.shouldDisplay && (argument.completionKind || !argument.names.empty());
}

const Name* firstName(const ArgumentDescription& argument, NameKind kind) {
    for (const Name& name : argument.names) {
        if (name.kind == kind) return &name;
    }
    return nullptr;
}

// The `argparse` specification, e.g. "h/help" or "o/output=+"; nothing for an argument that
// has only single-dash long names, which `argparse` cannot express.
std::optional<std::string> optionSpecification(const ArgumentDescription& argument) {
    const Name* shortForm = firstName(argument, NameKind::Short);
    const Name* longForm = firstName(argument, NameKind::Long);
    std::string specification;
    if (shortForm != nullptr) {
        specification = shortForm->name;
        if (longForm != nullptr) specification += "/" + longForm->name;
    } else if (longForm != nullptr) {
        specification = longForm->name;
    } else {
        return std::nullopt;
    }
    if (argument.kind == ArgumentKind::Option) {
        specification += "=";
        if (argument.isRepeating) specification += "+";
    }
    return specification;
}

// "-r " when a positional argument takes several words, then the number of positional
// arguments, all of them: the parse has to step over hidden ones as well.
std::string positionalCountText(const CommandDescription& command) {
    bool repeating = false;
    std::int64_t count = 0;
    for (const ArgumentDescription& argument : command.arguments) {
        if (argument.isNamed()) continue;
        ++count;
        repeating = repeating || argument.isRepeating;
    }
    return (repeating ? "-r " : "") + std::to_string(count);
}

// The case of `command` in the parse-tokens function, its displayed subcommands nested inside.
std::string commandCase(const CommandDescription& command, const SupportFunctions& functions) {
    std::string parse = functions.parseSubcommand + " " + positionalCountText(command) + " ";
    std::vector<std::string> specifications;
    for (const ArgumentDescription& argument : command.arguments) {
        if (!isCompletable(argument)) continue;
        if (auto specification = optionSpecification(argument)) {
            specifications.push_back(singleQuoted(*specification));
        }
    }
    parse += join(specifications, " ");

    std::string text = "case " + singleQuoted(command.commandName) + "\n    " + parse;
    const auto subcommands = displayedSubcommands(command);
    if (!subcommands.empty()) {
        std::vector<std::string> cases;
        for (const CommandDescription* subcommand : subcommands) {
            cases.push_back(commandCase(*subcommand, functions));
        }
        text += "\n    switch $unparsed_tokens[1]\n" + join(cases, "\n") + "\n    end";
    }
    return indentLines(text, 4);
}

// A command that the description names only as one above the described one: the parse steps
// over its word and goes on into `inner`.
std::string enclosingCase(const std::string& name, const std::string& inner,
                          const SupportFunctions& functions) {
    return indentLines("case " + singleQuoted(name) + "\n    " + functions.parseSubcommand +
                           " 0 \n    switch $unparsed_tokens[1]\n" + inner + "\n    end",
                       4);
}

struct CommandContext {
    std::vector<std::string> path;  // top command first
    const SupportFunctions& functions;

    std::string pathText() const { return join(path, " "); }
    std::string linePrefix() const { return "complete -c " + singleQuoted(path.front()) + " -n '"; }

    // The callback words, escaped for the single-quoted `complete -a` argument they stand in.
    std::string escapedCallbackArguments(const std::string& identifier) const {
        std::vector<std::string> escapedPath;
        for (const std::string& name : path) escapedPath.push_back(fishEscape(name));
        return callbackArguments(escapedPath, fishEscape(identifier));
    }
};

std::string completionSegment(const ArgumentDescription& argument, const std::string& identifier,
                              const CommandContext& context) {
    const std::string r = argument.isNamed() ? "r" : "";
    const SupportFunctions& functions = context.functions;
    if (!argument.completionKind) {
        return argument.kind == ArgumentKind::Flag ? "" : "-" + r + "fka ''";
    }
    const CompletionDescription& completion = *argument.completionKind;
    switch (completion.kind) {
        case CompletionKind::Kind::List: {
            std::vector<std::string> words;
            for (const std::string& value : completion.values)
                words.push_back(candidateWord(value));
            return "-" + r + "fka '" + join(words, " ") + "'";
        }
        case CompletionKind::Kind::File: {
            const auto& extensions = completion.values;
            if (extensions.empty()) return "-" + r + "F";
            if (extensions.size() == 1) {
                return "-" + r + "fa '" + std::string(kFileForOneExtensionStart) +
                       fishEscape(fishEscape(extensions.front())) +
                       std::string(kFileForOneExtensionEnd) + "'";
            }
            std::vector<std::string> quoted;
            for (const std::string& extension : extensions) {
                quoted.push_back("\\'" + fishEscape(fishEscape(extension)) + "\\'");
            }
            return "-" + r + "fa '" + std::string(kFileForExtensionsStart) + join(quoted, " ") +
                   std::string(kFileForExtensionsEnd) + "'";
        }
        case CompletionKind::Kind::Directory:
            return "-" + r + "fa '(" + functions.completeDirectories + ")'";
        case CompletionKind::Kind::ShellCommand:
            return "-" + r + "fka '(" + fishEscape(completion.command) + ")'";
        case CompletionKind::Kind::CustomDeprecated:
            return "-" + r + "fka '(" + functions.customCompletion + " " +
                   context.escapedCallbackArguments(identifier) + ")'";
        case CompletionKind::Kind::Custom:
        case CompletionKind::Kind::CustomAsync:
            return "-" + r + "fka '(" + functions.customCompletion + " " +
                   context.escapedCallbackArguments(identifier) + " (count (" + functions.tokens +
                   " -pc)) (" + functions.tokens + " -tC))'";
        case CompletionKind::Kind::Default:
            break;
    }
    return argument.kind == ArgumentKind::Flag ? "" : "-" + r + "fka ''";
}

std::string argumentLine(const ArgumentDescription& argument, const std::string& condition,
                         const std::string& identifier, const CommandContext& context) {
    std::vector<std::string> segments;
    for (const Name& name : argument.names) {
        const char* option = name.kind == NameKind::Long    ? "-l "
                             : name.kind == NameKind::Short ? "-s "
                                                            : "-o ";
        segments.push_back(option + singleQuoted(name.name));
    }
    if (!argument.names.empty() && !argument.abstract.empty()) {
        segments.push_back("-d " + singleQuoted(argument.abstract));
    }
    std::string completion = completionSegment(argument, identifier, context);
    if (!completion.empty()) segments.push_back(std::move(completion));
    return context.linePrefix() + condition + "' " + join(segments, " ");
}

void appendCompletionLines(const CommandDescription& command, const CommandContext& context,
                           std::vector<std::string>& lines) {
    const SupportFunctions& functions = context.functions;
    const std::string pathText = "\"" + context.pathText() + "\"";

    // The parse counts every positional word, so the index of an offer counts every
    // positional argument before it, displayed or not, offered or not. A repeating positional
    // argument takes all remaining words: nothing after it can be reached.
    std::size_t positionalIndex = 0;
    bool afterRepeating = false;
    for (const ArgumentDescription& argument : command.arguments) {
        std::string condition;
        std::string identifier;
        if (!argument.isNamed()) {
            if (afterRepeating) continue;
            identifier = positionalArgumentIdentifier(positionalIndex);
            ++positionalIndex;
            afterRepeating = argument.isRepeating;
            condition = functions.positionalCondition + " " + pathText + " " +
                        std::to_string(positionalIndex) + (argument.isRepeating ? " -ge" : "");
        } else {
            identifier = namedArgumentIdentifier(argument.preferredName);
            condition = functions.flagsOrOptionsCondition + " " + pathText;
            if (!argument.isRepeating) {
                // `argparse` records a flag or option in `_flag_` and its name with dashes
                // turned into underscores; the condition looks the names up there.
                std::vector<std::string> names;
                for (const Name& name : argument.names) {
                    std::string variable = name.name;
                    std::replace(variable.begin(), variable.end(), '-', '_');
                    names.push_back(std::move(variable));
                }
                std::sort(names.begin(), names.end());
                for (const std::string& name : names) condition += " " + name;
            }
        }
        if (!isCompletable(argument)) continue;
        lines.push_back(argumentLine(argument, condition, identifier, context));
    }

    const auto subcommands = displayedSubcommands(command);
    for (const CommandDescription* subcommand : subcommands) {
        lines.push_back(context.linePrefix() + functions.positionalCondition + " " + pathText +
                        " " + std::to_string(positionalIndex + 1) + "' -fa '" +
                        candidateWord(subcommand->commandName) + "' -d " +
                        singleQuoted(subcommand->abstract));
    }
    for (const CommandDescription* subcommand : subcommands) {
        CommandContext inner{context.path, functions};
        inner.path.push_back(subcommand->commandName);
        appendCompletionLines(*subcommand, inner, lines);
    }
}

}  // namespace

std::string generateFishScript(const ToolDescription& description) {
    const CommandDescription& command = description.command;
    // A description of a command below the top one names the commands above it; the script
    // completes the whole command line, from the top command's word on.
    const std::vector<std::string> path = commandPath(command);
    const SupportFunctions functions(path);

    std::string cases = commandCase(command, functions);
    for (auto above = command.superCommands.rbegin(); above != command.superCommands.rend();
         ++above) {
        cases = enclosingCase(*above, cases, functions);
    }

    std::string script =
        fillHoles(kSupportFunctions, {{"PREFIX", functions.prefix}, {"COMMAND_CASES", cases}});
    script += "complete -c " + singleQuoted(path.front()) + " -f";

    std::vector<std::string> lines;
    appendCompletionLines(command, CommandContext{path, functions}, lines);
    for (const std::string& line : lines) script += "\n" + line;
    return script;
}

}  // namespace cli
