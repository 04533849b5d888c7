#include "cli/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_name.h"
#include "cli/declaration.h"
#include "cli/model_queries.h"
#include "support/builders.h"
#include "support/declaration_invariants.h"

namespace {

using cli::ArgumentDefinition;
using cli::ArgumentKind;
using cli::CommandDefinition;
using cli::Name;

using cli::command;
using cli::flag;
using cli::option;
using cli::positional;

// The first number is the argument's index, counted from 0. The second, when present, is a
// letter's offset within a single-dash group: the "o" of "-vo" as argument 1 gives "@1.1".
std::string where(const cli::Position& position) {
    std::string text = "@" + std::to_string(position.index);
    if (position.offset) text += "." + std::to_string(*position.offset);
    return text;
}

// The result in a compact form, so that a table can show what every line comes to:
// "set force force" (keys in command-line order, with "=value" for values), "help",
// "hidden help", "dump", or the error's kind and data.
struct Describe {
    std::string operator()(const cli::UnknownOption& e) const {
        return "unknown " + e.name.written() + where(e.where);
    }
    std::string operator()(const cli::UnexpectedValueForOption& e) const {
        return "unexpected value " + e.name.written() + "='" + e.value + "'" + where(e.where);
    }
    std::string operator()(const cli::UnexpectedExtraValues& e) const {
        std::string text = "extra";
        for (const auto& v : e.values) text += " '" + v.text + "'" + where(v.where);
        return text;
    }
    std::string operator()(const cli::MissingValueForOption& e) const {
        return "missing value " + e.name.written() + where(e.where);
    }
    std::string operator()(const cli::MissingValueOrUnknownCompositeOption& e) const {
        return "missing value or unknown " + e.letter.written() + " in " + e.group.written() +
               where(e.where);
    }
    std::string operator()(const cli::UnableToParseValue& e) const {
        return "unable to parse '" + e.value + "' for " + e.key +
               (e.name ? " as " + e.name->written() : std::string()) +
               (e.where ? where(*e.where) : std::string());
    }
    std::string operator()(const cli::NoValue& e) const { return "no value " + e.key; }
    std::string operator()(const cli::DuplicateExclusiveValues& e) const {
        return "exclusive " + e.later.typed + where(e.later.where) + " after " + e.earlier.typed +
               where(e.earlier.where);
    }
    std::string operator()(const cli::NotParentCommand& e) const { return "not parent " + e.name; }
    std::string operator()(const cli::MissingRequiredSubcommand&) const {
        return "missing subcommand";
    }
    std::string operator()(const auto&) const { return "other error"; }
};

std::string describe(const cli::ParseError& error) { return std::visit(Describe{}, error); }

// The names of the subcommands of a path below its root, as " in remote add".
std::string below(const cli::CommandPath& path) {
    std::string text;
    for (std::size_t i = 1; i < path.size(); ++i) {
        text += (i == 1 ? " in " : " ") + cli::commandName(*path[i]);
    }
    return text;
}

// The line's result in a compact form: "set force force" (the keys of the uses in command-line
// order, with "=value" for values, and "remote add:" in front for subcommands), "help",
// "version", or the error's kind and data; " in remote add" for a request or an error that
// concerns a subcommand.
std::string describe(const cli::Result<cli::ParsedLine, cli::ParseFailure>& result) {
    if (!result) return describe(result.error().error) + below(result.error().path);
    if (result->request) {
        std::string text;
        switch (*result->request) {
            case cli::BuiltinRequest::Help:
                text = "help";
                break;
            case cli::BuiltinRequest::HiddenHelp:
                text = "hidden help";
                break;
            case cli::BuiltinRequest::Dump:
                text = "dump";
                break;
            case cli::BuiltinRequest::Version:
                text = "version";
                break;
            default:
                text = "a request looked for elsewhere";
        }
        return text + below(result->path);
    }
    std::string text;
    for (const std::string& subcommand : result->values.subcommands) text += subcommand + " ";
    if (!text.empty()) text.back() = ':';
    text += text.empty() ? "set" : " set";
    for (const auto& use : result->values.uses) {
        text += " " + result->path.at(use.command)->arguments.at(use.argument).key;
        if (use.value) text += "=" + *use.value;
    }
    return text;
}

std::string parse(const CommandDefinition& command, const std::vector<std::string>& arguments) {
    auto split = cli::splitArguments(arguments);
    if (!split) return "invalid " + std::get<cli::InvalidOption>(split.error()).text;
    return describe(cli::parseCommandLine(command, std::move(*split)));
}

struct Case {
    std::vector<std::string> arguments;
    std::string result;
};

// EXPECT_EQ does not stop the test, so one run reports every failing row, and the trace names the
// arguments of each.
void expectAll(const CommandDefinition& command, const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE("arguments: " + testing::PrintToString(c.arguments));
        EXPECT_EQ(parse(command, c.arguments), c.result);
    }
}

CommandDefinition oneFlag() {
    return testing_support::wellFormed(testing_support::oneFlagCommand());
}

// A repeated flag is kept as two uses instead of being merged. An unknown option is reported by
// its name without the attached value, so "--bogus=1" gives "--bogus". With a value attached,
// "-help=x" is not split into letters, so its "h" does not ask for help.
TEST(Parser, SetsTheFlagAndLeavesTheRestForTheLaterSteps) {
    expectAll(
        oneFlag(),
        {
            {{}, "set"},
            {{"--force"}, "set force"},
            {{"--force", "--force"}, "set force force"},
            {{"--force", "--"}, "set force"},
            {{"--"}, "set"},
            // Names are exact: never abbreviated, never case-folded, never reached through letters.
            {{"--forc"}, "unknown --forc@0"},
            {{"--Force"}, "unknown --Force@0"},
            {{"-force"}, "unknown -force@0"},
            {{"-f"}, "unknown -f@0"},
            {{"-1"}, "unknown -1@0"},
            {{"--version"}, "unknown --version@0"},
            {{"--h"}, "unknown --h@0"},
            {{"--HELP"}, "unknown --HELP@0"},
            {{"--bogus=1"}, "unknown --bogus@0"},
            {{"-help=x"}, "unknown -help@0"},
        });
}

// The whole line is searched for this error first: in the third row the value at argument 1 beats
// the help request at argument 0. An empty value counts as given, and of several such errors the
// leftmost is reported.
TEST(Parser, ReportsAValueGivenToAFlagBeforeAnythingElse) {
    expectAll(oneFlag(),
              {
                  {{"--force=yes"}, "unexpected value --force='yes'@0"},
                  {{"--force="}, "unexpected value --force=''@0"},
                  {{"--help", "--force="}, "unexpected value --force=''@1"},
                  {{"--bogus", "extra", "--force=x"}, "unexpected value --force='x'@2"},
                  {{"--force", "--force=1", "--force=2"}, "unexpected value --force='1'@1"},
              });
}

// Help beats hidden help, which beats the dump, whatever their order on the line. All three beat
// unknown options and extra values, and a value attached to a request is ignored. "-h-hidden" is a
// single-dash group that contains "h", hence plain help.
TEST(Parser, AnswersTheBuiltInRequestsInTheirPrecedence) {
    expectAll(oneFlag(), {
                             {{"--help"}, "help"},
                             {{"-h"}, "help"},
                             {{"--help=x"}, "help"},
                             {{"-h=x"}, "help"},
                             // A letter of a single-dash group counts.
                             {{"-help"}, "help"},
                             {{"-xh"}, "help"},
                             {{"--bogus", "--help"}, "help"},
                             {{"--help", "--bogus", "extra"}, "help"},
                             {{"--force", "--help"}, "help"},
                             {{"--help-hidden"}, "hidden help"},
                             {{"--help-hidden=1"}, "hidden help"},
                             {{"--experimental-dump-help"}, "dump"},
                             {{"--experimental-dump-help=1", "--bogus"}, "dump"},
                             {{"--experimental-dump-help", "--help"}, "help"},
                             {{"--experimental-dump-help", "--help-hidden"}, "hidden help"},
                             {{"--help-hidden", "-h"}, "help"},
                             // The short help name has no hidden form.
                             {{"-h-hidden"}, "help"},
                             {{"--h-hidden"}, "unknown --h-hidden@0"},
                             // Nothing after the terminator is a request.
                             {{"--", "-h"}, "extra '-h'@1"},
                             {{"--", "--help", "--experimental-dump-help"},
                              "extra '--help'@1 '--experimental-dump-help'@2"},
                             {{"--", "--force"}, "extra '--force'@1"},
                         });
}

// An unknown option wins even when an extra value stands before it, and just the first one is
// named, while extra values are listed together. A lone "-" is a value. The first "--" is dropped
// but still counts as an argument, so in the last row the values after it are at 2 and 3.
TEST(Parser, ReportsLeftoverOptionsBeforeValues) {
    expectAll(oneFlag(), {
                             {{"extra", "--bogus"}, "unknown --bogus@1"},
                             {{"--bogus", "extra"}, "unknown --bogus@0"},
                             {{"a", "-f", "--bogus"}, "unknown -f@1"},
                             {{"help"}, "extra 'help'@0"},
                             {{""}, "extra ''@0"},
                             {{"-"}, "extra '-'@0"},
                             {{"a", "b", "c"}, "extra 'a'@0 'b'@1 'c'@2"},
                             {{"--force", "--", "extra"}, "extra 'extra'@2"},
                             {{"-", "--", "-", "--"}, "extra '-'@0 '-'@2 '--'@3"},
                         });
}

TEST(Parser, AnswersTheVersionWhereACommandOfThePathHasOne) {
    CommandDefinition versioned = oneFlag();
    versioned.version = "3.0";
    versioned.subcommands.push_back(command("Sync", {flag("all", {cli::longName("all")})}));
    versioned.defaultSubcommand = "sync";
    expectAll(testing_support::wellFormed(versioned),
              {
                  {{"--version"}, "version"},
                  {{"--version=1", "--bogus"}, "version"},
                  {{"-version"}, "unknown -version@0"},
                  {{"sync", "--version"}, "version in sync"},
                  // Listed first, and so looked for first.
                  {{"--help", "--version"}, "version"},
                  {{"--", "--version"}, "extra '--version'@1"},
                  {{"--all"}, "sync: set all"},
              });
    // Without a version text the name is free.
    expectAll(oneFlag(), {{{"--version"}, "unknown --version@0"}});
}

// A command with short flags, options that take values, an allowed-values list and positional
// arguments.
CommandDefinition richCommand() {
    ArgumentDefinition color = option("color", {cli::longName("color")}, "color");
    color.allowedValues = {"red", "green"};
    ArgumentDefinition quiet = flag("quiet", {cli::shortName('q')});
    // Private visibility does not keep the parser from accepting the flag, as the "-vq" row shows.
    quiet.visibility = cli::Visibility::Private;
    // Being repeating, this argument takes all the values left over, so it has to follow "input",
    // which gets the first one. Being optional, it lets a line with a single value pass.
    ArgumentDefinition rest = positional("rest", "rest");
    rest.optional = true;
    rest.repeating = true;
    return testing_support::wellFormed(command(
        "Rich", {
                    flag("verbose", {cli::shortName('v'), cli::longName("verbose")}),
                    quiet,
                    flag("all", {cli::singleDashName("all")}),
                    option("output", {cli::shortName('o'), cli::longName("output")}, "file"),
                    color,
                    positional("input", "input"),
                    rest,
                }));
}

// The letters of a group become uses in the order typed. One unknown letter spoils the group:
// "-vx" sets nothing, not even "verbose". A help letter is the exception, so "-vh" gives help.
TEST(Parser, ParsesGroupsOfShortFlagsAndWholeSingleDashNames) {
    expectAll(richCommand(),
              {
                  {{"-vq", "in"}, "set verbose quiet input=in"},
                  {{"-qv", "in", "-v"}, "set quiet verbose input=in verbose"},
                  // A group that a definition names as a whole is not taken letter by letter.
                  {{"-all", "in"}, "set all input=in"},
                  // A group with a letter that nothing takes is reported by its whole name.
                  {{"-vx", "in"}, "unknown -vx@0"},
                  {{"-vh", "in"}, "help"},
                  {{"-al", "in"}, "unknown -al@0"},
              });
}

// A value is attached with "=" or is the next argument, provided that one is a plain value; an
// option or the terminator there leaves the value missing. In "-ov" the "o" is letter 0 and not
// the last, so "out" is not taken for it. In "-vo" it is the last, at offset 1, but nothing
// follows.
TEST(Parser, TakesTheValuesOfOptions) {
    expectAll(richCommand(),
              {
                  {{"--output", "out", "in"}, "set output=out input=in"},
                  {{"--output=out", "in"}, "set output=out input=in"},
                  {{"--output=", "in"}, "set output= input=in"},
                  {{"-o", "out", "in"}, "set output=out input=in"},
                  {{"-o=out", "in"}, "set output=out input=in"},
                  {{"-vo", "out", "in"}, "set verbose output=out input=in"},
                  {{"in", "--output", "a", "--output", "b"}, "set input=in output=a output=b"},
                  {{"in", "--output"}, "missing value --output@1"},
                  {{"--output", "--verbose", "in"}, "missing value --output@0"},
                  {{"--output", "--", "in"}, "missing value --output@0"},
                  // Only the last letter of a group can take the next argument as its value.
                  {{"-ov", "out", "in"}, "missing value or unknown -o in -ov@0.0"},
                  {{"in", "-vo"}, "missing value or unknown -o in -vo@1.1"},
                  {{"--color", "red", "in"}, "set color=red input=in"},
                  {{"--color=pink", "in"}, "unable to parse 'pink' for color as --color@0"},
                  // A missing value is found at once, so it wins over a help request further on.
                  {{"--output", "--help"}, "missing value --output@0"},
              });
}

TEST(Parser, HandsPlainValuesToThePositionalArguments) {
    expectAll(
        richCommand(),
        {
            {{"in"}, "set input=in"},
            {{"in", "a", "b"}, "set input=in rest=a rest=b"},
            {{"--", "-v", "--x"}, "set input=-v rest=--x"},
            {{"a", "--verbose", "b"}, "set input=a verbose rest=b"},
            // A required value that is missing comes last, so help and unknown options go first.
            {{"--verbose"}, "no value input"},
            {{"--help"}, "help"},
            {{"--bogus"}, "unknown --bogus@0"},
            // An empty line has the same error; the entry reports it with the help screen.
            {{}, "no value input"},
        });
}

TEST(Parser, ExtraValuesAreThoseNoPositionalArgumentTakes) {
    ArgumentDefinition first = positional("first", "first");
    first.optional = true;
    ArgumentDefinition afterTerminator = positional("passed", "passed");
    afterTerminator.optional = true;
    afterTerminator.parsingStrategy = cli::ParsingStrategy::PostTerminator;
    afterTerminator.repeating = true;
    expectAll(command("Two", {first, afterTerminator}),
              {
                  {{"a"}, "set first=a"},
                  {{"a", "b"}, "extra 'b'@1"},
                  // Values after the terminator belong to the argument that takes them.
                  {{"a", "--", "b", "-c"}, "set first=a passed=b passed=-c"},
                  {{"--", "b"}, "set passed=b"},
              });
}

// Two required options of one field: either gives it its value.
TEST(Parser, RequiredDefinitionsOfOneKeyAreOneField) {
    ArgumentDefinition url = option("source", {cli::longName("url")}, "url");
    url.optional = false;
    ArgumentDefinition path = option("source", {cli::longName("path")}, "path");
    path.optional = false;
    expectAll(testing_support::wellFormed(command("Fetch", {url, path})),
              {
                  {{"--url", "u"}, "set source=u"},
                  {{"--path", "p"}, "set source=p"},
                  {{}, "no value source"},
              });
}

// The definitions of an exclusive field are alternatives: one of them, as often as a line likes,
// but not two.
TEST(Parser, AnExclusiveFieldTakesOneOfItsDefinitions) {
    ArgumentDefinition fast = flag("speed", {cli::shortName('f'), cli::longName("fast")});
    ArgumentDefinition slow = flag("speed", {cli::shortName('s'), cli::longName("slow")});
    fast.exclusive = slow.exclusive = true;
    ArgumentDefinition level = option("level", {cli::longName("low")}, "n");
    ArgumentDefinition high = option("level", {cli::longName("high")}, "n");
    expectAll(testing_support::wellFormed(command("Go", {fast, slow, level, high})),
              {
                  {{"--fast"}, "set speed"},
                  {{"--fast", "-f", "--fast"}, "set speed speed speed"},
                  {{"--fast", "--slow"}, "exclusive --slow@1 after --fast@0"},
                  {{"-fs"}, "exclusive -fs@0.1 after -fs@0.0"},
                  {{"--slow", "--help", "-f"}, "exclusive -f@2 after --slow@0"},
                  // A field that is not exclusive takes every definition.
                  {{"--low", "1", "--high", "2"}, "set level=1 level=2"},
              });
}

// Where each parsing strategy takes its values from, for an option and for a positional argument.
TEST(Parser, EveryParsingStrategyTakesItsValuesWhereItsNameSays) {
    using cli::ParsingStrategy;
    const auto named = [](ParsingStrategy strategy) {
        ArgumentDefinition items = option("items", {cli::longName("items")}, "item");
        items.repeating = true;
        items.parsingStrategy = strategy;
        ArgumentDefinition rest = positional("rest", "rest");
        rest.optional = true;
        rest.repeating = true;
        return testing_support::wellFormed(
            command("Tool", {items, flag("force", {cli::longName("force")}), rest}));
    };
    const std::vector<std::vector<std::string>> namedLines = {
        {"--items", "a", "b"}, {"--items", "--force", "a"}, {"--items", "a", "--force", "b"},
        {"--items=x", "a"},    {"--items", "--", "a"},      {"a", "--items", "--bogus", "b"},
    };
    struct Strategy {
        ParsingStrategy strategy;
        std::vector<std::string> results;  // one per line
    };
    const std::vector<Strategy> namedCases = {
        {ParsingStrategy::Default,
         {"set items=a rest=b", "missing value --items@0", "set items=a force rest=b",
          "set items=x rest=a", "missing value --items@0", "missing value --items@1"}},
        {ParsingStrategy::ScanningForValue,
         {"set items=a rest=b", "set items=a force", "set items=a force rest=b",
          "set items=x rest=a", "missing value --items@0", "unknown --bogus@2"}},
        {ParsingStrategy::Unconditional,
         {"set items=a rest=b", "set items=--force rest=a", "set items=a force rest=b",
          "set items=x rest=a", "set items=-- rest=a", "set rest=a items=--bogus rest=b"}},
        {ParsingStrategy::UpToNextOption,
         {"set items=a items=b", "missing value --items@0", "set items=a force rest=b",
          "set items=x items=a", "missing value --items@0", "missing value --items@1"}},
        {ParsingStrategy::AllRemainingInput,
         {"set items=a items=b", "set items=--force items=a", "set items=a items=--force items=b",
          "set items=x items=a", "set items=-- items=a", "set rest=a items=--bogus items=b"}},
        {ParsingStrategy::PostTerminator,
         {"missing value --items@0", "missing value --items@0", "missing value --items@0",
          "set items=x rest=a", "set items=a", "missing value --items@1"}},
        {ParsingStrategy::AllUnrecognized,
         {"set items rest=a rest=b", "set items force rest=a", "set items rest=a force rest=b",
          "set items=x rest=a", "set items rest=a", "set rest=a items items=--bogus rest=b"}},
    };
    for (const Strategy& c : namedCases) {
        SCOPED_TRACE("option, " + std::string(cli::parsingStrategyWord(c.strategy)));
        const CommandDefinition tool = named(c.strategy);
        for (std::size_t i = 0; i < namedLines.size(); ++i) {
            SCOPED_TRACE(testing::PrintToString(namedLines[i]));
            EXPECT_EQ(parse(tool, namedLines[i]), c.results[i]);
        }
    }

    const auto unnamed = [](ParsingStrategy strategy) {
        ArgumentDefinition items = positional("items", "item");
        items.optional = true;
        items.repeating = true;
        items.parsingStrategy = strategy;
        return testing_support::wellFormed(
            command("Tool", {flag("force", {cli::longName("force")}),
                             option("name", {cli::longName("name")}, "name"), items}));
    };
    const std::vector<std::vector<std::string>> positionalLines = {
        {"a", "b"},       {"a", "--force", "b"},     {"--bogus", "a"},
        {"a", "--", "b"}, {"a", "--name", "n", "b"}, {"-xy"},
    };
    const std::vector<Strategy> positionalCases = {
        {ParsingStrategy::Default,
         {"set items=a items=b", "set items=a force items=b", "unknown --bogus@0",
          "set items=a items=b", "set items=a name=n items=b", "unknown -xy@0"}},
        {ParsingStrategy::ScanningForValue,
         {"set items=a items=b", "set items=a force items=b", "unknown --bogus@0", "extra 'b'@2",
          "set items=a name=n items=b", "unknown -xy@0"}},
        {ParsingStrategy::Unconditional,
         {"set items=a items=b", "set items=a force items=b", "set items=--bogus items=a",
          "set items=a items=b", "set items=a name=n items=b", "set items=-xy"}},
        {ParsingStrategy::UpToNextOption,
         {"set items=a items=b", "extra 'b'@2", "unknown --bogus@0", "extra 'b'@2", "extra 'b'@3",
          "unknown -xy@0"}},
        {ParsingStrategy::AllRemainingInput,
         {"set items=a items=b", "set items=a items=--force items=b", "unknown --bogus@0",
          "set items=a items=-- items=b", "set items=a items=--name items=n items=b",
          "unknown -xy@0"}},
        {ParsingStrategy::PostTerminator,
         {"extra 'a'@0 'b'@1", "extra 'a'@0 'b'@2", "unknown --bogus@0", "extra 'a'@0",
          "extra 'a'@0 'b'@3", "unknown -xy@0"}},
        {ParsingStrategy::AllUnrecognized,
         {"set items=a items=b", "set items=a force items=b", "set items=--bogus items=a",
          "set items=a items=b", "set items=a name=n items=b", "set items=-xy"}},
    };
    for (const Strategy& c : positionalCases) {
        SCOPED_TRACE("positional, " + std::string(cli::parsingStrategyWord(c.strategy)));
        const CommandDefinition tool = unnamed(c.strategy);
        for (std::size_t i = 0; i < positionalLines.size(); ++i) {
            SCOPED_TRACE(testing::PrintToString(positionalLines[i]));
            EXPECT_EQ(parse(tool, positionalLines[i]), c.results[i]);
        }
    }
    // What collects the unrecognized still leaves the built-in requests to the library.
    EXPECT_EQ(parse(unnamed(ParsingStrategy::AllUnrecognized), {"a", "--help"}), "help");
}

// tool [--verbose] <subcommand>: sync (aliases s and up), remote (add by default, remove) and,
// in a group, prune.
CommandDefinition treeCommand() {
    CommandDefinition sync = command("Sync", {flag("dryRun", {cli::longName("dry-run")})});
    ArgumentDefinition paths = positional("paths", "path");
    paths.optional = true;
    paths.repeating = true;
    sync.arguments.push_back(paths);
    sync.aliases = {"s", "up"};
    CommandDefinition remote = command("Remote");
    remote.subcommands.push_back(
        command("Add", {flag("mirror", {cli::longName("mirror")}), positional("name", "name")}));
    remote.subcommands.push_back(command("Remove", {flag("force", {cli::shortName('f')})}));
    remote.defaultSubcommand = "add";
    CommandDefinition tool = command("Tool", {flag("verbose", {cli::longName("verbose")})});
    tool.subcommands = {sync, remote};
    tool.groups.push_back({"Maintenance", {command("Prune")}});
    return testing_support::wellFormed(std::move(tool));
}

TEST(Parser, DescendsIntoTheSubcommandThatTheLineNames) {
    expectAll(treeCommand(),
              {
                  {{"sync"}, "sync: set"},
                  {{"s", "--dry-run", "a"}, "sync: set dryRun paths=a"},
                  {{"up", "a", "b"}, "sync: set paths=a paths=b"},
                  {{"--verbose", "sync"}, "sync: set verbose"},
                  {{"prune"}, "prune: set"},
                  {{"remote", "add", "origin"}, "remote add: set name=origin"},
                  {{"remote", "remove", "-f"}, "remote remove: set force"},
                  // The default subcommand takes what its parent leaves.
                  {{"remote", "origin"}, "remote add: set name=origin"},
                  {{"remote", "--mirror", "x"}, "remote add: set mirror name=x"},
                  {{"remote"}, "no value name in remote add"},
                  // Each command's part of the line is its own.
                  {{"sync", "--verbose"}, "unknown --verbose@1 in sync"},
                  {{"--dry-run", "sync"}, "unknown --dry-run@0"},
                  {{"bogus"}, "extra 'bogus'@0"},
                  {{"sync", "remote"}, "sync: set paths=remote"},
                  {{"--", "sync"}, "extra 'sync'@1"},
                  {{}, "missing subcommand"},
                  {{"--verbose"}, "missing subcommand"},
                  {{"remote", "add", "x", "--bogus"}, "unknown --bogus@3 in remote add"},
                  // A request is answered for the command in whose part it stands.
                  {{"--help"}, "help"},
                  {{"--help", "sync"}, "help"},
                  {{"sync", "--help"}, "help in sync"},
                  {{"remote", "--help"}, "help in remote"},
                  {{"remote", "add", "-h"}, "help in remote add"},
                  {{"remote", "--experimental-dump-help"}, "dump in remote"},
                  // The help command names the subcommands to help with.
                  {{"help"}, "help"},
                  {{"help", "remote", "add"}, "help in remote add"},
                  {{"help", "up"}, "help in sync"},
                  {{"help", "sync", "x"}, "not parent x in help"},
                  {{"help", "bogus"}, "not parent bogus in help"},
                  {{"help", "--bogus"}, "unknown --bogus@1 in help"},
              });
}

// A word names a subcommand once the command's positional arguments are full; a repeating one
// never is, as the completion scripts count them too.
TEST(Parser, ASubcommandComesAfterThePositionalArguments) {
    CommandDefinition run = command("Run", {positional("target", "target")});
    run.subcommands.push_back(command("Now"));
    expectAll(testing_support::wellFormed(run), {
                                                    {{"x", "now"}, "now: set target=x"},
                                                    {{"now"}, "missing subcommand"},
                                                    {{"x", "y"}, "extra 'y'@1"},
                                                });
    CommandDefinition many = command("Many");
    ArgumentDefinition files = positional("files", "file");
    files.optional = true;
    files.repeating = true;
    many.arguments.push_back(files);
    many.subcommands.push_back(command("Now"));
    expectAll(testing_support::wellFormed(many), {{{"a", "now"}, "missing subcommand"}});
    // Without subcommands of its own a command has no help command either.
    expectAll(oneFlag(), {{{"help"}, "extra 'help'@0"}});
}

// The handles that a declaration gives read the line's values, parsed against any copy of the
// definition.
TEST(Parser, ValuesAreReadThroughTheHandlesOfTheDeclaration) {
    cli::CommandDeclaration remote("Remote");
    const cli::FlagHandle mirror = remote.flag("mirror", {cli::longName("mirror")});
    const cli::ValueHandle name = remote.positional("name", "name");
    cli::CommandDeclaration tool("Tool");
    const cli::FlagHandle verbose = tool.flag("verbose", {cli::shortName('v')});
    const cli::ValueHandle include = tool.option("include", {cli::longName("include")}, "dir");
    tool[include].repeating = true;
    const cli::SubcommandHandle remoteCommand = tool.subcommand(std::move(remote).definition());
    const cli::SubcommandHandle other = tool.subcommand(command("Other"), "More");
    const CommandDefinition declared = testing_support::wellFormed(std::move(tool).definition());
    const CommandDefinition copy = declared;

    const std::vector<std::string> arguments = {"-vv",    "--include", "a",     "--include=b",
                                                "remote", "--mirror",  "origin"};
    auto parsed = cli::parseCommandLine(copy, std::move(*cli::splitArguments(arguments)));
    ASSERT_TRUE(parsed) << describe(parsed);
    const cli::ParsedValues& values = parsed->values;
    EXPECT_TRUE(values.flag(verbose));
    EXPECT_EQ(values.count(verbose), 2u);
    EXPECT_EQ(values.value(include), "b");
    EXPECT_EQ(values.values(include), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(values.subcommand(other));
    const std::optional<cli::CommandValues> chosen = values.subcommand(remoteCommand);
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->flag(mirror));
    EXPECT_EQ(chosen->value(name), "origin");
    EXPECT_EQ(chosen->values(name), std::vector<std::string>{"origin"});
    EXPECT_EQ(declared.groups.at(0).title, "More");
}

TEST(Parser, UsesTheHelpNamesInForceForThePath) {
    CommandDefinition command = oneFlag();
    // The list replaces the default names instead of adding to them, so "--help" becomes unknown.
    // The hidden form follows the long name, and the dump request does not depend on the list.
    command.helpNames = std::vector<Name>{cli::shortName('?'), cli::longName("info")};
    expectAll(command, {
                           {{"-?"}, "help"},
                           {{"--info"}, "help"},
                           {{"--info-hidden"}, "hidden help"},
                           {{"--help"}, "unknown --help@0"},
                           {{"-h"}, "unknown -h@0"},
                           {{"--help-hidden"}, "unknown --help-hidden@0"},
                           {{"--experimental-dump-help"}, "dump"},
                       });

    // A command's own definition of a help name is its own argument, not a help request. The
    // library's check refuses such a definition (debug builds stop at its start); the parser
    // still gives the command's own definition the name.
    CommandDefinition host = oneFlag();
    // The option is added after oneFlag has returned, so the finished definition does not pass
    // through wellFormed. Just "-h" changes its meaning; "--help" still asks for help.
    host.arguments.push_back(option("host", {cli::shortName('h')}, "host"));
    expectAll(host, {
                        {{"-h", "example.org"}, "set host=example.org"},
                        {{"--help"}, "help"},
                    });

    CommandDefinition none = oneFlag();
    // An empty list differs from an unset one: it removes the help names and with them the hidden
    // form, where an unset one would give the defaults.
    none.helpNames = std::vector<Name>{};
    expectAll(none, {
                        {{"--help"}, "unknown --help@0"},
                        {{"--help-hidden"}, "unknown --help-hidden@0"},
                    });
}

}  // namespace
