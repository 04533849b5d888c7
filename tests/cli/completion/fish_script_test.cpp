#include "cli/completion/fish_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/completion/fish_shell.h"
#include "cli/description.h"
#include "support/builders.h"
#include "support/golden.h"
#include "support/run_program.h"
#include "support/sample_command.h"
#include "support/tools_on_path.h"

namespace {

using cli::ArgumentDescription;
using cli::ArgumentKind;
using cli::CommandDescription;
using cli::CompletionDescription;
using cli::CompletionKind;
using cli::Name;
using cli::ToolDescription;
using fish_testing::Fish;
using testing_support::described::completion;
using testing_support::described::flag;
using testing_support::described::option;
using testing_support::described::positional;
namespace described = testing_support::described;
using fish_testing::InteractiveFish;

// ---------------------------------------------------------------------------------------------
// Descriptions

ArgumentDescription helpFlag() {
    // Both names belong to one flag, so once either is on the line neither is offered again.
    return flag({cli::shortName('h'), cli::longName("help")}, "Show help information.");
}

ToolDescription sweepDescription() {
    const cli::CommandDefinition sweep = testing_support::oneFlagCommand();
    return cli::describeTool({&sweep});
}

ToolDescription sampleDescription() {
    const cli::CommandDefinition sample = testing_support::sampleCommand();
    return cli::describeTool({&sample});
}

// A command line with every completion kind, escaping-prone texts, repeating flags, options and
// positional arguments, nested, hidden and argument-less subcommands.
ToolDescription rigDescription() {
    using Kind = CompletionKind::Kind;
    ArgumentDescription verbose = flag({cli::shortName('v'), cli::longName("verbose")},
                                       "Say more; give it twice to say even more.");
    verbose.isRepeating = true;
    ArgumentDescription tag = option({cli::shortName('t'), cli::longName("tag")},
                                     "A tag to apply (repeatable).", completion(Kind::Custom));
    tag.isRepeating = true;
    ArgumentDescription secret = flag({cli::longName("secret")}, "Not for you.");
    secret.shouldDisplay = false;

    CommandDescription build;
    build.superCommands = {"rig"};
    build.commandName = "build";
    build.abstract = R"(Build: the [main] target's "artifacts" \ nothing else)";
    ArgumentDescription rest = positional("rest", completion(Kind::List, {"alpha", "beta"}));
    rest.isRepeating = true;
    build.arguments = {
        option({cli::shortName('j'), cli::longName("jobs")}, "Jobs to run at once."),
        positional("source"),
        positional("target", completion(Kind::CustomDeprecated)),
        rest,
        positional("never", completion(Kind::File)),
        helpFlag(),
    };

    CommandDescription add;
    add.superCommands = {"rig", "remote"};
    add.commandName = "add";
    add.abstract = "Add a remote.";
    add.arguments = {
        positional("name", completion(Kind::CustomAsync)),
        option({cli::longName("url")}, "", completion(Kind::ShellCommand, {}, "echo url-one")),
        helpFlag(),
    };
    CommandDescription purge;
    purge.superCommands = {"rig", "remote"};
    purge.commandName = "purge";
    purge.shouldDisplay = false;
    purge.arguments = {helpFlag()};

    CommandDescription remote;
    remote.superCommands = {"rig"};
    remote.commandName = "remote";
    remote.abstract = "Manage remotes.";
    remote.arguments = {flag({cli::longName("dry-run")}, "Only show what would change."),
                        helpFlag()};
    remote.subcommands = {add, purge, described::helpCommand({"rig", "remote"})};

    CommandDescription internal;
    internal.superCommands = {"rig"};
    internal.commandName = "internal";
    internal.shouldDisplay = false;
    internal.arguments = {flag({cli::longName("x")})};

    CommandDescription nothing;
    nothing.superCommands = {"rig"};
    nothing.commandName = "nothing";

    ToolDescription tool;
    tool.command.commandName = "rig";
    tool.command.abstract = "Rigs things up.";
    tool.command.arguments = {
        option({cli::shortName('f'), cli::longName("format")},
               R"(Output format: 'json' or "plain" [default: plain] \ more)",
               completion(Kind::List, {"json", "plain", "with space", "it's", "$HOME", "(x)"})),
        option({cli::shortName('i'), cli::longName("input")}, "Read from a text file.",
               completion(Kind::File, {"txt"})),
        option({cli::longName("config")}, "A configuration file.",
               completion(Kind::File, {"yml", "yaml", "o'dd"})),
        option({cli::longName("log")}, "A log file.", completion(Kind::File)),
        option({cli::longName("out-dir")}, "Where to write.", completion(Kind::Directory)),
        option({cli::longName("host")}, "A host.",
               completion(Kind::ShellCommand, {}, R"(printf '%s\n' alpha.example beta.example)")),
        tag,
        verbose,
        flag({cli::singleDashName("quiet")}, "Say nothing."),
        secret,
        helpFlag(),
    };
    tool.command.subcommands = {build, remote, internal, nothing, described::helpCommand({"rig"})};
    return tool;
}

#define REQUIRE_FISH(fish)                                                     \
    if (!(fish).available()) {                                                 \
        if (testing_support::ciGoesWithout("fish")) {                          \
            GTEST_SKIP() << testing_support::goesWithoutNote("fish");          \
        }                                                                      \
        FAIL() << "fish is not installed (tools/install-deps.sh installs it)"; \
    }

// `line` is the text up to the cursor, so a trailing blank matters: it starts a new, empty word.
// `offered` is the entire expected answer, one candidate per line with a tab before its
// description if it has one; an empty string means nothing is offered.
struct CompletionCase {
    std::string line;
    std::string offered;
};

// Uses EXPECT, so one wrong case does not hide the results of those after it.
void expectOffers(const Fish& fish, const std::string& script,
                  const std::vector<CompletionCase>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(fish.complete(script, c.line), c.offered) << "completing '" << c.line << "'";
    }
}

// Takes no script because the session received it when it was created. All cases run in that one
// session, one after another.
void expectOffers(InteractiveFish& session, const std::vector<CompletionCase>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(session.complete(c.line), c.offered) << "completing '" << c.line << "'";
    }
}

// ---------------------------------------------------------------------------------------------

TEST(FishScript, OneFlagCommandScript) {
    testing_support::expectGolden("cli/fish/sweep.fish",
                                  cli::generateFishScript(sweepDescription()));
}

TEST(FishScript, RichCommandScript) {
    testing_support::expectGolden("cli/fish/rig.fish", cli::generateFishScript(rigDescription()));
}

TEST(FishScript, SampleCommandScript) {
    testing_support::expectGolden("cli/fish/sample-tool.fish",
                                  cli::generateFishScript(sampleDescription()));
}

TEST(FishScript, CommandWithoutArgumentsOrSubcommands) {
    // The smallest description used here: a name and nothing else, which takes the generator
    // through its empty lists.
    ToolDescription bare;
    bare.command.commandName = "bare";
    testing_support::expectGolden("cli/fish/bare.fish", cli::generateFishScript(bare));
}

TEST(FishScript, DescriptionOfACommandBelowTheTopCompletesFromTheTopCommandsWord) {
    ToolDescription tool;
    // The element is copied out before the temporary description is destroyed. Its `superCommands`
    // still holds `rig`, which is how the script knows the word that starts the line.
    tool.command = rigDescription().command.subcommands[1];  // rig remote
    const std::string script = cli::generateFishScript(tool);
    testing_support::expectGolden("cli/fish/rig-remote.fish", script);

    Fish fish;
    REQUIRE_FISH(fish);
    // `--dry-run` belongs to `remote`, so `rig --d` offers nothing until the word `remote` is on
    // the line.
    expectOffers(fish, script,
                 {
                     {"rig --d", ""},
                     {"rig remote --d", "--dry-run\tOnly show what would change.\n"},
                     {"rig remote add x --u", "--url\n"},
                 });
}

TEST(FishScript, EveryGeneratedScriptIsValidFish) {
    Fish fish;
    REQUIRE_FISH(fish);
    ToolDescription remote;
    remote.command = rigDescription().command.subcommands[1];
    ToolDescription bare;
    bare.command.commandName = "bare";
    for (const auto& description :
         {sweepDescription(), sampleDescription(), rigDescription(), remote, bare}) {
        const std::string path = fish.work() + "/script.fish";
        testing_support::writeFile(path, cli::generateFishScript(description));
        const auto result = fish.run({"--no-config", "--no-execute", path});
        EXPECT_EQ(result.status, 0) << description.command.commandName << ": " << result.err;
        EXPECT_EQ(result.err, "") << description.command.commandName;
    }
}

TEST(FishScript, OneFlagCommandInFish) {
    Fish fish;
    REQUIRE_FISH(fish);
    testing_support::writeFile(fish.work() + "/helpful.txt", "");
    // Options are offered once the user starts one with a dash; a flag that is on the line
    // already is offered no more, and the help flag's two names count as one. File names are
    // never offered.
    expectOffers(fish, cli::generateFishScript(sweepDescription()),
                 {
                     {"sweep ", "help\tShow subcommand help information.\n"},
                     {"sweep he", "help\tShow subcommand help information.\n"},
                     {"sweep -",
                      "-h\tShow help information.\n"
                      "--force\tKill any stuck job first and run unattended.\n"
                      "--help\tShow help information.\n"},
                     {"sweep --f", "--force\tKill any stuck job first and run unattended.\n"},
                     {"sweep --force -",
                      "-h\tShow help information.\n"
                      "--help\tShow help information.\n"},
                     {"sweep --force ", "help\tShow subcommand help information.\n"},
                     {"sweep -h -", "--force\tKill any stuck job first and run unattended.\n"},
                     {"sweep --help --force -", ""},
                     {"sweep help ", ""},
                     {"sweep help he", ""},
                     {"sweep help -", ""},
                 });
}

// Options and their values must not count as positional words. In `rig -v build -j 4 src x ` only
// `src` and `x` count, so the cursor is at the third positional argument, whose list is offered.
TEST(FishScript, RichCommandValuesInFish) {
    Fish fish;
    REQUIRE_FISH(fish);
    const std::string script = cli::generateFishScript(rigDescription());
    // Holds everything that follows a candidate, from the tab to the line end, so `"json" +
    // format` is one complete line of output. fish shows the option's text beside each of its
    // values.
    const std::string format = "\tOutput format: 'json' or \"plain\" [default: plain] \\ more\n";
    expectOffers(fish, script,
                 {
                     // Each list value reaches the user as one candidate, exactly as written:
                     // blanks, quotes, `$` and parentheses neither split nor expand it.
                     {"rig --format ", "json" + format + "plain" + format + "with space" + format +
                                           "it's" + format + "$HOME" + format + "(x)" + format},
                     {"rig -f j", "json" + format},
                     {"rig --host ", "alpha.example\tA host.\nbeta.example\tA host.\n"},
                     {"rig remote add --url ", "url-one\n"},
                     // A positional argument without a completion kind offers nothing, but
                     // counts: the program's words are offered for the second one.
                     {"rig build ", ""},
                     // An option without a completion kind takes a value but offers none.
                     {"rig build --jobs ", ""},
                     // Positional values: the second offers the program's words (asked for
                     // below), the third and every later one the list.
                     {"rig -v build -j 4 src x ", "alpha\nbeta\n"},
                     {"rig build src x alpha beta ", "alpha\nbeta\n"},
                 });
}

TEST(FishScript, RichCommandOptionsAndSubcommandsInFish) {
    Fish fish;
    REQUIRE_FISH(fish);
    const std::string script = cli::generateFishScript(rigDescription());
    // Has no leading tab, unlike the texts in the other tests, so the tab is written after each
    // flag name below.
    const std::string help = "Show help information.\n";
    expectOffers(
        fish, script,
        {
            // Hidden subcommands are not offered.
            {"rig ",
             "build\tBuild: the [main] target's \"artifacts\" \\ nothing else\n"
             "help\tShow subcommand help information.\n"
             "nothing\n"
             "remote\tManage remotes.\n"},
            {"rig --",
             "--config\tA configuration file.\n"
             "--format\tOutput format: 'json' or \"plain\" [default: plain] \\ more\n"
             "--help\t" +
                 help +
                 "--host\tA host.\n"
                 "--input\tRead from a text file.\n"
                 "--log\tA log file.\n"
                 "--out-dir\tWhere to write.\n"
                 "--tag\tA tag to apply (repeatable).\n"
                 "--verbose\tSay more; give it twice to say even more.\n"},
            // Repeating flags and options stay on offer however often they are given; the
            // others leave once given, whichever of their names was used.
            {"rig -v --tag x -i a.txt --help -",
             "-f\tOutput format: 'json' or \"plain\" [default: plain] \\ more\n"
             "-quiet\tSay nothing.\n"
             "-t\tA tag to apply (repeatable).\n"
             "-v\tSay more; give it twice to say even more.\n"
             "--config\tA configuration file.\n"
             "--format\tOutput format: 'json' or \"plain\" [default: plain] \\ more\n"
             "--host\tA host.\n"
             "--log\tA log file.\n"
             "--out-dir\tWhere to write.\n"
             "--tag\tA tag to apply (repeatable).\n"
             "--verbose\tSay more; give it twice to say even more.\n"},
            {"rig --verbose --verbose --v",
             "--verbose\tSay more; give it twice to say even more.\n"},
            // A name with a dash inside counts as given too.
            {"rig remote --dry-run -", "-h\t" + help + "--help\t" + help},
            {"rig remote -",
             "-h\t" + help + "--dry-run\tOnly show what would change.\n--help\t" + help},
            {"rig remote ", "add\tAdd a remote.\nhelp\tShow subcommand help information.\n"},
            {"rig remote add x --url y -", "-h\t" + help + "--help\t" + help},
            {"rig nothing ", ""},
            {"rig nothing -", ""},
            {"rig help ", ""},
            {"rig remote help -", ""},
        });
}

// For `rig internal --x` the parent's options are searched, and `rig` has none that begins with
// `--x`, so nothing is offered.
TEST(FishScript, HiddenSubcommandsAreUnknownToTheScript) {
    Fish fish;
    REQUIRE_FISH(fish);
    // The script knows only displayed subcommands, so the word of a hidden one counts as a
    // positional word of its parent, which goes on offering its own options.
    expectOffers(fish, cli::generateFishScript(rigDescription()),
                 {
                     {"rig remote purge --d", "--dry-run\tOnly show what would change.\n"},
                     {"rig internal --x", ""},
                 });
}

TEST(FishScript, RichCommandFilesAndDirectoriesInFish) {
    Fish fish;
    REQUIRE_FISH(fish);
    // Each extension filter has files that must be left out: `notes.md` for `txt`, and `d.odd` for
    // `o'dd`, which would match if the quote were lost. The files in `sub` also make it exist as a
    // directory.
    for (const char* file : {"notes.txt", "notes.md", "a.yml", "b.yaml", "c.o'dd", "d.odd",
                             "sub/inner.txt", "sub/inner.md"}) {
        testing_support::writeFile(fish.work() + "/" + file, "");
    }
    const std::string script = cli::generateFishScript(rigDescription());
    // Descriptions accompany files matched by extension. Directories offered only as a way further
    // down carry none, and neither do the files of `--log`, which has no extension filter.
    const std::string config = "\tA configuration file.\n";
    expectOffers(
        fish, script,
        {
            {"rig --input ", "notes.txt\tRead from a text file.\nsub/\n"},
            {"rig --input sub/", "sub/inner.txt\tRead from a text file.\n"},
            {"rig --config ", "a.yml" + config + "b.yaml" + config + "c.o'dd" + config + "sub/\n"},
            {"rig --log n", "notes.md\nnotes.txt\n"},
            {"rig --out-dir ", "sub/\tWhere to write.\n"},
        });
}

// A single extension stands between the quotes of `complete -a` and of the pattern inside it, so
// it is escaped for both; several go through a list variable instead.
TEST(FishScript, ASingleFileExtensionIsEscapedForBothQuotings) {
    ToolDescription tool;
    tool.command.commandName = "odd";
    tool.command.arguments = {
        option({cli::longName("key")}, "", completion(CompletionKind::Kind::File, {"o'dd"}))};
    const std::string script = cli::generateFishScript(tool);
    EXPECT_NE(script.find(R"(-rfa '(for p in (string match -e -- \'*/\' (commandline -t);or )"
                          R"(printf \n)*.\'o\\\'dd\';printf %s\n $p;end;)"),
              std::string::npos)
        << script;

    Fish fish;
    REQUIRE_FISH(fish);
    for (const char* file : {"c.o'dd", "d.odd", "e.o\\'dd"}) {
        testing_support::writeFile(fish.work() + "/" + file, "");
    }
    expectOffers(fish, script, {{"odd --key ", "c.o'dd\n"}});
}

TEST(FishScript, ProgramComputedCompletionsPassTheCommandLineToTheProgram) {
    Fish fish;
    REQUIRE_FISH(fish);
    // A stand-in for the program that records how it was called.
    const std::string log = fish.home() + "/calls";
    // Each argument is printed in brackets on its own line, which makes empty arguments and word
    // boundaries visible. The version is reduced to `set` when it is not empty, so the expected
    // text does not depend on the installed fish. The mode makes the file executable.
    testing_support::writeFile(
        fish.bin() + "/rig",
        "#!/bin/sh\n"
        "{ echo \"shell=$COMPLETION_SHELL version=${COMPLETION_SHELL_VERSION:+set}\"\n"
        "  for a in \"$@\"; do echo \"[$a]\"; done; } > '" +
            log + "'\n",
        0755);
    InteractiveFish session(fish, cli::generateFishScript(rigDescription()));
    // Fatal on purpose, since no case below means anything without a running session.
    ASSERT_TRUE(session.started());

    struct Case {
        std::string line;
        std::string call;  // the program's arguments, one per line
    };
    // After the identifier: for `custom` and `customAsync` the number of tokens before the
    // cursor and the cursor's offset in the current token, then the tokens, the current one
    // included; an empty current token is passed as two quote characters.
    const std::vector<Case> cases = {
        {"rig -v --tag ", "[---completion]\n[--]\n[--tag]\n[3]\n[0]\n[rig]\n[-v]\n[--tag]\n['']\n"},
        {"rig --tag ab", "[---completion]\n[--]\n[--tag]\n[2]\n[2]\n[rig]\n[--tag]\n[ab]\n"},
        {"rig -t x -t y",
         "[---completion]\n[--]\n[--tag]\n[4]\n[1]\n[rig]\n[-t]\n[x]\n[-t]\n[y]\n"},
        // `customDeprecated` gets the tokens alone.
        {"rig build src ",
         "[---completion]\n[build]\n[--]\n[positional@1]\n[rig]\n[build]\n[src]\n['']\n"},
        // The subcommands below the top command name the argument's command.
        {"rig remote add n",
         "[---completion]\n[remote]\n[add]\n[--]\n[positional@0]\n[3]\n[1]\n[rig]\n[remote]\n"
         "[add]\n[n]\n"},
    };
    for (const auto& c : cases) {
        // Without this, a case in which the program is not called could pass or fail on the record
        // of the case before it.
        std::filesystem::remove(log);
        session.complete(c.line);
        EXPECT_EQ(testing_support::readFile(log), "shell=fish version=set\n" + c.call)
            << "completing '" << c.line << "'";
    }
}

// Words that a program prints at completion time, from a shell command or the program's own
// routines, are candidates as they stand: nothing in them is expanded or run.
TEST(FishScript, RunTimeCandidatesAreTakenLiterally) {
    using Kind = CompletionKind::Kind;
    Fish fish;
    REQUIRE_FISH(fish);
    // This file comes into being only if some candidate's `touch` is really run.
    const std::string marker = fish.home() + "/touched";
    const std::string candidates = fish.home() + "/candidates";
    // These three hold a command substitution in the forms `$(...)`, `(...)` and backquotes, so
    // each would create the marker if a shell evaluated it.
    const std::string command = "a$(touch " + marker + ")b";
    const std::string substitution = "a(touch " + marker + ")b";
    const std::string backquoted = "a`touch " + marker + "`b";
    // The expected offers follow this order. `zeta` is the one word not starting with `a`, so
    // every non-empty prefix below has to filter it out.
    const std::vector<std::string> all = {command,  substitution, backquoted, "a$HOME",
                                          "a'b\"c", "a{x,y}",     "a b",      "a*",
                                          "a:b",    "a\\b",       "zeta"};
    // The candidates travel one per line, so none of them may contain a line break.
    std::string lines;
    for (const auto& candidate : all) lines += candidate + "\n";
    testing_support::writeFile(candidates, lines);
    // Ignores its arguments and prints the same list for every request, whichever kind of
    // completion asks.
    testing_support::writeFile(fish.bin() + "/lit", "#!/bin/sh\nexec cat '" + candidates + "'\n",
                               0755);
    ToolDescription tool;
    tool.command.commandName = "lit";
    // Four routes to the same candidates: two custom options, a shell command and a positional
    // argument. The options have no text, so the expected lines are bare words.
    tool.command.arguments = {
        option({cli::longName("ask")}, "", completion(Kind::Custom)),
        option({cli::longName("old")}, "", completion(Kind::CustomDeprecated)),
        option({cli::longName("pick")}, "",
               completion(Kind::ShellCommand, {}, "cat '" + candidates + "'")),
        positional("word", completion(Kind::CustomAsync)),
    };
    // The custom kinds ask for the cursor, which only an interactive fish knows.
    InteractiveFish session(fish, cli::generateFishScript(tool));
    ASSERT_TRUE(session.started());

    // Builds the text that completing should return: each word followed by a line break, and an
    // empty string for no words.
    const auto offered = [](const std::vector<std::string>& words) {
        std::string text;
        for (const auto& word : words) text += word + "\n";
        return text;
    };
    // The prefixes are typed as shell input, so they are quoted or escaped. With `'a$` the quote
    // stays open and the prefix is `a$`, which fits both the `$(...)` word and `a$HOME`; `a\\`
    // stands for `a` and one backslash.
    const std::vector<CompletionCase> prefixes = {
        {"", offered(all)},
        {"'a$", offered({command, "a$HOME"})},
        {"'a(", offered({substitution})},
        {"a\\`", offered({backquoted})},
        {"'a:", offered({"a:b"})},
        {"a\\\\", offered({"a\\b"})},
    };
    // Every prefix is tried on every route; the last start has no option and so completes the
    // positional argument.
    for (const std::string start : {"lit --ask ", "lit --old ", "lit --pick ", "lit "}) {
        std::vector<CompletionCase> cases;
        for (const auto& prefix : prefixes) cases.push_back({start + prefix.line, prefix.offered});
        expectOffers(session, cases);
    }
    // Checked once after all completions, so it covers every route and prefix together.
    EXPECT_FALSE(std::filesystem::exists(marker)) << "a candidate ran a command";
}

}  // namespace

namespace {

// The shared sample command, whose routines answer through the sample-tool program.

TEST(FishScript, SampleCommandInFish) {
    Fish fish;
    REQUIRE_FISH(fish);
    // `a.txt` and `b.md` fit `--input`, and `c.log` fits the argument after the mode. `d.c` and
    // `e.cpp` fit neither and must not appear in any answer, while `sub/` is offered as a way into
    // the directory.
    for (const char* file : {"a.txt", "b.md", "c.log", "d.c", "e.cpp", "sub/f.txt"}) {
        testing_support::writeFile(fish.work() + "/" + file, "");
    }
    const std::string color = "\tColour: 'red', \"green\" or [blue].\n";
    const std::string input = "\tInput file (*.txt or *.md).\n";
    const std::string level = "\tLevel 1-3, as in -level 2.\n";
    expectOffers(fish, cli::generateFishScript(sampleDescription()),
                 {
                     {"sample-tool --color ", "red" + color + "green" + color + "blue" + color},
                     {"sample-tool -c g", "green" + color},
                     {"sample-tool --input ", "a.txt" + input + "b.md" + input + "sub/\n"},
                     {"sample-tool --branch ",
                      "main\tA branch, as `git` would list it.\n"
                      "develop\tA branch, as `git` would list it.\n"},
                     {"sample-tool -level ", "1" + level + "2" + level + "3" + level},
                     // After the mode, log files; the subcommands come after two positional
                     // words, the second of them the first file.
                     {"sample-tool fast ", "c.log\nsub/\n"},
                     {"sample-tool fast c.log ",
                      "build\tBuild the project: \"debug\" or 'release' [default: debug].\n"
                      "c.log\n"
                      "clean\tClean up: removes build/ and *.o files.\n"
                      "help\tShow subcommand help information.\n"
                      "remote\tManage remotes: add one, or remove-all.\n"
                      "sub/\n"},
                 });
}

TEST(FishScript, SampleCommandAnswersThroughItsCallback) {
    Fish fish;
    REQUIRE_FISH(fish);
    // Puts the directory of the built program at the front of the search path, so that the name
    // `sample-tool` finds this binary before any other.
    fish.prependToPath(std::filesystem::path(SAMPLE_TOOL_BINARY).parent_path().string());
    InteractiveFish session(fish, cli::generateFishScript(sampleDescription()));
    ASSERT_TRUE(session.started());
    // The routine reports what it received in its last candidate. For `--name al` that is
    // `al_at2_of3`: prefix `al`, word index 2 from zero, three words in all. With `-v` added and
    // an empty current word it becomes `_at3_of4`.
    const std::string name = "\tName [custom]: computed by the tool.\n";
    const std::string remote = "\tA remote, looked up in the background.\n";
    // The number in `old_3` is the word count: the program's name, `--legacy` and the empty
    // current word.
    const std::string legacy = "\tOld-style completion (all words).\n";
    expectOffers(
        session,
        {
            // The routine gets the words, the current word's index and its prefix.
            {"sample-tool --name al", "alice" + name + "albert" + name + "al_at2_of3" + name},
            {"sample-tool -v --name ",
             "alice" + name + "albert" + name + "bob" + name + "_at3_of4" + name},
            // The asynchronous routine knows which shell asks.
            {"sample-tool --remote u", "upstream" + remote + "u_via_fish" + remote},
            // The deprecated form gets every word, the empty current one included.
            {"sample-tool --legacy ", "old" + legacy + "older" + legacy + "old_3" + legacy},
            {"sample-tool f", "fast\nf_mode1\n"},
        });
}

}  // namespace
