#include "cli/completion/bash_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/description.h"
#include "support/builders.h"
#include "support/golden.h"
#include "support/run_program.h"
#include "support/sample_command.h"

namespace {

using cli::ArgumentDescription;
using cli::ArgumentKind;
using cli::CommandDescription;
using cli::CompletionDescription;
using cli::Name;
using cli::ToolDescription;
using testing_support::runProgram;
using testing_support::TemporaryDirectory;
using testing_support::writeFile;
using Kind = cli::CompletionKind::Kind;
using testing_support::described::completion;
using testing_support::described::flag;
using testing_support::described::hidden;
using testing_support::described::option;
using testing_support::described::positional;
using testing_support::described::repeating;
namespace described = testing_support::described;

// ---------------------------------------------------------------------------------------------
// Descriptions

ToolDescription sweepDescription() {
    const cli::CommandDefinition sweep = testing_support::oneFlagCommand();
    return cli::describeTool({&sweep});
}

ToolDescription sampleDescription() {
    const cli::CommandDefinition root = testing_support::sampleCommand();
    return cli::describeTool({&root});
}

// What no real command shows all at once: a top command with nothing to offer of its own,
// quotes in every kind of payload, an option without a completion, hidden options and
// positionals with completions, a positional behind a repeating one, custom completions
// below the top command, and nested displayed and hidden subcommands.
ToolDescription edgeDescription() {
    ToolDescription tool;
    CommandDescription& top = tool.command;
    top.commandName = "edge";
    top.arguments.push_back(hidden(flag({cli::longName("quiet")})));

    CommandDescription deep;
    deep.superCommands = {"edge"};
    deep.commandName = "deep-a";
    deep.arguments.push_back(repeating(flag({cli::shortName('x')})));
    deep.arguments.push_back(
        option({cli::longName("mode"), cli::shortName('m')}, "",
               completion(Kind::List, {"it's", "a b", "$HOME", "{x,y}", "plain"})));
    deep.arguments.push_back(option({cli::longName("plain")}));
    deep.arguments.push_back(
        hidden(option({cli::longName("secret")}, "", completion(Kind::List, {"s"}))));
    deep.arguments.push_back(repeating(
        option({cli::singleDashName("include")}, "", completion(Kind::File, {"h", "it's"}))));

    CommandDescription leaf;
    leaf.superCommands = {"edge", "deep-a"};
    leaf.commandName = "leaf";
    leaf.arguments.push_back(
        option({cli::longName("from")}, "", completion(Kind::ShellCommand, {}, "echo 'one' two")));
    leaf.arguments.push_back(option({cli::longName("ask")}, "", completion(Kind::Custom)));
    leaf.arguments.push_back(positional("", completion(Kind::CustomDeprecated)));
    leaf.arguments.push_back(positional("", completion(Kind::CustomAsync)));
    deep.subcommands.push_back(leaf);

    CommandDescription ghost;
    ghost.superCommands = {"edge", "deep-a"};
    ghost.commandName = "ghost";
    ghost.shouldDisplay = false;
    CommandDescription ghostChild;
    ghostChild.superCommands = {"edge", "deep-a", "ghost"};
    ghostChild.commandName = "ghost-child";
    ghostChild.arguments.push_back(flag({cli::longName("boo")}));
    ghost.subcommands.push_back(ghostChild);
    deep.subcommands.push_back(ghost);

    CommandDescription positions;
    positions.superCommands = {"edge"};
    positions.commandName = "positions";
    positions.arguments.push_back(hidden(positional("", completion(Kind::List, {"first"}))));
    positions.arguments.push_back(positional());
    positions.arguments.push_back(repeating(positional("", completion(Kind::Directory))));
    positions.arguments.push_back(positional("", completion(Kind::List, {"unreachable"})));

    CommandDescription empty;
    empty.superCommands = {"edge"};
    empty.commandName = "empty";

    top.subcommands.push_back(deep);
    top.subcommands.push_back(positions);
    top.subcommands.push_back(empty);
    top.subcommands.push_back(described::helpCommand({"edge"}));
    return tool;
}

// A command whose every run-time kind answers with the lines of `candidates`: the custom kinds
// through a stand-in for the program, the shell command by reading the file itself.
ToolDescription literalDescription(const std::string& candidates) {
    ToolDescription tool;
    CommandDescription& top = tool.command;
    top.commandName = "lit";
    top.arguments.push_back(option({cli::longName("ask")}, "", completion(Kind::Custom)));
    top.arguments.push_back(option({cli::longName("old")}, "", completion(Kind::CustomDeprecated)));
    top.arguments.push_back(option({cli::longName("pick")}, "",
                                   completion(Kind::ShellCommand, {}, "cat '" + candidates + "'")));
    top.arguments.push_back(
        option({cli::longName("none")}, "", completion(Kind::ShellCommand, {}, "true")));
    top.arguments.push_back(positional("", completion(Kind::CustomAsync)));
    return tool;
}

// ---------------------------------------------------------------------------------------------
// Running bash

std::string singleQuoted(const std::string& text) {
    std::string result = "'";
    for (const char c : text) {
        if (c == '\'') {
            result += "'\\''";
        } else {
            result += c;
        }
    }
    return result + "'";
}

// The words of a command line and the cursor, as readline hands them to a completion
// function: words split at blanks that no backslash escapes, kept as typed; with the cursor
// on a blank, the current word is empty while COMP_WORDS names the word after the cursor, or
// gets an empty last word at the end.
struct CompletionLine {
    std::vector<std::string> words;
    std::size_t currentWord = 0;
    std::string current;  // the part of the current word before the cursor
    std::string line;
    std::size_t point = 0;
};

CompletionLine readlineWords(const std::string& line, std::size_t point) {
    struct Token {
        std::size_t start, end;
    };
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') i += line[i] == '\\' ? 2u : 1u;
        i = std::min(i, line.size());
        tokens.push_back({start, i});
    }
    CompletionLine result;
    result.line = line;
    result.point = point;
    for (const auto& token : tokens) {
        result.words.push_back(line.substr(token.start, token.end - token.start));
    }
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (point >= tokens[i].start && point <= tokens[i].end) {
            result.currentWord = i;
            result.current = line.substr(tokens[i].start, point - tokens[i].start);
            return result;
        }
        if (point < tokens[i].start) {
            result.currentWord = i;
            return result;
        }
    }
    result.words.emplace_back();
    result.currentWord = result.words.size() - 1;
    return result;
}

std::map<std::string, std::string> environmentWithPath(const std::string& directory) {
    std::map<std::string, std::string> environment;
    const char* path = std::getenv("PATH");
    environment["PATH"] = directory + ":" + (path != nullptr ? path : "/usr/bin:/bin");
    environment["HOME"] = directory;
    environment["LC_ALL"] = "C";
    return environment;
}

struct Completion {
    std::vector<std::string> replies;
    std::string err;
    int status = -1;
};

// Shell commands run around the completion, as the user's shell runs its own before and after.
struct Surroundings {
    std::string before;  // after the script is sourced
    std::string after;   // after the replies are printed; its output follows them
};

// Sources the script in a clean bash, calls the function that `complete -p` names for the
// command the way bash would on Tab, and collects COMPREPLY, one reply per line.
Completion completeIn(const std::string& script, const std::string& commandName,
                      const std::string& line, std::optional<std::size_t> point = {},
                      const std::string& workingDirectory = {},
                      const std::string& pathDirectory = {},
                      const Surroundings& surroundings = {}) {
    const CompletionLine words = readlineWords(line, point.value_or(line.size()));
    TemporaryDirectory scratch;
    const std::string scriptPath = scratch.path() + "/completion.bash";
    writeFile(scriptPath, script);
    std::string driver = "source " + singleQuoted(scriptPath) + " || exit 90\n";
    driver += "read -r -a registration <<< \"$(complete -p " + singleQuoted(commandName) +
              ")\" || exit 91\n";
    driver +=
        "function=\nfor ((i = 0; i < ${#registration[@]}; i++)); do\n"
        "    [[ ${registration[i]} = -F ]] && function=${registration[i + 1]}\n"
        "done\n"
        "[[ -n ${function} ]] || exit 92\n";
    driver += surroundings.before;
    driver += "COMP_WORDS=(";
    for (const auto& word : words.words) driver += singleQuoted(word) + " ";
    driver += ")\n";
    driver += "COMP_CWORD=" + std::to_string(words.currentWord) + "\n";
    driver += "COMP_LINE=" + singleQuoted(words.line) + "\n";
    driver += "COMP_POINT=" + std::to_string(words.point) + "\n";
    driver += "COMPREPLY=()\n";
    const std::string previous =
        words.currentWord > 0 ? words.words[words.currentWord - 1] : std::string();
    driver += "\"${function}\" " + singleQuoted(words.words.front()) + " " +
              singleQuoted(words.current) + " " + singleQuoted(previous) + "\n";
    driver += "(( ${#COMPREPLY[@]} == 0 )) || printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    driver += surroundings.after;
    const std::string driverPath = scratch.path() + "/driver.bash";
    writeFile(driverPath, driver);

    const std::string pathDir = pathDirectory.empty() ? scratch.path() : pathDirectory;
    const auto result = runProgram({.program = "/usr/bin/env",
                                    .arguments = {"bash", "--norc", "--noprofile", driverPath},
                                    .environment = environmentWithPath(pathDir),
                                    .input = {},
                                    .workingDirectory = workingDirectory,
                                    .argv0 = {}});
    Completion completion;
    completion.err = result.err;
    completion.status = result.status;
    std::size_t start = 0;
    while (start < result.out.size()) {
        const std::size_t end = result.out.find('\n', start);
        completion.replies.push_back(result.out.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return completion;
}

// Bash sorts what it shows, so the order of the replies does not matter.
std::string sortedWords(std::vector<std::string> words) {
    std::sort(words.begin(), words.end());
    std::string text;
    for (const auto& word : words) text += "[" + word + "]";
    return text;
}

struct Case {
    std::string line;
    std::vector<std::string> expected;
    std::optional<std::size_t> point = {};  // nothing: at the end of the line
};

void expectCompletions(const std::string& script, const std::string& commandName,
                       const std::vector<Case>& cases, const std::string& workingDirectory = {},
                       const std::string& pathDirectory = {},
                       const Surroundings& surroundings = {}) {
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.line + "'");
        const Completion completion = completeIn(script, commandName, c.line, c.point,
                                                 workingDirectory, pathDirectory, surroundings);
        EXPECT_EQ(completion.status, 0) << completion.err;
        EXPECT_EQ(completion.err, "");
        EXPECT_EQ(sortedWords(completion.replies), sortedWords(c.expected));
    }
}

void expectValidBash(const std::string& script) {
    TemporaryDirectory scratch;
    const std::string path = scratch.path() + "/completion.bash";
    writeFile(path, script);
    const auto result = runProgram({.program = "/usr/bin/env",
                                    .arguments = {"bash", "--norc", "--noprofile", "-n", path},
                                    .environment = {},
                                    .input = {},
                                    .workingDirectory = {},
                                    .argv0 = {}});
    EXPECT_EQ(result.status, 0) << result.err << "\n" << script;
    EXPECT_EQ(result.err, "");
}

// A working directory whose entries show which of them a file or directory completion takes.
class Files {
public:
    Files() {
        for (const char* file : {"a.txt", "b.md", "c.log", "d.h", "e.c"}) {
            writeFile(directory_.path() + "/" + file, "");
        }
        std::filesystem::create_directory(directory_.path() + "/sub");
    }
    const std::string& path() const { return directory_.path(); }

private:
    TemporaryDirectory directory_;
};

// ---------------------------------------------------------------------------------------------
// The scripts

TEST(BashScript, OneFlagScriptMatchesGolden) {
    testing_support::expectGolden("cli/bash/sweep.bash",
                                  cli::generateBashScript(sweepDescription()));
}

TEST(BashScript, SampleScriptMatchesGolden) {
    testing_support::expectGolden("cli/bash/sample-tool.bash",
                                  cli::generateBashScript(sampleDescription()));
}

// Function names, arms and offers for what the sample does not show.
TEST(BashScript, EdgeScriptMatchesGolden) {
    testing_support::expectGolden("cli/bash/edge.bash", cli::generateBashScript(edgeDescription()));
}

TEST(BashScript, EveryScriptIsValidBash) {
    for (const auto& description : {sweepDescription(), sampleDescription(), edgeDescription(),
                                    literalDescription("/it's/candidates")}) {
        SCOPED_TRACE(description.command.commandName);
        expectValidBash(cli::generateBashScript(description));
    }
}

TEST(BashScript, CommandWithoutArgumentsOrSubcommandsStillRegisters) {
    ToolDescription bare;
    bare.command.commandName = "bare";
    const std::string script = cli::generateBashScript(bare);
    testing_support::expectGolden("cli/bash/bare.bash", script);
    expectValidBash(script);
    expectCompletions(script, "bare", {{"bare ", {}}, {"bare -", {}}});
}

// ---------------------------------------------------------------------------------------------
// What bash offers

TEST(BashCompletion, OneFlagCommand) {
    expectCompletions(cli::generateBashScript(sweepDescription()), "sweep",
                      {
                          {"sweep ", {"--force", "-h", "--help", "help"}},
                          {"sweep -", {"--force", "-h", "--help"}},
                          {"sweep --", {"--force", "--help"}},
                          {"sweep --force -", {"-h", "--help"}},
                          {"sweep --force ", {"-h", "--help", "help"}},
                          // The script cannot know that -h and --help are one flag.
                          {"sweep -h -", {"--force", "--help"}},
                          {"sweep he", {"help"}},
                          {"sweep help ", {}},
                          {"sweep help -", {}},
                          {"sweep -- -", {}},
                      });
}

TEST(BashCompletion, NestedAndHiddenSubcommandsAndPositionals) {
    const Files files;
    const std::vector<std::string> deepOffers = {"-x", "--mode", "-m", "--plain", "-include"};
    std::vector<std::string> deepOffersAndLeaf = deepOffers;
    deepOffersAndLeaf.push_back("leaf");
    expectCompletions(
        cli::generateBashScript(edgeDescription()), "edge",
        {
            {"edge ", {"deep-a", "positions", "empty", "help"}},
            {"edge --quiet ", {"deep-a", "positions", "empty", "help"}},
            {"edge p", {"positions"}},
            {"edge -", {}},
            {"edge deep-a ", deepOffersAndLeaf},
            {"edge deep-a -", deepOffers},
            // An option the script does not offer is still stepped over on the way to a subcommand.
            {"edge --quiet deep-a -", deepOffers},
            // Repeating ones stay on offer; each written name is struck on its own.
            {"edge deep-a -x -m plain -include a.h -", {"-x", "--mode", "--plain", "-include"}},
            {"edge deep-a --mode ", {"it's", "a b", "$HOME", "{x,y}", "plain"}},
            {"edge deep-a --mode a", {"a b"}},
            {"edge deep-a --mode i", {"it's"}},
            // Typed as readline inserts them: quoted, and read back without the quoting.
            {"edge deep-a --mode it\\'", {"it's"}},
            {"edge deep-a --mode a\\ ", {"a b"}},
            {"edge deep-a --mode $", {"$HOME"}},
            {"edge deep-a --mode \\{", {"{x,y}"}},
            {"edge deep-a -m p", {"plain"}},
            {"edge deep-a --plain ", {}},
            {"edge deep-a -include ", {"d.h", "sub"}},
            {"edge deep-a leaf --from ", {"one two"}},
            {"edge deep-a g", {}},
            {"edge positions ", {"first"}},
            {"edge positions f", {"first"}},
            {"edge positions one ", {"sub"}},
            {"edge positions one two three ", {"sub"}},
            {"edge empty ", {}},
            {"edge empty -", {}},
            {"edge help ", {}},
        },
        files.path());
}

// A stand-in for the edge program that answers with what it was given, each behind the last
// word so that bash keeps it as a match for the current word.
void writeEchoingEdge(const std::string& directory) {
    writeFile(
        directory + "/edge",
        "#!/bin/sh\n"
        "for last; do :; done\n"
        "printf '%s\\n' \"${last}shell:${COMPLETION_SHELL}:${COMPLETION_SHELL_VERSION:+set}\"\n"
        "for a; do printf '%s\\n' \"${last}arg:${a}\"; done\n",
        0755);
}

// What the echoing edge program answers.
std::vector<std::string> echoedAnswer(const std::string& last, std::vector<std::string> words) {
    for (auto& word : words) word = last + "arg:" + word;
    words.push_back(last + "shell:bash:set");
    return words;
}

// The custom kinds run the command word.
TEST(BashCompletion, CustomCompletionsPassTheCallbackConvention) {
    const Files files;
    TemporaryDirectory bin;
    writeEchoingEdge(bin.path());
    const auto answer = echoedAnswer;
    expectCompletions(
        cli::generateBashScript(edgeDescription()), "edge",
        {
            {"edge deep-a leaf --ask ",
             answer("", {"---completion", "deep-a", "leaf", "--", "--ask", "4", "0", "edge",
                         "deep-a", "leaf", "--ask", ""})},
            {"edge deep-a leaf --ask x",
             answer("x", {"---completion", "deep-a", "leaf", "--", "--ask", "4", "1", "edge",
                          "deep-a", "leaf", "--ask", "x"})},
            // With the cursor on the blank before "y", an empty word is completed there.
            {"edge deep-a leaf --ask  y",
             answer("y", {"---completion", "deep-a", "leaf", "--", "--ask", "4", "0", "edge",
                          "deep-a", "leaf", "--ask", "", "y"}),
             std::size_t{23}},
            {"edge deep-a leaf ", answer("", {"---completion", "deep-a", "leaf", "--",
                                              "positional@0", "edge", "deep-a", "leaf", ""})},
            {"edge deep-a leaf one ",
             answer("", {"---completion", "deep-a", "leaf", "--", "positional@1", "4", "0", "edge",
                         "deep-a", "leaf", "one", ""})},
        },
        files.path(), bin.path());
}

// Candidates that a program prints at completion time may be file or branch names from
// anywhere: they are offered exactly as printed, and nothing in them runs or expands.
TEST(BashCompletion, RunTimeCandidatesAreTakenLiterally) {
    TemporaryDirectory scratch;
    const std::string marker = scratch.path() + "/touched";
    const std::string candidates = scratch.path() + "/candidates";
    const std::string command = "a$(touch " + marker + ")b";
    const std::string backquoted = "a`touch " + marker + "`b";
    const std::vector<std::string> all = {command,  backquoted, "a$HOME", "a'b\"c",
                                          "a{x,y}", "a b",      "a*",     "zeta"};
    std::string lines;
    for (const auto& candidate : all) lines += candidate + "\n";
    writeFile(candidates, lines);
    TemporaryDirectory bin;
    writeFile(bin.path() + "/lit", "#!/bin/sh\nexec cat " + singleQuoted(candidates) + "\n", 0755);

    // The current words as readline leaves them after inserting part of a candidate.
    const std::vector<std::pair<std::string, std::vector<std::string>>> prefixes = {
        {"", all},
        {"a$", {command, "a$HOME"}},
        {"a\\$H", {"a$HOME"}},
        {"a\\`", {backquoted}},
        {"a\\ ", {"a b"}},
        {"a\\'b\\\"", {"a'b\"c"}},
        {"a\\{", {"a{x,y}"}},
        {"a*", {"a*"}},
        {"z", {"zeta"}},
        {"q", {}},
    };
    std::vector<Case> cases;
    for (const std::string start : {"lit --ask ", "lit --old ", "lit --pick ", "lit "}) {
        for (const auto& [prefix, expected] : prefixes) cases.push_back({start + prefix, expected});
    }
    cases.push_back({"lit --none ", {}});
    const std::string script = cli::generateBashScript(literalDescription(candidates));
    expectCompletions(script, "lit", cases, scratch.path(), bin.path());
    EXPECT_FALSE(std::filesystem::exists(marker)) << "a candidate ran a command";
}

// The completion function changes shell options for itself alone: afterwards the user's shell
// has its own options and RETURN trap back, and a later `source` leaves its options alone.
TEST(BashCompletion, UsersShellOptionsAndReturnTrapOutlastACompletion) {
    const Files files;
    TemporaryDirectory bin;
    writeEchoingEdge(bin.path());
    const std::string options =
        "shopt -u extglob; shopt -s nullglob; set -o noclobber\n"
        "options=\"$(shopt -p; shopt -po)\"\n";
    const std::string after =
        "printf 'trap:%s\\n' \"$(trap -p RETURN)\"\n"
        "[[ $(shopt -p; shopt -po) = \"${options}\" ]] && echo options:kept\n"
        "shopt -s globstar; . /dev/null; shopt -q globstar && echo globstar:kept\n";
    struct Variant {
        std::string name;
        std::string before;
        std::string trap;
    };
    const std::vector<Variant> variants = {
        {"plain", "", ""},
        // Functions would inherit a RETURN trap and set it off on their own return.
        {"functrace", "set -o functrace\n", ""},
        {"a trap of the user's", "trap : RETURN\n", "trap -- ':' RETURN"},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        // The cursor offset of 1 needs extglob on for the whole completion.
        std::vector<std::string> expected =
            echoedAnswer("x", {"---completion", "deep-a", "leaf", "--", "--ask", "4", "1", "edge",
                               "deep-a", "leaf", "--ask", "x"});
        for (const char* line : {"options:kept", "globstar:kept"}) expected.emplace_back(line);
        expected.push_back("trap:" + v.trap);
        const Completion completion = completeIn(
            cli::generateBashScript(edgeDescription()), "edge", "edge deep-a leaf --ask x", {},
            files.path(), bin.path(), {.before = v.before + options, .after = after});
        EXPECT_EQ(completion.status, 0) << completion.err;
        EXPECT_EQ(completion.err, "");
        EXPECT_EQ(sortedWords(completion.replies), sortedWords(expected));
    }
}

// A user's shell may run with nounset (set -u), errexit (set -e) or both and pipefail: the script
// reads no unset variable and no missing array element, and no command of it fails, with an empty
// line of words, once every word is used, when nothing matches, and in every kind of command
// function. A failure under errexit would close the user's interactive shell.
TEST(BashCompletion, WorksInAShellWithNounsetOrErrexit) {
    const Files files;
    TemporaryDirectory bin;
    writeEchoingEdge(bin.path());
    for (const char* settings : {"set -u\n", "set -e\n", "set -euo pipefail\n"}) {
        SCOPED_TRACE(settings);
        const Surroundings surroundings{.before = settings, .after = ""};
        expectCompletions(cli::generateBashScript(sweepDescription()), "sweep",
                          {
                              {"sweep ", {"--force", "-h", "--help", "help"}},
                              {"sweep --f", {"--force"}},
                              {"sweep -", {"--force", "-h", "--help"}},
                              {"sweep --x", {}},
                              {"sweep x", {}},
                              {"sweep --force -", {"-h", "--help"}},
                              {"sweep help ", {}},
                              {"sweep -- -", {}},
                          },
                          {}, {}, surroundings);
        expectCompletions(
            cli::generateBashScript(edgeDescription()), "edge",
            {
                {"edge ", {"deep-a", "positions", "empty", "help"}},
                {"edge -", {}},
                {"edge z", {}},
                {"edge deep-a -", {"-x", "--mode", "-m", "--plain", "-include"}},
                {"edge deep-a -x -m plain -include a.h -", {"-x", "--mode", "--plain", "-include"}},
                {"edge deep-a --mode a", {"a b"}},
                {"edge deep-a --mode z", {}},
                {"edge deep-a leaf --from ", {"one two"}},
                {"edge deep-a leaf one ",
                 echoedAnswer("", {"---completion", "deep-a", "leaf", "--", "positional@1", "4",
                                   "0", "edge", "deep-a", "leaf", "one", ""})},
                {"edge positions ", {"first"}},
                {"edge positions one two three ", {"sub"}},
                {"edge empty ", {}},
            },
            files.path(), bin.path(), surroundings);
    }
}

// The sample program is on the search path under its command name, as an installed tool would
// be, so its completion routines answer through the real callback.
TEST(BashCompletion, SampleToolKindsAndCallbackRoundTrip) {
    const Files files;
    const std::string bin = std::filesystem::path(SAMPLE_TOOL_BINARY).parent_path().string();
    expectCompletions(
        cli::generateBashScript(sampleDescription()), "sample-tool",
        {
            {"sample-tool --color ", {"red", "green", "blue"}},
            {"sample-tool -c g", {"green"}},
            {"sample-tool -level ", {"1", "2", "3"}},
            {"sample-tool --input ", {"a.txt", "b.md", "sub"}},
            {"sample-tool -i b", {"b.md"}},
            {"sample-tool --output ", {"a.txt", "b.md", "c.log", "d.h", "e.c", "sub"}},
            {"sample-tool --dir ", {"sub"}},
            {"sample-tool --branch ", {"main", "develop"}},
            {"sample-tool --branch d", {"develop"}},
            {"sample-tool --jobs ", {}},
            {"sample-tool --dry-run --d", {"--dir"}},
            // The value of --color is no positional argument; mode is still the first one.
            {"sample-tool -v --color red ", {"fast", "slow", "_mode4"}},
            {"sample-tool --name ", {"alice", "albert", "bob", "_at2_of3"}},
            {"sample-tool --name al", {"alice", "albert", "al_at2_of3"}},
            {"sample-tool --remote ", {"origin", "upstream", "_via_bash"}},
            {"sample-tool --legacy ", {"old", "older", "old_3"}},
            {"sample-tool ", {"fast", "slow", "_mode1"}},
            {"sample-tool f", {"fast", "f_mode1"}},
            {"sample-tool fast ", {"c.log", "sub"}},
            {"sample-tool fast x.log ", {"c.log", "sub"}},
        },
        files.path(), bin);
}

}  // namespace
