#include "support/sample_command.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "support/builders.h"

namespace testing_support {

namespace {

using cli::CommandDefinition;
using cli::CompletionKind;
using cli::flag;
using cli::longName;
using cli::Name;
using cli::option;
using cli::positional;
using cli::shortName;
using cli::singleDashName;
using cli::Visibility;

bool startsWith(std::string_view text, std::string_view prefix) {
    // substr shortens the length to what is there, so a text shorter than the prefix compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

// Keeps the order of the words; an empty prefix matches them all. The list is taken by value so
// that matches can be moved out.
std::vector<std::string> matching(std::vector<std::string> words, const std::string& prefix) {
    std::vector<std::string> result;
    for (auto& word : words) {
        if (startsWith(word, prefix)) result.push_back(std::move(word));
    }
    return result;
}

// The marker shows the index and the word count. For three words, index 2 and prefix "al" the
// result is "alice", "albert", "al_at2_of3"; it starts with the prefix as the real matches do.
std::vector<std::string> completeName(const std::vector<std::string>& words, std::int64_t index,
                                      const std::string& prefix) {
    auto candidates = matching({"alice", "albert", "bob"}, prefix);
    candidates.push_back(prefix + "_at" + std::to_string(index) + "_of" +
                         std::to_string(words.size()));
    return candidates;
}

// Ignores the words and reports only the index: prefix "f" at index 1 gives "fast" and "f_mode1".
std::vector<std::string> completeMode(const std::vector<std::string>&, std::int64_t index,
                                      const std::string& prefix) {
    auto candidates = matching({"fast", "slow"}, prefix);
    candidates.push_back(prefix + "_mode" + std::to_string(index));
    return candidates;
}

// This older signature gets neither index nor prefix, so nothing is filtered: three words give
// "old", "older" and "old_3".
std::vector<std::string> completeLegacy(const std::vector<std::string>& words) {
    return {"old", "older", "old_" + std::to_string(words.size())};
}

// The marker shows the last word passed: prefix "ho" with "ho" as the last word gives "home" and
// "ho_last_ho". With no words it ends after "_last_", as back() must not be called on an empty
// vector.
std::vector<std::string> completeRemoteName(const std::vector<std::string>& words, std::int64_t,
                                            const std::string& prefix) {
    auto candidates = matching({"home", "work"}, prefix);
    candidates.push_back(prefix + "_last_" + (words.empty() ? std::string() : words.back()));
    return candidates;
}

// A subcommand with its own help names, an option limited to two values and a file argument
// limited to two extensions.
CommandDefinition buildCommand() {
    CommandDefinition build;
    build.typeName = "Build";
    build.abstract = "Build the project: \"debug\" or 'release' [default: debug].";
    auto target = option("target", {longName("target"), shortName('t')}, "", "The build type.",
                         CompletionKind::list({"debug", "release"}));
    // The default is one of the allowed values, and those repeat the completion list; the three
    // must be changed together.
    target.defaultValue = "debug";
    target.allowedValues = {"debug", "release"};
    build.arguments.push_back(std::move(target));
    build.arguments.push_back(flag("clean", {longName("clean")}, "Start from a clean tree."));
    auto sources =
        positional("sourceFiles", "", "C and C++ sources.", CompletionKind::file({"c", "cpp"}));
    sources.optional = true;
    sources.repeating = true;
    build.arguments.push_back(std::move(sources));
    // Help also answers to "-help" here; the help flag lists its names in descending order.
    build.helpNames = std::vector<Name>{longName("help"), shortName('h'), singleDashName("help")};
    return build;
}

// Gives the tree a second level: a command that only holds two others, one of them its default.
CommandDefinition remoteCommand() {
    CommandDefinition add;
    add.typeName = "Add";
    add.abstract = "Add a remote; the URL may hold $VARS and \\ escapes.";
    add.arguments.push_back(flag("mirror", {longName("mirror")}, "Mirror every branch."));
    add.arguments.push_back(positional("name", "name", "The remote's name.",
                                       CompletionKind::customRoutine(completeRemoteName)));
    auto url = positional("url", "url", "Where it lives (scheme://host/path).");
    // Only the URL is optional; the name before it is left as positional() made it.
    url.optional = true;
    add.arguments.push_back(std::move(url));

    CommandDefinition removeAll;
    removeAll.typeName = "RemoveAll";
    removeAll.abstract = "Remove every remote (no undo!).";
    removeAll.arguments.push_back(
        flag("force", {shortName('f'), longName("force")}, "Don't ask: remove them all."));
    // Sets an explicitly empty list, whereas "add" leaves its help names untouched.
    removeAll.helpNames = std::vector<Name>{};

    CommandDefinition remote;
    remote.typeName = "Remote";
    remote.abstract = "Manage remotes: add one, or remove-all.";
    remote.discussion = "Remotes live in the tool's state file.";
    remote.subcommands.push_back(std::move(add));
    remote.subcommands.push_back(std::move(removeAll));
    // Names the subcommand by text, in lower case although its typeName is "Add", so a rename has
    // to touch both.
    remote.defaultSubcommand = "add";
    return remote;
}

}  // namespace

// Takes the probe by value and hands it on to the completion routine of "remote", which runs only
// when that completion is asked for, after this function has returned.
CommandDefinition sampleCommand(ShellProbe shellProbe) {
    CommandDefinition root;
    root.typeName = "SampleTool";
    // The texts throughout the tree carry quotes, brackets, colons, dollar signs, backslashes and
    // backquotes on purpose of testing: shells give these a meaning, so a script that embeds the
    // texts has to escape them.
    root.abstract = "A sample tool: it's \"rich\" [for tests].";
    root.discussion = "Every completion kind, with a C:\\path and $HOME in its texts.";
    root.version = "1.2.3";

    auto color = option("color", {longName("color"), shortName('c')}, "color",
                        "Colour: 'red', \"green\" or [blue].",
                        CompletionKind::list({"red", "green", "blue"}));
    color.defaultValue = "red";
    color.allowedValues = {"red", "green", "blue"};
    // Describes each value separately, where "output" below carries one plain text. The three
    // values appear in the completion list, the allowed values and here, and should stay in step.
    color.discussion = cli::Discussion::valueList(
        {{"red", "Warm."}, {"green", "Calm: like grass."}, {"blue", "Cold [deep]."}},
        "Pick one of these:");
    root.arguments.push_back(std::move(color));

    // The extensions are given without the dot or the star that the help text shows.
    root.arguments.push_back(option("input", {longName("input"), shortName('i')}, "file",
                                    "Input file (*.txt or *.md).",
                                    CompletionKind::file({"txt", "md"})));
    // Uses the file kind without extensions, the counterpart of "input" above.
    auto output = option("output", {longName("output")}, "", "Output file; a \\ means none.",
                         CompletionKind::file());
    output.discussion = cli::Discussion::staticText("Written at the end, never appended to.");
    root.arguments.push_back(std::move(output));
    root.arguments.push_back(option("directory", {longName("dir")}, "dir",
                                    "Work in $DIR: a directory.", CompletionKind::directory()));
    // The shell receives '%s\n', and printf reuses that format for each word, so "main" and
    // "develop" come out on separate lines.
    root.arguments.push_back(option("branch", {longName("branch")}, "branch",
                                    "A branch, as `git` would list it.",
                                    CompletionKind::shellCommand("printf '%s\\n' main develop")));
    root.arguments.push_back(option("name", {longName("name"), shortName('n')}, "name",
                                    "Name [custom]: computed by the tool.",
                                    CompletionKind::customRoutine(completeName)));
    // The lambda holds its own copy of shellProbe, since the returned command outlives the
    // parameter.
    root.arguments.push_back(option(
        "remote", {longName("remote")}, "remote", "A remote, looked up in the background.",
        CompletionKind::customAsyncRoutine(
            [shellProbe](const std::vector<std::string>&, std::int64_t, const std::string& prefix) {
                auto candidates = matching({"origin", "upstream"}, prefix);
                // An empty std::function would throw when called, and a probe may also find no
                // shell; in both cases only the plain matches are returned. With prefix "or" and a
                // probe that gives "zsh", the result is "origin" and "or_via_zsh".
                if (shellProbe) {
                    if (auto shell = shellProbe()) candidates.push_back(prefix + "_via_" + *shell);
                }
                return candidates;
            })));
    // The one option whose routine takes the words alone.
    root.arguments.push_back(option("legacy", {longName("legacy")}, "value",
                                    "Old-style completion (all words).",
                                    CompletionKind::customDeprecatedRoutine(completeLegacy)));
    // Lists the short name before the long one, as "jobs" does, while "color" and "input" list the
    // long one first; both orders are thus present.
    auto include = option("includes", {shortName('I'), longName("include")}, "path",
                          "Add a search path; repeat for more.");
    include.repeating = true;
    root.arguments.push_back(std::move(include));
    // Has a short name only, and repeats as a flag, where "includes" repeats as an option.
    auto verbose = flag("verbosity", {shortName('v')}, "Be verbose (repeat: -vv).");
    verbose.repeating = true;
    root.arguments.push_back(std::move(verbose));
    // A name of several letters behind one dash, which reads like a cluster of short flags;
    // "-level" begins with neither a declared short "l" nor a double dash.
    root.arguments.push_back(option("level", {singleDashName("level")}, "n",
                                    "Level 1-3, as in -level 2.",
                                    CompletionKind::list({"1", "2", "3"})));
    root.arguments.push_back(
        flag("dryRun", {longName("dry-run")}, "Don't change anything; print what would happen."));
    auto debug = flag("debug", {longName("debug")}, "Debug output.");
    // Hidden here and Private on "secret" below, so both values occur in the tree.
    debug.visibility = Visibility::Hidden;
    root.arguments.push_back(std::move(debug));
    auto secret =
        option("secret", {longName("secret")}, "", "Never shown.", CompletionKind::list({"s1"}));
    secret.visibility = Visibility::Private;
    root.arguments.push_back(std::move(secret));
    auto jobs = option("jobs", {shortName('j'), longName("jobs")}, "count", "Parallel jobs.");
    // A default without a list of allowed values, unlike "color". This is also the one argument
    // placed under a section title.
    jobs.defaultValue = "4";
    jobs.sectionTitle = "Advanced";
    root.arguments.push_back(std::move(jobs));
    // The single positional is added before the repeating one, so the list of files stays last.
    root.arguments.push_back(positional("mode", "mode", "Mode: 'fast' or \"slow\".",
                                        CompletionKind::customRoutine(completeMode)));
    auto files = positional("files", "file", "Log files to read.", CompletionKind::file({"log"}));
    files.optional = true;
    files.repeating = true;
    root.arguments.push_back(std::move(files));

    root.subcommands.push_back(buildCommand());
    root.subcommands.push_back(remoteCommand());
    CommandDefinition internal;
    internal.typeName = "Internal";
    internal.abstract = "Not for users.";
    // Keeps the whole command from display, where the visibilities above concern single arguments.
    internal.shouldDisplay = false;
    internal.arguments.push_back(flag("dump", {longName("dump")}, "Dump state."));
    root.subcommands.push_back(std::move(internal));

    CommandDefinition clean;
    clean.typeName = "Clean";
    clean.abstract = "Clean up: removes build/ and *.o files.";
    // Goes into a titled group and not into root.subcommands, so code that walks only the latter
    // does not meet "Clean".
    root.groups.push_back({"Maintenance", {std::move(clean)}});
    return root;
}

}  // namespace testing_support
