#include "cli/completion/bash_script.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "cli/completion/protocol.h"
#include "cli/completion/script_text.h"
#include "cli/strings.h"
#include "cli/wrapping.h"

namespace cli {
namespace {

// ---------------------------------------------------------------------------------------------
// The fixed text of the bash script. Everything the generator writes verbatim is here; the
// code below only chooses pieces and fills in the @NAME@ holes.

// Expansions of arrays that may be empty are guarded (${a[@]+"${a[@]}"}, ${a[*]-}, ${a[0]-}), so
// that the script also runs in a user's shell with nounset (set -u): bash reports a missing
// element as unbound, and bash before 4.4, macOS's 3.2 among them, an empty array too. And no
// command fails where nothing is amiss (a compgen that matches nothing, an increment from 0, a
// last word that is no candidate), since under errexit (set -e) that would close the shell.

// The shebang and the four support functions, shared by all command functions of a script.
constexpr std::string_view supportFunctions = R"bash(#!/bin/bash

@PREFIX@_cursor_index_in_current_word() {
    local remaining="${COMP_LINE}"

    local word
    for word in "${COMP_WORDS[@]::COMP_CWORD}"; do
        remaining="${remaining##*([[:space:]])"${word}"*([[:space:]])}"
    done

    local -ir index="$((COMP_POINT - ${#COMP_LINE} + ${#remaining}))"
    if [[ "${index}" -le 0 ]]; then
        printf 0
    else
        printf %s "${index}"
    fi
}

# positional arguments:
#
# - 1: the current (sub)command's count of positional arguments
#
# required variables:
#
# - repeating_flags: the repeating flags that the current (sub)command can accept
# - non_repeating_flags: the non-repeating flags that the current (sub)command can accept
# - repeating_options: the repeating options that the current (sub)command can accept
# - non_repeating_options: the non-repeating options that the current (sub)command can accept
# - positional_number: value ignored
# - unparsed_words: unparsed words from the current command line
#
# modified variables:
#
# - non_repeating_flags: remove flags for this (sub)command that are already on the command line
# - non_repeating_options: remove options for this (sub)command that are already on the command line
# - positional_number: set to the current positional number
# - unparsed_words: remove all flags, options, and option values for this (sub)command
@PREFIX@_offer_flags_options() {
    local -ir positional_count="${1}"
    positional_number=0

    local was_flag_option_terminator_seen=false
    local is_parsing_option_value=false

    local -ar unparsed_word_indices=(${unparsed_words[@]+"${!unparsed_words[@]}"})
    local -i word_index
    for word_index in ${unparsed_word_indices[@]+"${unparsed_word_indices[@]}"}; do
        if "${is_parsing_option_value}"; then
            # This word is an option value:
            # Reset marker for next word iff not currently the last word
            [[ "${word_index}" -ne "${unparsed_word_indices[${#unparsed_word_indices[@]} - 1]}" ]] && is_parsing_option_value=false
            unset "unparsed_words[${word_index}]"
            # Do not process this word as a flag or an option
            continue
        fi

        local word="${unparsed_words["${word_index}"]}"
        if ! "${was_flag_option_terminator_seen}"; then
            case "${word}" in
            --)
                unset "unparsed_words[${word_index}]"
                # by itself -- is a flag/option terminator, but if it is the last word, it is the start of a completion
                if [[ "${word_index}" -ne "${unparsed_word_indices[${#unparsed_word_indices[@]} - 1]}" ]]; then
                    was_flag_option_terminator_seen=true
                fi
                continue
                ;;
            -*)
                # ${word} is a flag or an option
                # If ${word} is an option, mark that the next word to be parsed is an option value
                local option
                for option in ${repeating_options[@]+"${repeating_options[@]}"} ${non_repeating_options[@]+"${non_repeating_options[@]}"}; do
                    [[ "${word}" = "${option}" ]] && is_parsing_option_value=true && break
                done

                # Remove ${word} from ${non_repeating_flags} or ${non_repeating_options} so it isn't offered again
                local not_found=true
                local -i index
                for index in ${non_repeating_flags[@]+"${!non_repeating_flags[@]}"}; do
                    if [[ "${non_repeating_flags[${index}]}" = "${word}" ]]; then
                        unset "non_repeating_flags[${index}]"
                        non_repeating_flags=(${non_repeating_flags[@]+"${non_repeating_flags[@]}"})
                        not_found=false
                        break
                    fi
                done
                if "${not_found}"; then
                    for index in ${non_repeating_options[@]+"${!non_repeating_options[@]}"}; do
                        if [[ "${non_repeating_options[${index}]}" = "${word}" ]]; then
                            unset "non_repeating_options[${index}]"
                            non_repeating_options=(${non_repeating_options[@]+"${non_repeating_options[@]}"})
                            break
                        fi
                    done
                fi
                unset "unparsed_words[${word_index}]"
                continue
                ;;
            esac
        fi

        # ${word} is neither a flag, nor an option, nor an option value
        if [[ "${positional_number}" -lt "${positional_count}" || "${positional_count}" -lt 0 ]]; then
            # ${word} is a positional
            ((++positional_number))
            unset "unparsed_words[${word_index}]"
        else
            if [[ -z "${word}" ]]; then
                # Could be completing a flag, option, or subcommand
                positional_number=-1
            else
                # ${word} is a subcommand or invalid, so stop processing this (sub)command
                positional_number=-2
            fi
            break
        fi
    done

    unparsed_words=(${unparsed_words[@]+"${unparsed_words[@]}"})

    if\
        ! "${was_flag_option_terminator_seen}"\
        && ! "${is_parsing_option_value}"\
        && [[ ("${cur}" = -* && "${positional_number}" -ge 0) || "${positional_number}" -eq -1 ]]
    then
        COMPREPLY+=($(compgen -W "${repeating_flags[*]-} ${non_repeating_flags[*]-} ${repeating_options[*]-} ${non_repeating_options[*]-}" -- "${cur}")) || :
    fi
}

@PREFIX@_add_completions() {
    local completion
    if [[ "${1}" != -W ]]; then
        while IFS='' read -r completion; do
            COMPREPLY+=("${completion}")
        done < <(IFS=$'\n' compgen "${@}" -- "${cur}")
        return
    fi

    # A word list is matched literally and never expanded: its words may be file or branch
    # names that a program printed. The current word is taken as the shell reads it, its
    # quotes and escaping backslashes removed, since bash hands it over as typed.
    local prefix='' quote='' character
    local -i index
    for ((index = 0; index < ${#cur}; index += 1)); do
        character="${cur:index:1}"
        if [[ "${character}" = '\' && "${quote}" != "'" ]]; then
            index+=1
            [[ "${quote}" = '"' && "${cur:index:1}" != [\$\`\"\\] ]] && prefix+='\'
            prefix+="${cur:index:1}"
        elif [[ -z "${quote}" && ("${character}" = "'" || "${character}" = '"') ]]; then
            quote="${character}"
        elif [[ "${character}" = "${quote}" ]]; then
            quote=''
        else
            prefix+="${character}"
        fi
    done
    while IFS='' read -r completion; do
        [[ -n "${completion}" && "${completion}" = "${prefix}"* ]] && COMPREPLY+=("${completion}") || :
    done <<< "${2}"
}

@PREFIX@_custom_complete() {
    if [[ -n "${cur}" || -z ${COMP_WORDS[${COMP_CWORD}]} || "${COMP_LINE:${COMP_POINT}:1}" != ' ' ]]; then
        local -ar words=("${COMP_WORDS[@]}")
    else
        local -ar words=("${COMP_WORDS[@]::${COMP_CWORD}}" '' "${COMP_WORDS[@]:${COMP_CWORD}}")
    fi

    "${COMP_WORDS[0]}" "${@}" "${words[@]}"
}

)bash";

// The start of the top command's function: shell options restored on return, the variables
// that a completion callback reads, and the words of the command line still to be parsed.
// The trap removes itself, or every later `source` in the user's shell would reset all options
// to this snapshot. With functrace off the support functions do not inherit the trap, so their
// returns cannot set it off early.
constexpr std::string_view topCommandSetUp =
    R"bash(    trap "$(shopt -p);$(shopt -po);trap - RETURN" RETURN
    shopt -s extglob
    set +o history +o posix +o functrace

    local -xr COMPLETION_SHELL=bash
    local -x COMPLETION_SHELL_VERSION
    COMPLETION_SHELL_VERSION="$(IFS='.';printf %s "${BASH_VERSINFO[*]}")"
    local -r COMPLETION_SHELL_VERSION

    local -r cur="${2}"
    local -r prev="${3}"

    local -i positional_number
    local -a unparsed_words=("${COMP_WORDS[@]:1:${COMP_CWORD}}")

)bash";

constexpr std::string_view functionStart = "@FUNCTION@() {\n";
constexpr std::string_view functionEnd = "}\n\n";
constexpr std::string_view emptyBody = "    :\n";

constexpr std::string_view flagsAndOptionsText = R"bash(@LOCAL@repeating_flags=(@REPEATING_FLAGS@)
@LOCAL@non_repeating_flags=(@NON_REPEATING_FLAGS@)
@LOCAL@repeating_options=(@REPEATING_OPTIONS@)
@LOCAL@non_repeating_options=(@NON_REPEATING_OPTIONS@)
@PREFIX@_offer_flags_options @POSITIONAL_COUNT@
)bash";

constexpr std::string_view optionValuesStart = R"bash(
    # Offer option value completions
    case "${prev}" in
)bash";

constexpr std::string_view positionalValuesStart = R"bash(
    # Offer positional completions
    case "${positional_number}" in
)bash";

constexpr std::string_view armLabel = "    @LABEL@)\n";
constexpr std::string_view armEnd = "        return\n        ;;\n";
constexpr std::string_view caseEnd = "    esac\n";

constexpr std::string_view subcommandsText = R"bash(
    # Offer subcommand / subcommand argument completions
    local -r subcommand="${unparsed_words[0]-}"
    unset 'unparsed_words[0]'
    unparsed_words=(${unparsed_words[@]+"${unparsed_words[@]}"})
    case "${subcommand}" in
    @LABELS@)
        # Offer subcommand argument completions
        "@FUNCTION@_${subcommand}"
        ;;
    *)
        # Offer subcommand completions
        COMPREPLY+=($(compgen -W '@WORDS@' -- "${cur}")) || :
        ;;
    esac
)bash";

constexpr std::string_view registration = "complete -o filenames -F @FUNCTION@ @COMMAND@";

// Value completions, by completion kind; each is one line.
constexpr std::string_view listValues = "@PREFIX@_add_completions -W '@VALUES@'\n";
constexpr std::string_view listSeparator = R"('$'\n'')";
constexpr std::string_view anyFile = "@PREFIX@_add_completions -f\n";
constexpr std::string_view fileWithExtensions =
    "@PREFIX@_add_completions -o plusdirs -fX '!*.@(@EXTENSIONS@)'\n";
constexpr std::string_view directory = "@PREFIX@_add_completions -d\n";
constexpr std::string_view shellCommand = R"bash(@PREFIX@_add_completions -W "$(eval '@COMMAND@')"
)bash";
constexpr std::string_view custom =
    R"bash(@PREFIX@_add_completions -W "$(@PREFIX@_custom_complete @CALLBACK@ "${COMP_CWORD}" "$(@PREFIX@_cursor_index_in_current_word)")"
)bash";
constexpr std::string_view customDeprecated =
    R"bash(@PREFIX@_add_completions -W "$(@PREFIX@_custom_complete @CALLBACK@)"
)bash";

// ---------------------------------------------------------------------------------------------
// The script

std::vector<std::string> escapedAll(const std::vector<std::string>& texts) {
    // Escaping goes text by text, before any joining, because a separator such as kListSeparator
    // has quotes that must keep their meaning to the shell.
    std::vector<std::string> result;
    result.reserve(texts.size());
    for (const auto& text : texts) result.push_back(singleQuoteEscaped(text));
    return result;
}

// The words a user may type for an argument; hidden and private arguments are never offered.
std::vector<std::string> completionWords(const ArgumentDescription& argument) {
    // An empty result also makes optionValues leave out the argument's arm.
    std::vector<std::string> words;
    if (!argument.shouldDisplay) return words;
    for (const auto& name : argument.names) words.push_back(name.written());
    return words;
}

// The words of one command, sorted as the script needs them. Only non-repeating words are struck
// once typed, and only a word from an option array makes the next word count as its value, so a
// word in the wrong array changes how the rest of the line is parsed.
struct OfferArrays {
    std::vector<std::string> repeatingFlags;
    std::vector<std::string> nonRepeatingFlags;
    std::vector<std::string> repeatingOptions;
    std::vector<std::string> nonRepeatingOptions;

    bool empty() const {
        return repeatingFlags.empty() && nonRepeatingFlags.empty() && repeatingOptions.empty() &&
               nonRepeatingOptions.empty();
    }
};

OfferArrays offerArrays(const CommandDescription& command) {
    OfferArrays arrays;
    for (const auto& argument : command.arguments) {
        if (!argument.isNamed()) continue;
        // A named argument that is not a flag is filed as an option. A repeating flag -v thus
        // stays on offer after its first use, while a non-repeating --force does not.
        auto& words =
            argument.kind == ArgumentKind::Flag
                ? (argument.isRepeating ? arrays.repeatingFlags : arrays.nonRepeatingFlags)
                : (argument.isRepeating ? arrays.repeatingOptions : arrays.nonRepeatingOptions);
        for (auto& word : completionWords(argument)) words.push_back(std::move(word));
    }
    return arrays;
}

// -1 stands for no limit.
long positionalCount(const CommandDescription& command) {
    // Has to agree with the numbering in positionalValues, which also goes in declaration order
    // and stops at the first repeating argument. Two plain positionals give 2, so the script looks
    // at a third word as a possible subcommand. One plain and one repeating give -1, and the
    // script then never stops counting words as positionals.
    long count = 0;
    for (const auto& argument : command.arguments) {
        if (argument.isNamed()) continue;
        if (argument.isRepeating) return -1;
        ++count;
    }
    return count;
}

class Generator {
public:
    explicit Generator(const CommandDescription& top)
        : top_(top), topPath_(commandPath(top)), prefix_(supportFunctionPrefix(topPath_)) {}

    std::string script() const {
        std::string text = fillHoles(supportFunctions, {{"PREFIX", prefix_}});
        appendFunctions(text, top_, topPath_);
        text.append(fillHoles(registration, {{"FUNCTION", commandFunctionName(topPath_)},
                                             {"COMMAND", top_.commandName}}));
        return text;
    }

private:
    // The command's function, then those of its displayed subcommands, depth first.
    void appendFunctions(std::string& text, const CommandDescription& command,
                         const std::vector<std::string>& path) const {
        text.append(fillHoles(functionStart, {{"FUNCTION", commandFunctionName(path)}}));
        const std::string commandBody = body(command, path);
        text.append(commandBody.empty() ? emptyBody : std::string_view(commandBody));
        text.append(functionEnd);
        for (const CommandDescription* subcommand : displayedSubcommands(command)) {
            std::vector<std::string> subcommandPath = path;
            subcommandPath.push_back(subcommand->commandName);
            appendFunctions(text, *subcommand, subcommandPath);
        }
    }

    std::string body(const CommandDescription& command,
                     const std::vector<std::string>& path) const {
        const bool isTop = &command == &top_;
        const std::string options = optionValues(command, path);
        const std::string positionals = positionalValues(command, path);
        const std::string dispatch = subcommands(command, path);
        std::string text;
        if (isTop) text.append(topCommandSetUp);
        // The offer function also counts the positional words and strikes the command's own
        // words from the line, which positional completions and the subcommand dispatch rely
        // on even when there is nothing to offer.
        const OfferArrays arrays = offerArrays(command);
        if (!arrays.empty() || !positionals.empty() || !dispatch.empty()) {
            text.append(flagsAndOptions(command, arrays, isTop));
        }
        text.append(options);
        text.append(positionals);
        text.append(dispatch);
        return text;
    }

    // The top command's function declares the arrays; its subcommands' functions, which it
    // calls, reassign them.
    std::string flagsAndOptions(const CommandDescription& command, const OfferArrays& arrays,
                                bool isTop) const {
        return indentLines(
            fillHoles(flagsAndOptionsText,
                      {{"LOCAL", isTop ? "local -a " : ""},
                       {"REPEATING_FLAGS", join(arrays.repeatingFlags, " ")},
                       {"NON_REPEATING_FLAGS", join(arrays.nonRepeatingFlags, " ")},
                       {"REPEATING_OPTIONS", join(arrays.repeatingOptions, " ")},
                       {"NON_REPEATING_OPTIONS", join(arrays.nonRepeatingOptions, " ")},
                       {"PREFIX", prefix_},
                       {"POSITIONAL_COUNT", std::to_string(positionalCount(command))}}),
            4);
    }

    std::string optionValues(const CommandDescription& command,
                             const std::vector<std::string>& path) const {
        std::string arms;
        for (const auto& argument : command.arguments) {
            if (argument.kind != ArgumentKind::Option) continue;
            const std::vector<std::string> words = completionWords(argument);
            if (words.empty()) continue;
            std::vector<std::string> quoted;
            for (const auto& word : words)
                quoted.push_back(concat({"'", singleQuoteEscaped(word), "'"}));
            arms.append(arm(
                join(quoted, "|"),
                valueCompletion(argument, namedArgumentIdentifier(argument.preferredName), path)));
        }
        if (arms.empty()) return {};
        return std::string(optionValuesStart) + arms + std::string(caseEnd);
    }

    // Positional arguments after the first repeating one can never be reached.
    std::string positionalValues(const CommandDescription& command,
                                 const std::vector<std::string>& path) const {
        std::string arms;
        std::size_t index = 0;
        for (const auto& argument : command.arguments) {
            if (argument.isNamed()) continue;
            const std::string completion =
                valueCompletion(argument, positionalArgumentIdentifier(index), path);
            ++index;
            if (!completion.empty()) {
                arms.append(arm(argument.isRepeating ? "*" : std::to_string(index), completion));
            }
            if (argument.isRepeating) break;
        }
        if (arms.empty()) return {};
        return std::string(positionalValuesStart) + arms + std::string(caseEnd);
    }

    std::string subcommands(const CommandDescription& command,
                            const std::vector<std::string>& path) const {
        std::vector<std::string> names;
        for (const CommandDescription* subcommand : displayedSubcommands(command)) {
            names.push_back(subcommand->commandName);
        }
        if (names.empty()) return {};
        return fillHoles(subcommandsText, {{"LABELS", join(names, "|")},
                                           {"FUNCTION", commandFunctionName(path)},
                                           {"WORDS", join(escapedAll(names), " ")}});
    }

    static std::string arm(std::string_view label, std::string_view completion) {
        return fillHoles(armLabel, {{"LABEL", label}}) + indentLines(completion, 8) +
               std::string(armEnd);
    }

    // How the shell completes the argument's value; empty when it does not.
    std::string valueCompletion(const ArgumentDescription& argument, std::string_view identifier,
                                const std::vector<std::string>& path) const {
        if (!argument.completionKind) return {};
        const CompletionDescription& completion = *argument.completionKind;
        using Kind = CompletionKind::Kind;
        switch (completion.kind) {
            case Kind::Default:
                return {};
            case Kind::List:
                return fillHoles(listValues,
                                 {{"PREFIX", prefix_},
                                  {"VALUES", join(escapedAll(completion.values), listSeparator)}});
            case Kind::File:
                if (completion.values.empty()) return fillHoles(anyFile, {{"PREFIX", prefix_}});
                return fillHoles(fileWithExtensions,
                                 {{"PREFIX", prefix_},
                                  {"EXTENSIONS", join(escapedAll(completion.values), "|")}});
            case Kind::Directory:
                return fillHoles(directory, {{"PREFIX", prefix_}});
            case Kind::ShellCommand:
                return fillHoles(
                    shellCommand,
                    {{"PREFIX", prefix_}, {"COMMAND", singleQuoteEscaped(completion.command)}});
            case Kind::Custom:
            case Kind::CustomAsync:
                return fillHoles(custom, {{"PREFIX", prefix_},
                                          {"CALLBACK", callbackArguments(path, identifier)}});
            case Kind::CustomDeprecated:
                return fillHoles(
                    customDeprecated,
                    {{"PREFIX", prefix_}, {"CALLBACK", callbackArguments(path, identifier)}});
        }
        return {};
    }

    // A reference, not a copy: the description must outlive the generator, and body relies on its
    // address.
    const CommandDescription& top_;
    // Declared ahead of prefix_ because members are initialised in declaration order and prefix_
    // is computed from this one.
    std::vector<std::string> topPath_;
    std::string prefix_;
};

}  // namespace

// The temporary generator lives until script() has returned its own string, so the result does not
// refer to the description.
std::string generateBashScript(const ToolDescription& description) {
    return Generator(description.command).script();
}

}  // namespace cli
