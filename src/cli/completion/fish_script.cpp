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
#include "cli/strings.h"
#include "cli/wrapping.h"

// The script re-parses the command line with fish's `argparse` on every completion request:
// the support functions walk the tokens before the cursor through the command tree (the
// command cases) and record the command path, the positional index and which non-repeating
// flags and options are already present. Each `complete` line is guarded by a condition that
// asks those functions whether its offer fits the current position.

namespace cli {
namespace {

// ---------------------------------------------------------------------------------------------
// The fixed text of the fish script. Everything the generator writes verbatim is here; the code
// below only chooses pieces and fills in the @NAME@ holes. @PREFIX@ is the name prefix of the
// support functions.

// The support functions, shared by all completion lines of a script; @COMMAND_CASES@ stands for
// the cases of the command tree.
constexpr std::string_view supportFunctions =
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

// The case of one command in the parse-tokens function: it parses the command's own flags and
// options, then goes on into the case of the subcommand whose word follows.
constexpr std::string_view commandCaseText =
    "case '@NAME@'\n    @PREFIX@_parse_subcommand @POSITIONAL_COUNT@ @OPTION_SPECIFICATIONS@";
constexpr std::string_view subcommandCasesText = R"fish(
    switch $unparsed_tokens[1]
@CASES@
    end)fish";

constexpr std::string_view disableFiles = "complete -c '@COMMAND@' -f";

// One offer: its condition and its segments (names, description, completion). Each line starts
// with the line feed that ends the one before: the script has no final line feed.
constexpr std::string_view completionLine = "\ncomplete -c '@COMMAND@' -n '@CONDITION@' @SEGMENTS@";
constexpr std::string_view flagOrOptionCondition =
    R"fish(@PREFIX@_should_offer_completions_for_flags_or_options "@PATH@"@NAMES@)fish";
constexpr std::string_view positionalConditionText =
    R"fish(@PREFIX@_should_offer_completions_for_positional "@PATH@" @INDEX@@COMPARISON@)fish";
constexpr std::string_view repeatingComparison = " -ge";

// Segments of an offer. @R@ is "r" for a flag or option, whose value must follow it, and nothing
// for a positional argument.
constexpr std::string_view longName = "-l '@NAME@'";
constexpr std::string_view shortName = "-s '@NAME@'";
constexpr std::string_view singleDashName = "-o '@NAME@'";
constexpr std::string_view offerDescription = "-d '@TEXT@'";
constexpr std::string_view subcommandOffer = "-fa '@NAME@' -d '@ABSTRACT@'";
constexpr std::string_view noValues = "-@R@fka ''";
constexpr std::string_view listValues = "-@R@fka '@WORDS@'";
constexpr std::string_view anyFile = "-@R@F";
// Names below the directory part of the current token that end in an extension, then the
// directories, so that the user can descend into them.
constexpr std::string_view fileWithOneExtension =
    R"fish(-@R@fa '(for p in (string match -e -- \'*/\' (commandline -t);or printf \n)*.\'@EXTENSION@\';printf %s\n $p;end;__fish_complete_directories (commandline -t) \'\')')fish";
constexpr std::string_view fileWithExtensions =
    R"fish(-@R@fa '(set -l exts @EXTENSIONS@;for p in (string match -e -- \'*/\' (commandline -t);or printf \n)*.{$exts};printf %s\n $p;end;__fish_complete_directories (commandline -t) \'\')')fish";
constexpr std::string_view quotedExtension = R"fish(\'@EXTENSION@\')fish";
constexpr std::string_view directory = "-@R@fa '(@PREFIX@_complete_directories)'";
constexpr std::string_view shellCommand = "-@R@fka '(@COMMAND@)'";
constexpr std::string_view customDeprecated = "-@R@fka '(@PREFIX@_custom_completion @CALLBACK@)'";
constexpr std::string_view custom =
    "-@R@fka '(@PREFIX@_custom_completion @CALLBACK@ (count (@PREFIX@_tokens -pc)) "
    "(@PREFIX@_tokens -tC))'";

// ---------------------------------------------------------------------------------------------
// Escaping

// Makes `text` literal inside a fish single-quoted string, where only \ and ' are special.
std::string fishEscape(std::string_view text) { return backslashEscaped(text, "'"); }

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
    return concat({R"(\')", fishEscape(fishEscape(word)), R"(\')"});
}

// ---------------------------------------------------------------------------------------------
// Arguments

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
        if (longForm != nullptr) specification.append("/").append(longForm->name);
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

// `argparse` records a flag or option in `_flag_` and its name with dashes turned into
// underscores; the condition of a non-repeating one looks its names up there, so that it is
// offered no more once it is on the line.
std::string presenceNames(const ArgumentDescription& argument) {
    if (argument.isRepeating) return {};
    std::vector<std::string> names;
    for (const Name& name : argument.names) {
        std::string variable = name.name;
        std::replace(variable.begin(), variable.end(), '-', '_');
        names.push_back(std::move(variable));
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) text.append(" ").append(name);
    return text;
}

// ---------------------------------------------------------------------------------------------
// The script

class Generator {
public:
    explicit Generator(const CommandDescription& command)
        : command_(command),
          path_(commandPath(command)),
          prefix_(supportFunctionPrefix(path_)),
          topName_(fishEscape(path_.front())) {}

    std::string script() const {
        std::string text =
            fillHoles(supportFunctions, {{"PREFIX", prefix_}, {"COMMAND_CASES", commandCases()}});
        text.append(fillHoles(disableFiles, {{"COMMAND", topName_}}));
        appendCompletionLines(text, command_, path_);
        return text;
    }

private:
    // A description of a command below the top one names the commands above it: their cases
    // step over their words on the way into the described command's case.
    std::string commandCases() const {
        std::string cases = commandCase(command_);
        for (auto above = command_.superCommands.rbegin(); above != command_.superCommands.rend();
             ++above) {
            cases = caseText(*above, "0", "", subcommandCases(cases));
        }
        return cases;
    }

    // The case of `command`, its displayed subcommands nested inside.
    std::string commandCase(const CommandDescription& command) const {
        std::vector<std::string> specifications;
        for (const ArgumentDescription& argument : command.arguments) {
            if (!isCompletable(argument)) continue;
            if (auto specification = optionSpecification(argument)) {
                specifications.push_back(concat({"'", fishEscape(*specification), "'"}));
            }
        }
        std::vector<std::string> cases;
        for (const CommandDescription* subcommand : displayedSubcommands(command)) {
            cases.push_back(commandCase(*subcommand));
        }
        return caseText(command.commandName, positionalCountText(command),
                        join(specifications, " "),
                        cases.empty() ? "" : subcommandCases(join(cases, "\n")));
    }

    // Each nesting level of cases adds four blanks.
    std::string caseText(std::string_view name, std::string_view positionalCount,
                         std::string_view specifications, std::string_view nested) const {
        return indentLines(fillHoles(commandCaseText, {{"NAME", fishEscape(name)},
                                                       {"PREFIX", prefix_},
                                                       {"POSITIONAL_COUNT", positionalCount},
                                                       {"OPTION_SPECIFICATIONS", specifications}}) +
                               std::string(nested),
                           4);
    }

    static std::string subcommandCases(std::string_view cases) {
        return fillHoles(subcommandCasesText, {{"CASES", cases}});
    }

    // The offers of the command's arguments, then of its displayed subcommands, then those of
    // each subcommand in turn.
    void appendCompletionLines(std::string& text, const CommandDescription& command,
                               const std::vector<std::string>& path) const {
        const std::string pathText = join(path, " ");
        // The parse counts every positional word, so the index of an offer counts every
        // positional argument before it, displayed or not, offered or not. A repeating
        // positional argument takes all remaining words: nothing after it can be reached.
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
                condition = positionalCondition(pathText, positionalIndex, argument.isRepeating);
            } else {
                identifier = namedArgumentIdentifier(argument.preferredName);
                condition = fillHoles(
                    flagOrOptionCondition,
                    {{"PREFIX", prefix_}, {"PATH", pathText}, {"NAMES", presenceNames(argument)}});
            }
            if (!isCompletable(argument)) continue;
            appendLine(text, condition, segments(argument, identifier, path));
        }

        const auto subcommands = displayedSubcommands(command);
        for (const CommandDescription* subcommand : subcommands) {
            appendLine(
                text, positionalCondition(pathText, positionalIndex + 1, false),
                fillHoles(subcommandOffer, {{"NAME", candidateWord(subcommand->commandName)},
                                            {"ABSTRACT", fishEscape(subcommand->abstract)}}));
        }
        for (const CommandDescription* subcommand : subcommands) {
            std::vector<std::string> subcommandPath = path;
            subcommandPath.push_back(subcommand->commandName);
            appendCompletionLines(text, *subcommand, subcommandPath);
        }
    }

    void appendLine(std::string& text, std::string_view condition,
                    std::string_view segments) const {
        text.append(
            fillHoles(completionLine,
                      {{"COMMAND", topName_}, {"CONDITION", condition}, {"SEGMENTS", segments}}));
    }

    std::string positionalCondition(std::string_view pathText, std::size_t index,
                                    bool repeating) const {
        return fillHoles(positionalConditionText,
                         {{"PREFIX", prefix_},
                          {"PATH", pathText},
                          {"INDEX", std::to_string(index)},
                          {"COMPARISON", repeating ? repeatingComparison : ""}});
    }

    // The names, the description and the completion of an offer.
    std::string segments(const ArgumentDescription& argument, const std::string& identifier,
                         const std::vector<std::string>& path) const {
        std::vector<std::string> parts;
        for (const Name& name : argument.names) {
            const std::string_view segment = name.kind == NameKind::Long    ? longName
                                             : name.kind == NameKind::Short ? shortName
                                                                            : singleDashName;
            parts.push_back(fillHoles(segment, {{"NAME", fishEscape(name.name)}}));
        }
        if (!argument.names.empty() && !argument.abstract.empty()) {
            parts.push_back(fillHoles(offerDescription, {{"TEXT", fishEscape(argument.abstract)}}));
        }
        std::string completion = completionSegment(argument, identifier, path);
        if (!completion.empty()) parts.push_back(std::move(completion));
        return join(parts, " ");
    }

    // How fish completes the argument's value; nothing for a flag without a completion kind.
    std::string completionSegment(const ArgumentDescription& argument,
                                  const std::string& identifier,
                                  const std::vector<std::string>& path) const {
        const std::string_view r = argument.isNamed() ? "r" : "";
        const CompletionKind::Kind kind =
            argument.completionKind ? argument.completionKind->kind : CompletionKind::Kind::Default;
        switch (kind) {
            case CompletionKind::Kind::Default:
                if (argument.kind == ArgumentKind::Flag) return {};
                return fillHoles(noValues, {{"R", r}});
            case CompletionKind::Kind::List: {
                std::vector<std::string> words;
                for (const std::string& value : argument.completionKind->values) {
                    words.push_back(candidateWord(value));
                }
                return fillHoles(listValues, {{"R", r}, {"WORDS", join(words, " ")}});
            }
            case CompletionKind::Kind::File:
                return fileSegment(argument.completionKind->values, r);
            case CompletionKind::Kind::Directory:
                return fillHoles(directory, {{"R", r}, {"PREFIX", prefix_}});
            case CompletionKind::Kind::ShellCommand:
                return fillHoles(
                    shellCommand,
                    {{"R", r}, {"COMMAND", fishEscape(argument.completionKind->command)}});
            case CompletionKind::Kind::CustomDeprecated:
                return fillHoles(
                    customDeprecated,
                    {{"R", r}, {"PREFIX", prefix_}, {"CALLBACK", callback(path, identifier)}});
            case CompletionKind::Kind::Custom:
            case CompletionKind::Kind::CustomAsync:
                return fillHoles(
                    custom,
                    {{"R", r}, {"PREFIX", prefix_}, {"CALLBACK", callback(path, identifier)}});
        }
        return {};
    }

    // The extensions stand inside fish code that is itself inside a single-quoted argument, so
    // they are escaped twice.
    static std::string fileSegment(const std::vector<std::string>& extensions, std::string_view r) {
        if (extensions.empty()) return fillHoles(anyFile, {{"R", r}});
        if (extensions.size() == 1) {
            return fillHoles(fileWithOneExtension,
                             {{"R", r}, {"EXTENSION", fishEscape(fishEscape(extensions.front()))}});
        }
        std::vector<std::string> quoted;
        for (const std::string& extension : extensions) {
            quoted.push_back(
                fillHoles(quotedExtension, {{"EXTENSION", fishEscape(fishEscape(extension))}}));
        }
        return fillHoles(fileWithExtensions, {{"R", r}, {"EXTENSIONS", join(quoted, " ")}});
    }

    // The callback words, escaped for the single-quoted `complete -a` argument they stand in.
    static std::string callback(const std::vector<std::string>& path,
                                const std::string& identifier) {
        std::vector<std::string> escapedPath;
        for (const std::string& name : path) escapedPath.push_back(fishEscape(name));
        return callbackArguments(escapedPath, fishEscape(identifier));
    }

    const CommandDescription& command_;
    std::vector<std::string> path_;  // top command first
    std::string prefix_;
    std::string topName_;  // escaped
};

}  // namespace

std::string generateFishScript(const ToolDescription& description) {
    return Generator(description.command).script();
}

}  // namespace cli
