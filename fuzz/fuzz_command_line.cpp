// The whole command line: arbitrary arguments (invalid UTF-8 included) and environment through
// the completion callback, splitting, the completion-script request, parsing and the rendering
// of the outcome, for tovaline and for the tests' richer sample command, whose subcommands the
// parser descends into. Every outcome must be
// one the exit step knows; for tovaline a second reading of its small grammar, written here
// from its rules, must come to the same outcome and the same error line.
//
// Input: one byte of switches (bit 0: the sample command; bits 1-6: COLUMNS, LINES, SHELL,
// COMPLETION_SHELL, COMPLETION_SHELL_VERSION and a terminal are present), four bytes of terminal
// size when there is one, then NUL-separated fields: the present variables' values in that
// order, then the arguments.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/entry.h"
#include "cli/model_queries.h"
#include "cli/ports.h"
#include "fuzz_support.h"
#include "support/fixed_terminal.h"
#include "support/map_environment.h"
#include "support/sample_command.h"
#include "update/tovaline_command.h"

namespace {

// Built on the first call and kept for the life of the process, so the many inputs of one run
// share a single definition and the returned reference stays valid.
const cli::CommandDefinition& sample() {
    static const cli::CommandDefinition definition =
        testing_support::sampleCommand([]() -> std::optional<std::string> { return std::nullopt; });
    return definition;
}

// ---------------------------------------------------------------------------------------------
// tovaline's grammar, read a second time

struct Expected {
    // NotChecked is the default, so a reading that returns early without a verdict asks
    // checkTovaline for no particular outcome.
    enum class Kind { NotChecked, Runs, Help, HiddenHelp, Dump, Error };
    Kind kind = Kind::NotChecked;
    // Compared for Runs only: a line such as "--force --help" sets it too, but ends as Help.
    bool force = false;
    std::string errorLine;  // Error: the report's first line
};

// One option as the splitting step leaves it. A single-dash group yields several of these for one
// argument: the whole group first, then one for each of its characters.
struct Option {
    std::string written;  // "--name", "-name" or "-c"
    cli::NameKind kind;
    std::string name;
    // An empty string is not the same as none: "--force=" has an empty value attached and is
    // refused like "--force=1".
    std::optional<std::string> attached;
    bool member = false;  // a character of a single-dash group
};

// Edit distance (insert, delete, replace, each costing 1) counted in grapheme clusters rather than
// bytes, so an accented letter is one step. Only two rows of the table are kept: previous belongs
// to the first i - 1 clusters of a, current to the first i. "--force" against "--forse" gives 1.
std::size_t distance(std::string_view a, std::string_view b) {
    const auto x = fuzz::referenceClusters(a);
    const auto y = fuzz::referenceClusters(b);
    std::vector<std::size_t> previous(y.size() + 1), current(y.size() + 1);
    // The row for an empty a: reaching the first j clusters of b takes j insertions.
    for (std::size_t j = 0; j <= y.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= y.size(); ++j) {
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1,
                                   previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1)});
        }
        // The finished row becomes previous, which is why the result is read from there. With an
        // empty a the loop never runs and the base row already holds the answer.
        std::swap(previous, current);
    }
    return previous[y.size()];
}

// Works in passes whose order decides which result wins: a malformed option anywhere before "--",
// then a completion-script request, then "--force" with a value, then the help requests, unknown
// options, stray values and, if nothing is left over, a run.
Expected readTovaline(const std::vector<std::string>& arguments) {
    Expected expected;
    // Only as the very first argument; in any later place before "--" the same text has three
    // dashes and is an invalid option.
    if (!arguments.empty() && arguments.front() == "---completion") return expected;

    // Splitting, in order: options (a single-dash group followed by its characters), values.
    std::vector<Option> options;
    std::vector<std::string> values;
    bool afterTerminator = false;
    for (const std::string& argument : arguments) {
        if (afterTerminator) {
            values.push_back(argument);
            continue;
        }
        std::size_t dashes = 0;
        while (dashes < argument.size() && argument[dashes] == '-') ++dashes;
        // Only the first bare "--" is swallowed. A second one arrives after the terminator and is
        // kept as a value.
        if (argument == "--") {
            afterTerminator = true;
            continue;
        }
        // A lone "-" is a value, not an option with an empty name.
        if (dashes == 0 || argument == "-") {
            values.push_back(argument);
            continue;
        }
        const std::string rest = argument.substr(dashes);
        // Cut at the first '=' only: "--a=b=c" has the name "a" and the value "b=c". Without one,
        // equals is npos and the name is all of the rest.
        const std::size_t equals = rest.find('=');
        const std::string name = rest.substr(0, equals);
        // Catches "---x", and also "--=x" and "-=x", whose names are empty. Returning here makes
        // the error win even over a "--help" earlier on the line.
        if (dashes >= 3 || name.empty()) {
            expected.kind = Expected::Kind::Error;
            expected.errorLine = "Error: Invalid option: " + argument;
            return expected;
        }
        std::optional<std::string> attached;
        if (equals != std::string::npos) attached = rest.substr(equals + 1);
        if (dashes == 2) {
            options.push_back({"--" + name, cli::NameKind::Long, name, attached});
            continue;
        }
        const auto characters = fuzz::referenceClusters(name);
        // Counted in clusters, so one character of several bytes after the dash is still a short
        // option.
        if (characters.size() == 1) {
            options.push_back({"-" + name, cli::NameKind::Short, name, attached});
            continue;
        }
        // The whole group goes in before its characters, so an unknown group is reported as it was
        // typed: "-force" is named in full, not as "-f". The characters still count on their own,
        // so "-xh" asks for help through its "h". With a value attached, the group is not taken
        // apart.
        options.push_back({"-" + name, cli::NameKind::LongWithSingleDash, name, attached});
        if (attached) continue;
        for (std::string_view character : characters) {
            const std::string letter(character);
            options.push_back({"-" + letter, cli::NameKind::Short, letter, std::nullopt, true});
        }
    }

    // The completion-script request has rules of its own; those lines are only checked for a
    // well-formed outcome.
    for (const Option& option : options) {
        if (option.kind == cli::NameKind::Long && option.name == "generate-completion-script") {
            return expected;
        }
    }

    auto isLong = [](const Option& option, const char* name) {
        return option.kind == cli::NameKind::Long && option.name == name;
    };
    // Points into options, which must not grow from here on or the pointers would dangle.
    std::vector<const Option*> left;
    for (const Option& option : options) {
        if (isLong(option, "force")) {
            // Decided before help is looked for, so "--help --force=1" is an error. Repeating
            // "--force" without a value is accepted.
            if (option.attached) {
                expected.kind = Expected::Kind::Error;
                expected.errorLine = "Error: The option '--force' does not take any value, but '" +
                                     *option.attached + "' was specified.";
                return expected;
            }
            expected.force = true;
            continue;
        }
        left.push_back(&option);
    }
    auto any = [&](auto predicate) { return std::any_of(left.begin(), left.end(), predicate); };
    // The three requests rank by kind, not by position, and win over unknown options and stray
    // values: "--bogus --help" is Help. An attached value is ignored, so "--help=x" is Help as
    // well.
    if (any([&](const Option* o) {
            return isLong(*o, "help") || (o->kind == cli::NameKind::Short && o->name == "h");
        })) {
        expected.kind = Expected::Kind::Help;
    } else if (any([&](const Option* o) { return isLong(*o, "help-hidden"); })) {
        expected.kind = Expected::Kind::HiddenHelp;
    } else if (any([&](const Option* o) { return isLong(*o, "experimental-dump-help"); })) {
        expected.kind = Expected::Kind::Dump;
    } else if (!left.empty()) {
        // The first in line order. Its written form leaves out an attached value, so "--forse=1"
        // is reported as '--forse'.
        const Option& unknown = *left.front();
        expected.kind = Expected::Kind::Error;
        expected.errorLine = "Error: Unknown option '" + unknown.written + "'";
        // At most three edits, dashes included, earn the suggestion: "-force" is one edit away,
        // while "--f" is four and gets none.
        if (unknown.kind != cli::NameKind::Short && distance("--force", unknown.written) < 4) {
            expected.errorLine += ". Did you mean '--force'?";
        }
    } else if (!values.empty()) {
        // Reached with "--force" present too: "--force a b" gives "Error: 2 unexpected arguments:
        // 'a', 'b'".
        expected.kind = Expected::Kind::Error;
        std::string list;
        for (const std::string& value : values) list += (list.empty() ? "'" : ", '") + value + "'";
        expected.errorLine = values.size() == 1 ? "Error: Unexpected argument " + list
                                                : "Error: " + std::to_string(values.size()) +
                                                      " unexpected arguments: " + list;
    } else {
        expected.kind = Expected::Kind::Runs;
    }
    return expected;
}

// ---------------------------------------------------------------------------------------------

cli::Decision decide(const cli::CommandDefinition& root, const std::vector<std::string>& arguments,
                     const cli::Environment& environment, const cli::Screen& screen) {
    return cli::decideCommandLine(root, arguments, environment, screen);
}

// The text to show in a finding. "<runs>" stands for a decision that holds no Outcome, so the
// detail is never blank merely because the line ran.
std::string outcomeText(const cli::Decision& decision) {
    const auto* outcome = std::get_if<cli::Outcome>(&decision);
    return outcome ? outcome->text : std::string("<runs>");
}

void checkTovaline(const std::vector<std::string>& arguments, const cli::Decision& decision,
                   const cli::Environment& environment, const cli::Screen& screen) {
    const Expected expected = readTovaline(arguments);
    const auto& definition = update::tovalineDefinition();
    const auto* outcome = std::get_if<cli::Outcome>(&decision);
    const std::string shown = outcomeText(decision);
    auto sameAs = [&](const char* request) {
        const cli::Decision answer = decide(definition, {request}, environment, screen);
        const auto* wanted = std::get_if<cli::Outcome>(&answer);
        return outcome != nullptr && wanted != nullptr && outcome->status == 0 &&
               outcome->stream == cli::Outcome::Stream::Out && outcome->text == wanted->text;
    };
    switch (expected.kind) {
        case Expected::Kind::NotChecked:
            break;
        case Expected::Kind::Runs: {
            const auto* values = std::get_if<cli::ParsedValues>(&decision);
            fuzz::check(values != nullptr, "tovaline: a line that runs did not", shown);
            fuzz::check(update::tovalineFromValues(*values).force == expected.force,
                        "tovaline: --force read wrongly", shown);
            break;
        }
        case Expected::Kind::Help:
            fuzz::check(sameAs("--help"), "tovaline: not the help screen", shown);
            break;
        case Expected::Kind::HiddenHelp:
            fuzz::check(sameAs("--help-hidden"), "tovaline: not the hidden help screen", shown);
            break;
        case Expected::Kind::Dump:
            fuzz::check(sameAs("--experimental-dump-help"), "tovaline: not the dump", shown);
            break;
        case Expected::Kind::Error:
            fuzz::check(outcome != nullptr && outcome->status == 64, "tovaline: no usage error",
                        shown);
            fuzz::check(shown == expected.errorLine +
                                     "\nUsage: tovaline [--force]\n  See 'tovaline --help' for "
                                     "more information.",
                        "tovaline: a report other than the rules give", shown);
            break;
    }
    if (outcome != nullptr && outcome->status == 64) {
        fuzz::check(shown.ends_with("\n  See 'tovaline --help' for more information."),
                    "tovaline: a report without the help hint", shown);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::uint8_t switches = input.byte();
    const bool useSample = (switches & 1) != 0;
    testing_support::FixedTerminal terminal;
    if (switches & (1 << 6)) {
        terminal = testing_support::FixedTerminal(
            cli::WindowSize{static_cast<std::int64_t>(input.integer(2)),
                            static_cast<std::int64_t>(input.integer(2))});
    }
    std::vector<std::string> fields = input.fields();
    testing_support::MapEnvironment environment;
    std::size_t field = 0;
    const char* const variables[] = {"COLUMNS", "LINES", "SHELL", "COMPLETION_SHELL",
                                     "COMPLETION_SHELL_VERSION"};
    for (int bit = 1; bit <= 5; ++bit) {
        if ((switches & (1 << bit)) && field < fields.size()) {
            environment.set(variables[bit - 1], fields[field++]);
        }
    }
    const std::vector<std::string> arguments(fields.begin() + static_cast<std::ptrdiff_t>(field),
                                             fields.end());

    const cli::CommandDefinition& root = useSample ? sample() : update::tovalineDefinition();
    const cli::Decision decision = decide(root, arguments, environment, terminal);

    // Only the two outcomes of the exit step, each on its own stream.
    if (const auto* outcome = std::get_if<cli::Outcome>(&decision)) {
        const bool clean = outcome->status == 0 && outcome->stream == cli::Outcome::Stream::Out;
        const bool usage = outcome->status == 64 && outcome->stream == cli::Outcome::Stream::Err;
        fuzz::check(clean || usage, "an outcome the exit step does not know", outcome->text);
        fuzz::check(!usage || outcome->text.starts_with("Error: "),
                    "a usage error without the error label", outcome->text);
        fuzz::check(outcome->text.find('\0') == std::string::npos, "a NUL in the output",
                    outcome->text);
        // Nothing is cut inside a character: valid text in gives valid text out.
        const bool validIn = std::all_of(fields.begin(), fields.end(),
                                         [](const std::string& f) { return fuzz::isValidUtf8(f); });
        fuzz::check(!validIn || fuzz::isValidUtf8(outcome->text), "invalid UTF-8 in the output",
                    outcome->text);
    }
    // A line that runs names each value's definition among the commands it chose.
    if (const auto* values = std::get_if<cli::ParsedValues>(&decision)) {
        std::vector<const cli::CommandDefinition*> path = {&root};
        for (const std::string& name : values->subcommands) {
            const cli::CommandDefinition* next = cli::subcommandNamed(*path.back(), name);
            fuzz::check(next != nullptr, "a subcommand chosen that is none", name);
            if (next == nullptr) return 0;
            path.push_back(next);
        }
        for (const cli::ParsedValue& use : values->uses) {
            fuzz::check(
                use.command < path.size() && use.argument < path[use.command]->arguments.size(),
                "a value of no definition", outcomeText(decision));
        }
    }
    if (!useSample) checkTovaline(arguments, decision, environment, terminal);
    return 0;
}
