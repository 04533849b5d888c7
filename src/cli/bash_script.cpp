/*
 * Turns a command description into the text of one bash completion script by choosing templates
 * and filling their holes. generateBashScript hands the top command to a Generator, which writes
 * the support functions, then recurses through the command tree writing one bash function per
 * command, then registers the top function. Within a function, the flag and option block comes
 * before the positional values and the subcommand dispatch, because it sets the positional number
 * and strips the words that both read. The generated functions share their variables through
 * bash's dynamic scope: the top command's function declares them, and the functions it calls read
 * and change them.
 */
#include "cli/bash_script.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "cli/completion.h"
#include "cli/text.h"

namespace cli {
namespace {

// ---------------------------------------------------------------------------------------------
// The fixed text of the bash script. Everything the generator writes verbatim is here; the
// code below only chooses pieces and fills in the @NAME@ holes.

// The shebang and the four support functions, shared by all command functions of a script.
constexpr std::string_view kSupportFunctions = R"bash(#!/bin/bash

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

    local -ar unparsed_word_indices=("${!unparsed_words[@]}")
    local -i word_index
    for word_index in "${unparsed_word_indices[@]}"; do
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
                for option in "${repeating_options[@]}" "${non_repeating_options[@]}"; do
                    [[ "${word}" = "${option}" ]] && is_parsing_option_value=true && break
                done

                # Remove ${word} from ${non_repeating_flags} or ${non_repeating_options} so it isn't offered again
                local not_found=true
                local -i index
                for index in "${!non_repeating_flags[@]}"; do
                    if [[ "${non_repeating_flags[${index}]}" = "${word}" ]]; then
                        unset "non_repeating_flags[${index}]"
                        non_repeating_flags=("${non_repeating_flags[@]}")
                        not_found=false
                        break
                    fi
                done
                if "${not_found}"; then
                    for index in "${!non_repeating_options[@]}"; do
                        if [[ "${non_repeating_options[${index}]}" = "${word}" ]]; then
                            unset "non_repeating_options[${index}]"
                            non_repeating_options=("${non_repeating_options[@]}")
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
            ((positional_number++))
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

    unparsed_words=("${unparsed_words[@]}")

    if\
        ! "${was_flag_option_terminator_seen}"\
        && ! "${is_parsing_option_value}"\
        && [[ ("${cur}" = -* && "${positional_number}" -ge 0) || "${positional_number}" -eq -1 ]]
    then
        COMPREPLY+=($(compgen -W "${repeating_flags[*]} ${non_repeating_flags[*]} ${repeating_options[*]} ${non_repeating_options[*]}" -- "${cur}"))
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
        [[ -n "${completion}" && "${completion}" = "${prefix}"* ]] && COMPREPLY+=("${completion}")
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
constexpr std::string_view kTopCommandSetUp =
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

constexpr std::string_view kFunctionStart = "@FUNCTION@() {\n";
constexpr std::string_view kFunctionEnd = "}\n\n";
// Bash rejects a function whose braces hold no command, so a command with nothing to complete gets
// the no-op `:`.
constexpr std::string_view kEmptyBody = "    :\n";

// The arrays have to be set before the call, which reads all four and removes used words from the
// non-repeating ones. An array without words is still written, as `()`, so that a subcommand's
// function clears what its caller left there. The text is stored flush left; flagsAndOptions
// indents it.
constexpr std::string_view kFlagsAndOptions = R"bash(@LOCAL@repeating_flags=(@REPEATING_FLAGS@)
@LOCAL@non_repeating_flags=(@NON_REPEATING_FLAGS@)
@LOCAL@repeating_options=(@REPEATING_OPTIONS@)
@LOCAL@non_repeating_options=(@NON_REPEATING_OPTIONS@)
@PREFIX@_offer_flags_options @POSITIONAL_COUNT@
)bash";

// `prev` is the word before the current one. If it names an option, the current word is that
// option's value, so the arms are labelled with option names. kCaseEnd closes the `case`.
constexpr std::string_view kOptionValuesStart = R"bash(
    # Offer option value completions
    case "${prev}" in
)bash";

// The offer function has set `positional_number`: 1 while the first positional is being typed, 2
// for the second, and -1 or -2 once the words go beyond the command's positionals. Numbered arms
// therefore start at 1, and the negative values match none of them.
constexpr std::string_view kPositionalValuesStart = R"bash(
    # Offer positional completions
    case "${positional_number}" in
)bash";

constexpr std::string_view kArmLabel = "    @LABEL@)\n";
// The return keeps the later blocks of the same function from adding their own candidates: after
// an option's value has been handled, neither positional values nor subcommand names are offered.
constexpr std::string_view kArmEnd = "        return\n        ;;\n";
constexpr std::string_view kCaseEnd = "    esac\n";

// By now the command's own words are gone, so `unparsed_words[0]` is the subcommand or the word
// being typed in its place. It is removed and the array renumbered from 0, so that the
// subcommand's function sees just its own words. The function name is put together at run time:
// within `_tool`, the word `add` calls `_tool_add`, which must equal what functionName gives for
// the path tool, add.
constexpr std::string_view kSubcommands = R"bash(
    # Offer subcommand / subcommand argument completions
    local -r subcommand="${unparsed_words[0]}"
    unset 'unparsed_words[0]'
    unparsed_words=("${unparsed_words[@]}")
    case "${subcommand}" in
    @LABELS@)
        # Offer subcommand argument completions
        "@FUNCTION@_${subcommand}"
        ;;
    *)
        # Offer subcommand completions
        COMPREPLY+=($(compgen -W '@WORDS@' -- "${cur}"))
        ;;
    esac
)bash";

// `-o filenames` has bash treat the candidates as file names, so it quotes special characters and
// puts a slash after directories. There is no newline at the end, so the finished script ends
// without one.
constexpr std::string_view kRegistration = "complete -o filenames -F @FUNCTION@ @COMMAND@";

// Value completions, by completion kind; each is one line.
constexpr std::string_view kListValues = "@PREFIX@_add_completions -W '@VALUES@'\n";
// Closes the single-quoted string, adds a newline in `$'...'` quotes and opens the next string.
// The values a and b become `'a'$'\n''b'`, a single argument with one value per line, which is how
// `_add_completions` reads a word list.
constexpr std::string_view kListSeparator = R"('$'\n'')";
constexpr std::string_view kAnyFile = "@PREFIX@_add_completions -f\n";
// `-X` drops the names that match its pattern and the leading `!` inverts that, so files without a
// listed extension are dropped. Extensions txt and md give `'!*.@(txt|md)'`. The `@(...)` form
// needs extglob, which the top command's function switches on. `plusdirs` adds directories back so
// that the user can descend into them.
constexpr std::string_view kFileWithExtensions =
    "@PREFIX@_add_completions -o plusdirs -fX '!*.@(@EXTENSIONS@)'\n";
constexpr std::string_view kDirectory = "@PREFIX@_add_completions -d\n";
// The command runs each time the value is completed, inside a command substitution, so variables
// it sets do not reach the user's shell. Each line it prints is one candidate.
constexpr std::string_view kShellCommand = R"bash(@PREFIX@_add_completions -W "$(eval '@COMMAND@')"
)bash";
// `_custom_complete` runs the tool itself, the first word of the command line, with the callback
// arguments, the index of the current word, the cursor's index within that word, and then all the
// words. The tool's output lines are the candidates.
constexpr std::string_view kCustom =
    R"bash(@PREFIX@_add_completions -W "$(@PREFIX@_custom_complete @CALLBACK@ "${COMP_CWORD}" "$(@PREFIX@_cursor_index_in_current_word)")"
)bash";
// Differs from kCustom in what the tool receives: the words follow the callback arguments
// directly, without the two indexes.
constexpr std::string_view kCustomDeprecated =
    R"bash(@PREFIX@_add_completions -W "$(@PREFIX@_custom_complete @CALLBACK@)"
)bash";

// Stands in a callback for an option that has no preferred name.
constexpr std::string_view kUnknownIdentifier = "---";
// The argument's index, counted from zero, is appended, as in `positional@0`.
constexpr std::string_view kPositionalIdentifier = "positional@";

// ---------------------------------------------------------------------------------------------
// Filling the holes

using Holes = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// Replaces every @NAME@ of `text` that `holes` names; any other "@" stays as it is, so that
// bash's own "${array[@]}" and "@(...)" pass through. Filled-in values are not scanned again.
std::string fill(std::string_view text, Holes holes) {
    std::string result;
    result.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t start = text.find('@', position);
        if (start == std::string_view::npos) {
            result.append(text.substr(position));
            break;
        }
        result.append(text.substr(position, start - position));
        const std::size_t end = text.find('@', start + 1);
        bool filled = false;
        if (end != std::string_view::npos) {
            const std::string_view name = text.substr(start + 1, end - start - 1);
            // Names must match exactly. On a match the position jumps past the closing "@", which
            // is what keeps a filled-in value from being scanned.
            for (const auto& [hole, value] : holes) {
                if (hole == name) {
                    result.append(value);
                    position = end + 1;
                    filled = true;
                    break;
                }
            }
        }
        // Just the one "@" is copied and the scan resumes right after it, because the "@" taken
        // for its end may open a real hole. In `*.@(@EXTENSIONS@)` the first try reads the name
        // `(`, which matches nothing; the next starts at the second "@" and finds EXTENSIONS.
        // Skipping to the end of the failed name would lose that hole.
        if (!filled) {
            result.push_back('@');
            position = start + 1;
        }
    }
    return result;
}

// Makes `text` safe between single quotes: each ' becomes '\''.
std::string escapeSingleQuotes(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        if (c == '\'') {
            result.append(R"('\'')");
        } else {
            result.push_back(c);
        }
    }
    return result;
}

// The separator goes between parts only, so an empty list gives an empty string and a single part
// stands alone.
std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string result;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) result.append(separator);
        result.append(parts[i]);
    }
    return result;
}

// Escaping has to come before joining: kListSeparator contains quotes that must reach bash as they
// are.
std::vector<std::string> escapedAll(const std::vector<std::string>& texts) {
    std::vector<std::string> result;
    result.reserve(texts.size());
    for (const auto& text : texts) result.push_back(escapeSingleQuotes(text));
    return result;
}

// ---------------------------------------------------------------------------------------------
// The script

// The words a user may type for an argument; hidden and private arguments are never offered.
std::vector<std::string> completionWords(const ArgumentDescription& argument) {
    std::vector<std::string> words;
    // An empty result thus means either a hidden argument or one without names. Callers treat both
    // as nothing to offer.
    if (!argument.shouldDisplay) return words;
    for (const auto& name : argument.names) words.push_back(name.written());
    return words;
}

bool isNamed(const ArgumentDescription& argument) {
    return argument.kind != ArgumentKind::Positional;
}

// Mirrors the four bash arrays of kFlagsAndOptions. Repeating words stay on offer after use while
// non-repeating ones are struck, and a word in either option array makes the script take the next
// word as its value.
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
        if (!isNamed(argument)) continue;
        // Picks one of the four lists by reference, so the loop below appends straight into
        // `arrays`. A named argument that is not a flag counts as an option.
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
    // Hidden positionals are counted too, since they still take a word of the command line. With a
    // count of 2, the offer function consumes two plain words and leaves the third to be tried as
    // a subcommand.
    long count = 0;
    for (const auto& argument : command.arguments) {
        if (isNamed(argument)) continue;
        // A repeating positional takes every plain word that follows, so later arguments cannot
        // change the result. The offer function reads a negative count as unlimited.
        if (argument.isRepeating) return -1;
        ++count;
    }
    return count;
}

// The outermost command comes first and this command last. The path holds at least the command's
// own name, which the Generator's use of `topPath_.front()` relies on.
std::vector<std::string> commandPath(const CommandDescription& command) {
    std::vector<std::string> path = command.superCommands;
    path.push_back(command.commandName);
    return path;
}

// The path tool, remote, add gives `_tool_remote_add`. Support functions start with two
// underscores instead, which sets `__tool_add_completions` apart from the function of a subcommand
// named add_completions.
std::string functionName(const std::vector<std::string>& path) { return "_" + join(path, "_"); }

// Keeps a reference to the top command, not a copy, so the description must outlive the generator.
// Nothing changes after construction; the path of the command being written is passed down the
// recursion instead of being stored.
class Generator {
public:
    // `prefix_` is built from `topPath_`. Members are initialised in the order of their
    // declaration, so `topPath_` must stay declared before `prefix_`.
    explicit Generator(const CommandDescription& top)
        : top_(top), topPath_(commandPath(top)), prefix_("__" + topPath_.front()) {}

    std::string script() const {
        std::string text = fill(kSupportFunctions, {{"PREFIX", prefix_}});
        appendFunctions(text, top_, topPath_);
        // The name is computed from the same path that appendFunctions received for the top
        // command, so the registration refers to a function defined above it.
        text.append(fill(kRegistration,
                         {{"FUNCTION", functionName(topPath_)}, {"COMMAND", top_.commandName}}));
        return text;
    }

private:
    // The command's function, then those of its displayed subcommands, depth first.
    void appendFunctions(std::string& text, const CommandDescription& command,
                         const std::vector<std::string>& path) const {
        text.append(fill(kFunctionStart, {{"FUNCTION", functionName(path)}}));
        const std::string commandBody = body(command, path);
        // `commandBody` is a named local so that the view of it stays valid during the append. The
        // empty case arises just for subcommands, as the top command's body has at least the
        // set-up text.
        text.append(commandBody.empty() ? kEmptyBody : std::string_view(commandBody));
        text.append(kFunctionEnd);
        for (const auto& subcommand : command.subcommands) {
            // Skipping a hidden subcommand drops its whole subtree. subcommands() applies the same
            // test, so the dispatch labels no command whose function is not written; the two have
            // to change together.
            if (!subcommand.shouldDisplay) continue;
            // A copy for each child, so that one sibling's name does not end up in the next one's
            // path.
            std::vector<std::string> subcommandPath = path;
            subcommandPath.push_back(subcommand.commandName);
            appendFunctions(text, subcommand, subcommandPath);
        }
    }

    std::string body(const CommandDescription& command,
                     const std::vector<std::string>& path) const {
        // Compares addresses, not contents. This works because script() passes `top_` itself by
        // reference; a copy of the command would lose its set-up text and its `local`
        // declarations.
        const bool isTop = &command == &top_;
        const std::string options = optionValues(command, path);
        const std::string positionals = positionalValues(command, path);
        const std::string dispatch = subcommands(command, path);
        std::string text;
        if (isTop) text.append(kTopCommandSetUp);
        // The offer function also counts the positional words and strikes the command's own
        // words from the line, which positional completions and the subcommand dispatch rely
        // on even when there is nothing to offer.
        const OfferArrays arrays = offerArrays(command);
        // `options` needs no test here: it has text only if some displayed option has a name, and
        // then the arrays are not empty either.
        if (!arrays.empty() || !positionals.empty() || !dispatch.empty()) {
            text.append(flagsAndOptions(command, arrays, isTop));
        }
        // The order sets precedence, since matching value arms return. A word after an option is
        // first taken as its value, then as a positional, and the dispatch is reached when neither
        // case had a matching arm.
        text.append(options);
        text.append(positionals);
        text.append(dispatch);
        return text;
    }

    // The top command's function declares the arrays; its subcommands' functions, which it
    // calls, reassign them.
    std::string flagsAndOptions(const CommandDescription& command, const OfferArrays& arrays,
                                bool isTop) const {
        // The holes are views of temporary strings from join and to_string. Those live until the
        // whole expression ends, so they outlast the call to fill; a Holes list kept in a variable
        // would be left with dangling views.
        return indentLines(fill(kFlagsAndOptions,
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
            // Without words the arm would have no label, which is a syntax error in bash.
            if (words.empty()) continue;
            std::vector<std::string> quoted;
            // Quoted, each name is matched literally as a pattern. An option with the names -o and
            // --output gets the label `'-o'|'--output'`.
            for (const auto& word : words) quoted.push_back("'" + escapeSingleQuotes(word) + "'");
            // The arm is written even when the completion is empty. Its return then keeps
            // positional values and subcommand names from being offered where the option's value
            // belongs.
            arms.append(
                arm(join(quoted, "|"), valueCompletion(argument, identifier(argument), path)));
        }
        if (arms.empty()) return {};
        return std::string(kOptionValuesStart) + arms + std::string(kCaseEnd);
    }

    // Positional arguments after the first repeating one can never be reached.
    std::string positionalValues(const CommandDescription& command,
                                 const std::vector<std::string>& path) const {
        std::string arms;
        long index = 0;
        for (const auto& argument : command.arguments) {
            if (isNamed(argument)) continue;
            // The identifier counts from zero and the arm's label from one, hence the increment
            // between them: the first positional is `positional@0` to the callback and `1` in the
            // case.
            const std::string completion = valueCompletion(
                argument, std::string(kPositionalIdentifier) + std::to_string(index), path);
            ++index;
            // A positional without a completion gets no arm but has still used up its number, so
            // the labels after it stay in step with the script's count.
            if (!completion.empty()) {
                // The `*` matches the repeating argument's first number and all later ones. Bash
                // takes the first arm that matches, so it has to come last, which the break below
                // ensures.
                arms.append(arm(argument.isRepeating ? "*" : std::to_string(index), completion));
            }
            if (argument.isRepeating) break;
        }
        // An empty string, not an empty `case`, tells body() that this block does not need the
        // offer function.
        if (arms.empty()) return {};
        return std::string(kPositionalValuesStart) + arms + std::string(kCaseEnd);
    }

    std::string subcommands(const CommandDescription& command,
                            const std::vector<std::string>& path) const {
        std::vector<std::string> names;
        for (const auto& subcommand : command.subcommands) {
            if (subcommand.shouldDisplay) names.push_back(subcommand.commandName);
        }
        if (names.empty()) return {};
        // Names add and remove give the label `add|remove` and the word list `'add remove'`. The
        // word list stands inside single quotes in the template, so its names are escaped; the
        // labels and the function name do not.
        return fill(kSubcommands, {{"LABELS", join(names, "|")},
                                   {"FUNCTION", functionName(path)},
                                   {"WORDS", join(escapedAll(names), " ")}});
    }

    static std::string arm(std::string_view label, std::string_view completion) {
        // The completion brings its own newline, so kArmEnd starts on a fresh line. An empty
        // completion adds nothing, which leaves an arm that just returns.
        return fill(kArmLabel, {{"LABEL", label}}) + indentLines(completion, 8) +
               std::string(kArmEnd);
    }

    static std::string identifier(const ArgumentDescription& argument) {
        return argument.preferredName ? argument.preferredName->written()
                                      : std::string(kUnknownIdentifier);
    }

    // How the shell completes the argument's value; empty when it does not.
    std::string valueCompletion(const ArgumentDescription& argument, std::string_view identifier,
                                const std::vector<std::string>& path) const {
        // No completion kind and the Default kind come to the same: an empty string, which
        // optionValues and positionalValues each handle in their own way.
        if (!argument.completionKind) return {};
        const CompletionDescription& completion = *argument.completionKind;
        using Kind = CompletionKind::Kind;
        switch (completion.kind) {
            case Kind::Default:
                return {};
            case Kind::List:
                return fill(kListValues,
                            {{"PREFIX", prefix_},
                             {"VALUES", join(escapedAll(completion.values), kListSeparator)}});
            case Kind::File:
                // Without extensions the filter pattern would be `!*.@()`, so plain file
                // completion is used instead.
                if (completion.values.empty()) return fill(kAnyFile, {{"PREFIX", prefix_}});
                return fill(kFileWithExtensions,
                            {{"PREFIX", prefix_},
                             {"EXTENSIONS", join(escapedAll(completion.values), "|")}});
            case Kind::Directory:
                return fill(kDirectory, {{"PREFIX", prefix_}});
            case Kind::ShellCommand:
                // The command is an argument to `eval` in single quotes. `echo it's` is written as
                // `'echo it'\''s'`, and eval receives the original text again.
                return fill(kShellCommand, {{"PREFIX", prefix_},
                                            {"COMMAND", escapeSingleQuotes(completion.command)}});
            // Both kinds give the same script text: in either case bash waits for the tool to
            // print its candidates.
            case Kind::Custom:
            case Kind::CustomAsync:
                return fill(kCustom, {{"PREFIX", prefix_},
                                      {"CALLBACK", callbackArguments(identifier, path)}});
            case Kind::CustomDeprecated:
                return fill(kCustomDeprecated, {{"PREFIX", prefix_},
                                                {"CALLBACK", callbackArguments(identifier, path)}});
        }
        // Reached just when `kind` holds a value outside the cases above; it then counts as having
        // no completion.
        return {};
    }

    // The callback names the subcommands that lead from the top command to the argument's.
    static std::string callbackArguments(std::string_view identifier,
                                         const std::vector<std::string>& path) {
        std::string text(kCompletionCallbackWord);
        text.push_back(' ');
        // Starts at 1 because the script already runs the tool by the first word of the command
        // line. For the path tool, remote, add and the identifier --name, the text after the
        // callback word is `remote add -- --name`; for the top command it is `-- --name`.
        for (std::size_t i = 1; i < path.size(); ++i) text.append(path[i]).push_back(' ');
        text.append("-- ").append(identifier);
        return text;
    }

    const CommandDescription& top_;
    std::vector<std::string> topPath_;
    std::string prefix_;
};

}  // namespace

std::string generateBashScript(const ToolDescription& description) {
    // The temporary Generator refers to `description` only until the statement ends, and the
    // script is returned by value, so the caller need not keep the description afterwards.
    return Generator(description.command).script();
}

}  // namespace cli
