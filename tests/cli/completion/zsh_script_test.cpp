#include "cli/completion/zsh_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/completion/zsh_session.h"
#include "cli/description.h"
#include "cli/model.h"
#include "support/builders.h"
#include "support/golden.h"
#include "support/run_program.h"
#include "support/sample_command.h"

namespace {

using cli::ArgumentDescription;
using cli::ArgumentKind;
using cli::CommandDescription;
using cli::CompletionDescription;
using cli::CompletionKind;
using cli::longName;
using cli::Name;
using cli::shortName;
using cli::singleDashName;
using cli::ToolDescription;
using testing_support::completeInZsh;
using testing_support::ZshCompletion;
using testing_support::ZshCompletionRequest;
using testing_support::described::command;
using testing_support::described::completion;
using testing_support::described::flag;
using testing_support::described::option;
using testing_support::described::positional;

std::string sweepScript() {
    const cli::CommandDefinition command = testing_support::oneFlagCommand();
    return cli::generateZshScript(cli::describeTool({&command}));
}

std::string sampleScript() {
    const cli::CommandDefinition command = testing_support::sampleCommand();
    return cli::generateZshScript(cli::describeTool({&command}));
}

// ---------------------------------------------------------------------------------------------
// A description built by hand, for shapes and texts that no real command needs to have: every
// escaping rule, repeating options with each kind of strategy, positional arguments around a
// repeating one, hidden arguments, nested and hidden subcommands, a command with no arguments.

ToolDescription edgeDescription() {
    using Kind = CompletionKind::Kind;
    ToolDescription tool;
    CommandDescription& root = tool.command;
    root.commandName = "edge";

    // In an `_arguments` spec, brackets enclose the description and colons separate the fields, so
    // this help text and the value name `fmt:x` would break the spec if they were written into it
    // unescaped.
    auto format = option({longName("format")}, R"(Say "it's" [a:b] \ c)", std::nullopt, "fmt:x");
    // `edge --format ` is expected to offer all seven values unchanged, so the empty one must not
    // be dropped, `with space` must not be split and `$HOME` must not be expanded on the way
    // through the script.
    format.completionKind = completion(
        Kind::List, {"plain", "with space", "it's", "a:b", R"(back\slash)", "", "$HOME"});
    root.arguments.push_back(format);

    auto output = option({shortName('o')}, "Output archive.", std::nullopt, "out");
    output.completionKind = completion(Kind::File, {"tar.gz", "zip", "it's"});
    root.arguments.push_back(output);

    // This option and the next two repeat, each with a different strategy: `define` keeps the one
    // the builder gives it, `items` reads values up to the next option, and `always` takes its
    // word unconditionally.
    auto define = option({shortName('D'), longName("define")}, "Define a name; repeat for more.",
                         std::nullopt, "name=value");
    define.isRepeating = true;
    root.arguments.push_back(define);

    auto items =
        option({shortName('i'), longName("items")}, "Several items at once.", std::nullopt, "item");
    items.isRepeating = true;
    items.parsingStrategy = cli::ParsingStrategy::UpToNextOption;
    root.arguments.push_back(items);

    auto always = option({longName("always")}, "Takes any word.", std::nullopt, "word");
    always.isRepeating = true;
    always.parsingStrategy = cli::ParsingStrategy::Unconditional;
    root.arguments.push_back(always);

    auto verbose = flag({shortName('v')}, "More output.");
    verbose.isRepeating = true;
    root.arguments.push_back(verbose);

    root.arguments.push_back(flag({longName("quiet")}));

    auto hidden = option({longName("hidden-list")}, "Hidden.", std::nullopt, "h");
    hidden.shouldDisplay = false;
    hidden.completionKind = completion(Kind::List, {"never"});
    root.arguments.push_back(hidden);

    auto unnamed = option({longName("unnamed")}, "No preferred name.", std::nullopt, "");
    // A custom completion has to tell the callback which argument is meant, and
    // `namedArgumentIdentifier` writes `---` for an argument without a preferred name.
    unnamed.preferredName.reset();
    unnamed.completionKind = completion(Kind::Custom);
    root.arguments.push_back(unnamed);

    auto shell = option({longName("shell")}, "From a command.", std::nullopt, "line");
    shell.completionKind = completion(Kind::ShellCommand, {}, R"(printf '%s\n' "a b" c)");
    root.arguments.push_back(shell);

    auto level = option({singleDashName("level-x")}, "Level.", std::nullopt, "n");
    level.completionKind = completion(Kind::List, {"1", "2"});
    root.arguments.push_back(level);

    auto old = option({longName("old")}, "Old style.", std::nullopt, "v");
    old.completionKind = completion(Kind::CustomDeprecated);
    root.arguments.push_back(old);

    auto later = option({longName("later")}, "In the background.", std::nullopt, "v");
    later.completionKind = completion(Kind::CustomAsync);
    root.arguments.push_back(later);

    root.arguments.push_back(flag({shortName('h'), longName("help")}, "Show help."));

    const std::vector<std::string> top = {"edge"};
    // zsh's `_describe` splits its entries at a colon, so the one in this name has to be escaped
    // for `edge ` to offer `sub:colon` whole. The abstract adds a quote, another colon and
    // brackets.
    auto colon = command(top, "sub:colon", "It's here: [really]");
    colon.arguments.push_back(flag({longName("all")}, "All of it."));
    // A hidden argument takes no word in zsh: in `edge sub:colon w `, `w` fills `first-word` and
    // the next word is offered `x` and `y` from `choice value`. After `edge sub:colon w x ` the
    // repeating directory argument takes over and offers `dir`.
    auto secret = positional("secret");  // Hidden, but counted.
    secret.shouldDisplay = false;
    colon.arguments.push_back(secret);
    auto first = positional("first-word");
    first.completionKind = completion(Kind::Custom);
    colon.arguments.push_back(first);
    auto choice = positional("choice value");
    choice.completionKind = completion(Kind::List, {"x", "y"});
    colon.arguments.push_back(choice);
    auto rest = positional("");
    rest.isRepeating = true;
    rest.completionKind = completion(Kind::Directory);
    colon.arguments.push_back(rest);
    auto never = positional("never");  // After the repeating one.
    never.completionKind = completion(Kind::List, {"unreachable"});
    colon.arguments.push_back(never);
    root.subcommands.push_back(colon);

    // Its own positional arguments come before the subcommand; a repeating one would leave no
    // word for the subcommand.
    auto nested = command(top, "nested", "Has subcommands.");
    auto target = positional("target");
    target.completionKind = completion(Kind::List, {"t1", "t2"});
    nested.arguments.push_back(target);
    // `edge nested t1 ` offers only `deep`: `t1` fills `target`, and the next word is already the
    // subcommand's.
    auto extras = positional("extras");  // Swallowed by the subcommand.
    extras.isRepeating = true;
    extras.completionKind = completion(Kind::List, {"unreachable"});
    nested.arguments.push_back(extras);
    auto deep = command({"edge", "nested"}, "deep", "Deepest.");
    auto deepOption = option({longName("pick")}, "Picked by edge.", std::nullopt, "pick");
    deepOption.completionKind = completion(Kind::Custom);
    deep.arguments.push_back(deepOption);
    // Shares its name with an option of the top command. `edge nested t1 deep --format ` must
    // offer `json` alone, so the innermost command's definition has to win over the seven values
    // of the outer one.
    auto deepList = option({longName("format")}, "Shadowing list.", std::nullopt, "fmt");
    deepList.completionKind = completion(Kind::List, {"json"});
    deep.arguments.push_back(deepList);
    nested.subcommands.push_back(deep);
    auto secretCommand = command({"edge", "nested"}, "secret", "Hidden.");
    secretCommand.shouldDisplay = false;
    secretCommand.subcommands.push_back(command({"edge", "nested", "secret"}, "inner", "Inner."));
    nested.subcommands.push_back(secretCommand);
    root.subcommands.push_back(nested);

    root.subcommands.push_back(command(top, "empty", ""));
    auto hiddenCommand = command(top, "hidden", "Not listed.");
    hiddenCommand.shouldDisplay = false;
    root.subcommands.push_back(hiddenCommand);
    return tool;
}

// ---------------------------------------------------------------------------------------------
// The scripts

TEST(ZshScript, OneFlagScriptMatchesItsGoldenFile) {
    testing_support::expectGolden("cli/zsh/sweep.zsh", sweepScript());
}

TEST(ZshScript, SampleAndEdgeScriptsMatchTheirGoldenFiles) {
    testing_support::expectGolden("cli/zsh/sample-tool.zsh", sampleScript());
    testing_support::expectGolden("cli/zsh/edge.zsh", cli::generateZshScript(edgeDescription()));
}

TEST(ZshScript, EveryScriptIsValidZsh) {
    const cli::CommandDefinition bare = [] {
        cli::CommandDefinition definition;
        definition.typeName = "Bare";
        definition.helpNames = std::vector<Name>{};
        return definition;
    }();
    const std::vector<std::pair<std::string, std::string>> scripts = {
        {"sweep", sweepScript()},
        {"sample-tool", sampleScript()},
        {"edge", cli::generateZshScript(edgeDescription())},
        {"bare", cli::generateZshScript(cli::describeTool({&bare}))},
    };
    for (const auto& [name, script] : scripts) {
        EXPECT_EQ(testing_support::zshSyntaxErrors(script), "") << name << "\n" << script;
    }
}

// The callback is answered by the top command, so a script generated for a command below it
// names that command too on the way to the argument's.
TEST(ZshScript, DescriptionOfACommandBelowTheTopCallsBackWithTheWholePath) {
    ToolDescription nested;
    // The index follows the order in which `edgeDescription` adds its subcommands: `sub:colon` is
    // 0 and `nested` is 1. Inserting another before `nested` would make this test describe the
    // wrong command.
    nested.command = edgeDescription().command.subcommands[1];  // edge nested
    const std::string script = cli::generateZshScript(nested);
    testing_support::expectGolden("cli/zsh/edge-nested.zsh", script);
    EXPECT_EQ(testing_support::zshSyntaxErrors(script), "");
}

// ---------------------------------------------------------------------------------------------
// Real zsh: what a user pressing Tab is offered

struct OfferCase {
    std::string line;
    // Compared whole and in order. The session returns matches sorted by byte value, so a case has
    // to list `-I` before `-_mode3` and that before `-c`.
    std::vector<std::string> matches;
    std::vector<std::string> setUpLines = {};
    std::vector<std::string> displays = {};  // when not empty: exactly these listing lines
};

// Where the sample's program lies, to be put on PATH: its script runs it by the command's name.
std::string sampleToolDirectory() {
    return std::filesystem::path(SAMPLE_TOOL_BINARY).parent_path().string();
}

void expectOffers(const std::string& script, const std::string& commandName,
                  const std::vector<OfferCase>& cases, const ZshCompletionRequest& base = {}) {
    for (const auto& c : cases) {
        ZshCompletionRequest request = base;
        request.script = script;
        request.commandName = commandName;
        request.line = c.line;
        // The case's lines replace those of `base`, even when the case has none, so set-up lines
        // placed in `base` have no effect here.
        request.setUpLines = c.setUpLines;
        const ZshCompletion completion = completeInZsh(request);
        SCOPED_TRACE("line: '" + c.line + "'\n" + completion.diagnostics);
        // Leaves the helper at the first session that does not finish, so its matches are not
        // compared and the remaining cases are not run.
        ASSERT_TRUE(completion.finished);
        EXPECT_EQ(completion.errors, "");
        EXPECT_EQ(completion.matches, c.matches);
        if (!c.displays.empty()) {
            EXPECT_EQ(completion.displays, c.displays);
        }
    }
}

TEST(ZshScriptInZsh, OneFlagCommandOffersItsFlagsAndTheHelpSubcommand) {
    // zsh offers options only once a dash is typed, unless the user's style says otherwise.
    const std::vector<std::string> optionsWithoutDash = {
        "zstyle ':completion:*' prefix-needed false"};
    expectOffers(sweepScript(), "sweep",
                 {
                     {"sweep ", {"help"}, {}, {"help  -- Show subcommand help information."}},
                     {"sweep ", {"--force", "--help", "-h", "help"}, optionsWithoutDash},
                     {"sweep -", {"--force", "--help", "-h"}},
                     {"sweep --force -", {"--help", "-h"}},
                     {"sweep -h -", {"--force"}},
                     {"sweep --help -", {"--force"}},
                     {"sweep --force --", {"--help"}},
                     {"sweep help ", {}},
                     {"sweep help -", {}},
                 });
}

TEST(ZshScriptInZsh, SampleToolOffersValuesSubcommandsAndFiles) {
    testing_support::TemporaryDirectory work;
    // `c.log` is there to be left out: `--input ` offers `a.txt` and `b.md` only, plus the
    // directory `sub`, since a suitable file may lie inside it. `--dir ` offers `sub` alone.
    for (const char* file : {"a.txt", "b.md", "c.log", "sub/d.txt"}) {
        testing_support::writeFile(work.path() + "/" + file, "");
    }
    ZshCompletionRequest base;
    base.workingDirectory = work.path();
    // Needed even for lines that seem to ask only for options: the mode's routine lives in the
    // program, and its answers appear among the matches. It appends the position of the current
    // word, counting the command as 0, so `--de` gives `--de_mode1` and the dash after `-I x`
    // gives `-_mode3`.
    base.pathDirectories = {sampleToolDirectory()};
    expectOffers(sampleScript(), "sample-tool",
                 {
                     {"sample-tool --color ", {"blue", "green", "red"}},
                     {"sample-tool -c g", {"green"}},
                     {"sample-tool -level ", {"1", "2", "3"}},
                     {"sample-tool --branch ", {"develop", "main"}},
                     {"sample-tool --input ", {"a.txt", "b.md", "sub"}},
                     {"sample-tool --dir ", {"sub"}},
                     // Hidden options are not offered; the mode's routine answers for any word.
                     {"sample-tool --de", {"--de_mode1"}},
                     {"sample-tool -I x -",
                      {"--branch",  "--color", "--dir",    "--dry-run", "--help",   "--include",
                       "--input",   "--jobs",  "--legacy", "--name",    "--output", "--remote",
                       "--version", "-I",      "-_mode3",  "-c",        "-h",       "-i",
                       "-j",        "-level",  "-n",       "-v"}},
                     // The mode comes first, then a subcommand; the hidden one is not offered.
                     {"sample-tool fast ", {"build", "clean", "help", "remote"}},
                     {"sample-tool fast in", {}},
                     {"sample-tool fast build --target ", {"debug", "release"}},
                     {"sample-tool fast build --", {"--clean", "--help", "--target", "--version"}},
                     {"sample-tool fast build ", {"sub"}},
                     {"sample-tool fast remote ", {"add", "remove-all"}},
                     {"sample-tool fast remote remove-all -", {"--force", "--version", "-f"}},
                 },
                 base);
}

TEST(ZshScriptInZsh, EdgeValuesArriveLiterallyAndSubcommandsNest) {
    testing_support::TemporaryDirectory work;
    for (const char* file : {"a.tar.gz", "b.zip", "c.txt", "d.it's", "dir/e"}) {
        testing_support::writeFile(work.path() + "/" + file, "");
    }
    // No program directory is given, so the cases stay with lists, files and subcommands. Where an
    // argument with a custom completion is in the way, as `first-word` is in `sub:colon`, the line
    // already holds a word for it.
    ZshCompletionRequest base;
    base.workingDirectory = work.path();
    expectOffers(cli::generateZshScript(edgeDescription()), "edge",
                 {
                     {"edge --format ",
                      {"", "$HOME", "a:b", R"(back\slash)", "it's", "plain", "with space"}},
                     {"edge --format a", {"a:b"}},
                     {"edge -level-x ", {"1", "2"}},
                     {"edge ", {"empty", "nested", "sub:colon"}},
                     {"edge nested ", {"t1", "t2"}},
                     {"edge nested t1 ", {"deep"}},
                     {"edge nested t1 deep --format ", {"json"}},
                     {"edge sub:colon w ", {"x", "y"}},
                     {"edge empty -", {}},
                     // File names come quoted the way they are inserted.
                     {"edge -o ", {"a.tar.gz", "b.zip", R"(d.it\'s)", "dir"}},
                     {"edge sub:colon w x ", {"dir"}},
                 },
                 base);
}

// The script runs the program itself for the custom kinds; each routine of the sample answers
// with words that show what it was given.
TEST(ZshScriptInZsh, CustomCompletionsRoundTripThroughTheProgram) {
    ZshCompletionRequest base;
    base.pathDirectories = {sampleToolDirectory()};
    // In `al_at2_of3` the routine reports the word being completed, its position from 0 and the
    // number of words: `sample-tool`, `--name` and `al` are three, with the cursor on word 2.
    // Adding `-v` in front shifts this to `b_at3_of4`. An empty word counts too, which is why `-n
    // ` gives `_at2_of3`.
    expectOffers(sampleScript(), "sample-tool",
                 {
                     {"sample-tool --name al", {"al_at2_of3", "albert", "alice"}},
                     {"sample-tool -n ", {"_at2_of3", "albert", "alice", "bob"}},
                     {"sample-tool -v --name b", {"b_at3_of4", "bob"}},
                     {"sample-tool --remote ", {"_via_zsh", "origin", "upstream"}},
                     {"sample-tool --legacy ", {"old", "old_3", "older"}},
                     {"sample-tool ", {"_mode1", "fast", "slow"}},
                     {"sample-tool s", {"s_mode1", "slow"}},
                     {"sample-tool fast remote add ho", {"ho_last_ho", "home"}},
                 },
                 base);
}

// Words that a program prints at completion time, from a shell command or the program's own
// routines, are candidates as they stand: nothing in them is expanded or run, neither when they
// are offered nor when one is inserted, which puts it on the line quoted.
class RunTimeCandidates {
public:
    // The program's words are `words`, or when none are given, words that a shell would expand.
    explicit RunTimeCandidates(std::vector<std::string> words = {}) : words_(std::move(words)) {
        using Kind = CompletionKind::Kind;
        if (words_.empty()) words_ = expandable();
        std::string lines;
        for (const auto& candidate : words_) lines += candidate + "\n";
        testing_support::writeFile(candidates_, lines);
        // A stand-in for the program, answering as its callback does for zsh, with one extra
        // last line.
        testing_support::writeFile(bin_.path() + "/lit",
                                   "#!/bin/sh\ncat '" + candidates_ + "'\necho ' '\n", 0755);
        ToolDescription tool;
        tool.command.commandName = "lit";
        const auto add = [&](const char* name, CompletionDescription completion) {
            auto argument = option({longName(name)}, "", std::nullopt, "value");
            argument.completionKind = std::move(completion);
            tool.command.arguments.push_back(argument);
        };
        add("ask", completion(Kind::Custom));
        add("old", completion(Kind::CustomDeprecated));
        add("pick", completion(Kind::ShellCommand, {}, "cat '" + candidates_ + "'"));
        auto rest = positional("word");
        rest.completionKind = completion(Kind::CustomAsync);
        tool.command.arguments.push_back(rest);
        script_ = cli::generateZshScript(tool);
    }

    const std::string& marker() const { return marker_; }
    // If zsh ever ran the substitution in this word or the next one, the marker file would exist
    // afterwards. That leaves evidence on disk even when the matches themselves look right.
    std::string command() const { return "a$(touch " + marker_ + ")b"; }
    std::string backquoted() const { return "a`touch " + marker_ + "`b"; }
    const std::vector<std::string>& all() const { return words_; }

    struct Case {
        std::string line;
        std::vector<std::string> matches;
        std::string inserted = {};               // the line afterwards, when one candidate is left
        std::vector<std::string> displays = {};  // when not empty: exactly these listing lines
    };

    // With every case as typed after each of `starts`.
    void expect(const std::vector<std::string>& starts, const std::vector<Case>& cases) const {
        for (const auto& start : starts) {
            for (const auto& c : cases) {
                ZshCompletionRequest request;
                request.script = script_;
                request.commandName = "lit";
                request.line = start + c.line;
                request.pathDirectories = {bin_.path()};
                const ZshCompletion completion = completeInZsh(request);
                SCOPED_TRACE("line: '" + request.line + "'\n" + completion.diagnostics);
                ASSERT_TRUE(completion.finished);
                EXPECT_EQ(completion.errors, "");
                std::vector<std::string> expected = c.matches;
                // The words are kept in the order they were written, while the session returns its
                // matches sorted.
                std::sort(expected.begin(), expected.end());
                EXPECT_EQ(completion.matches, expected);
                if (!c.inserted.empty()) {
                    // The text in `inserted` ends in a blank because zsh adds one after completing
                    // a word that has a single match.
                    EXPECT_EQ(completion.buffer, start + c.inserted);
                }
                if (!c.displays.empty()) {
                    EXPECT_EQ(completion.displays, c.displays);
                }
            }
        }
        // The marker stays once it is created, so a single check after the loops covers every line
        // typed before it.
        EXPECT_FALSE(std::filesystem::exists(marker_)) << "a candidate ran a command";
    }

private:
    // Each word but the last holds something a shell acts on: command substitution in both forms,
    // a parameter, quotes, braces, a blank and a glob. `zeta` is plain and is the only one not
    // starting with `a`, so the whole set has no common prefix for zsh to insert.
    std::vector<std::string> expandable() const {
        return {command(), backquoted(), "a$HOME", "a'b\"c", "a{x,y}", "a b", "a*", "zeta"};
    }

    testing_support::TemporaryDirectory scratch_;
    testing_support::TemporaryDirectory bin_;
    // Members are initialized in declaration order, so this and `candidates_` have to stay below
    // `scratch_`. The constructor's body relies on both: it builds the default words from the
    // marker's path and writes them to the candidates file.
    std::string marker_ = scratch_.path() + "/touched";
    std::string candidates_ = scratch_.path() + "/candidates";
    std::vector<std::string> words_;
    std::string script_;
};

TEST(ZshScriptInZsh, ShellCommandCandidatesAreTakenLiterally) {
    const RunTimeCandidates words;
    const std::string& marker = words.marker();
    // Prefixes are typed quoted, as they would be on a real line. `a\$` still fits two words, so
    // no resulting line is checked; `a\$\(`, or here `a\$(`, leaves one, which must arrive with
    // its parentheses and blank escaped. The marker's path is expected as it stands, so it must
    // hold nothing that zsh would quote.
    words.expect({"lit --pick "},
                 {
                     {"", words.all()},
                     {"a\\$", {words.command(), "a$HOME"}},
                     {"a\\$(", {words.command()}, "a\\$\\(touch\\ " + marker + "\\)b "},
                     {"a\\`", {words.backquoted()}, "a\\`touch\\ " + marker + "\\`b "},
                     {"a\\'", {"a'b\"c"}, "a\\'b\\\"c "},
                     {"a\\ ", {"a b"}, "a\\ b "},
                 });
}

TEST(ZshScriptInZsh, CandidatesFromTheProgramAreTakenLiterally) {
    const RunTimeCandidates words;
    const std::string& marker = words.marker();
    // The three starts reach the callback through a custom option, a deprecated custom one and the
    // asynchronous positional argument, so each case runs three times.
    words.expect({"lit --ask ", "lit --old ", "lit "},
                 {
                     {"", words.all()},
                     {"a\\$(", {words.command()}, "a\\$\\(touch\\ " + marker + "\\)b "},
                     {"a\\`", {words.backquoted()}, "a\\`touch\\ " + marker + "\\`b "},
                 });
}

// _describe reads a ":" as the start of a description and drops backslashes; a program's words
// are candidates whole, whatever they hold.
TEST(ZshScriptInZsh, ColonsAndBackslashesInRunTimeCandidatesArriveWhole) {
    // Colons stand inside, repeated and in front, backslashes inside and at the end. Each word
    // starts with a different character, so a single typed letter is enough to leave one
    // candidate.
    const RunTimeCandidates words({"host:8080", R"(a\b)", "x:y:z", ":lead", R"(trail\)"});
    // The first case also checks the listing, which shows the bare words in the order they were
    // printed, with no part split off as a description. On the line a colon stays as it is while a
    // backslash is doubled, so `a\b` is inserted as `a\\b`.
    words.expect({"lit --pick ", "lit --ask ", "lit --old ", "lit "},
                 {
                     {"", words.all(), "", words.all()},
                     {"h", {"host:8080"}, "host:8080 "},
                     {"host:8", {"host:8080"}, "host:8080 "},
                     {"x:y", {"x:y:z"}, "x:y:z "},
                     {":", {":lead"}, ":lead "},
                     {"a", {R"(a\b)"}, R"(a\\b )"},
                     {"t", {R"(trail\)"}, R"(trail\\ )"},
                 });
}

}  // namespace
