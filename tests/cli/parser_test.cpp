#include "cli/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/builders.h"
#include "support/declaration_invariants.h"

namespace {

using cli::ArgumentDefinition;
using cli::ArgumentKind;
using cli::CommandDefinition;
using cli::Name;

using testing_support::command;
using testing_support::flag;
using testing_support::option;
using testing_support::positional;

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
    std::string operator()(const auto&) const { return "other error"; }
};

std::string describe(const cli::ParseError& error) { return std::visit(Describe{}, error); }

std::string describe(const cli::ParseResult& result) {
    if (auto* error = std::get_if<cli::ParseError>(&result)) return describe(*error);
    if (auto* request = std::get_if<cli::BuiltinRequest>(&result)) {
        switch (*request) {
            case cli::BuiltinRequest::Help:
                return "help";
            case cli::BuiltinRequest::HiddenHelp:
                return "hidden help";
            case cli::BuiltinRequest::Dump:
                return "dump";
            default:
                return "a request looked for elsewhere";
        }
    }
    std::string text = "set";
    for (const auto& use : std::get<cli::ParsedValues>(result).uses) {
        text += " " + use.definition->key;
        if (use.value) text += "=" + *use.value;
    }
    return text;
}

std::string parse(const CommandDefinition& command, const std::vector<std::string>& arguments) {
    auto split = cli::splitArguments(arguments);
    if (auto* invalid = std::get_if<cli::InvalidOption>(&split)) return "invalid " + invalid->text;
    const cli::CommandPath path{&command};
    return describe(
        cli::parseCommandLine(path, std::move(std::get<std::vector<cli::Element>>(split))));
}

struct Case {
    std::vector<std::string> arguments;
    std::string result;
};

void expectAll(const CommandDefinition& command, const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE("arguments: " + testing::PrintToString(c.arguments));
        EXPECT_EQ(parse(command, c.arguments), c.result);
    }
}

CommandDefinition oneFlag() {
    return testing_support::wellFormed(testing_support::oneFlagCommand());
}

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

// A command with short flags, options that take values, an allowed-values list and positional
// arguments.
CommandDefinition richCommand() {
    ArgumentDefinition color = option("color", {cli::longName("color")}, "color");
    color.allowedValues = {"red", "green"};
    ArgumentDefinition quiet = flag("quiet", {cli::shortName('q')});
    quiet.visibility = cli::Visibility::Private;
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

TEST(Parser, UsesTheHelpNamesInForceForThePath) {
    CommandDefinition command = oneFlag();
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
    host.arguments.push_back(option("host", {cli::shortName('h')}, "host"));
    expectAll(host, {
                        {{"-h", "example.org"}, "set host=example.org"},
                        {{"--help"}, "help"},
                    });

    CommandDefinition none = oneFlag();
    none.helpNames = std::vector<Name>{};
    expectAll(none, {
                        {{"--help"}, "unknown --help@0"},
                        {{"--help-hidden"}, "unknown --help-hidden@0"},
                    });
}

}  // namespace
