#include "cli/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/builders.h"
#include "support/declaration_invariants.h"

namespace {

using cli::ArgumentDefinition;
using cli::CommandDefinition;
using cli::flag;
using cli::longName;
using cli::Name;
using cli::option;
using cli::ParseError;
using cli::Position;
using cli::positional;
using cli::shortName;
using cli::singleDashName;
using testing_support::oneFlagCommand;

// The shells that the completion-script request names in its errors, in their order.
const std::vector<std::string> shellTable = {"zsh", "bash", "fish"};

// A command with one of every kind of argument the catalogue speaks about.
CommandDefinition catalogueCommand() {
    ArgumentDefinition level = option("level", {longName("level")}, "level", "How loud.");
    level.allowedValues = {"low"};
    ArgumentDefinition pair = option("pair", {longName("pair")}, "side");
    pair.allowedValues = {"left", "right"};
    ArgumentDefinition tri = option("tri", {longName("tri")}, "colour");
    tri.allowedValues = {"red", "green", "blue"};
    ArgumentDefinition five = option("five", {longName("five")}, "digit");
    five.allowedValues = {"1", "2", "3", "4", "5"};
    five.visibility = cli::Visibility::Hidden;
    ArgumentDefinition six = option("six", {longName("six")}, "digit");
    six.allowedValues = {"1", "2", "3", "4", "5", "6"};
    ArgumentDefinition name = option("name", {longName("name")}, "name", "Your name.");
    name.optional = false;
    ArgumentDefinition url = option("source", {longName("url")}, "url");
    url.optional = false;
    ArgumentDefinition path = option("source", {shortName('p'), longName("path")}, "path");
    path.optional = false;
    ArgumentDefinition secret = option("secret", {longName("secret")}, "token");
    secret.visibility = cli::Visibility::Hidden;
    ArgumentDefinition count = positional("count", "count", "How many.");
    ArgumentDefinition files = positional("files", "file");
    files.optional = true;
    files.repeating = true;

    return testing_support::wellFormed(cli::command(
        "Tool", {option("output", {shortName('o'), longName("output")}, "file", "Where to write."),
                 option("raw", {longName("raw")}, ""), level, pair, tri, five, six, name, url, path,
                 secret, count, files, flag("verbose", {longName("verbose")})}));
}

TEST(Messages, CatalogueAndHelpLines) {
    const CommandDefinition tool = catalogueCommand();
    const cli::CommandPath path{&tool};
    const Position at{1, std::nullopt};
    struct Case {
        ParseError error;
        std::string message;
        std::string helpLine;
    };
    const std::vector<Case> cases = {
        {cli::MissingValueForOption{at, longName("output")}, "Missing value for '--output <file>'",
         "--output <file>  Where to write."},
        {cli::MissingValueForOption{at, shortName('o')}, "Missing value for '-o <file>'",
         "-o <file>  Where to write."},
        {cli::MissingValueForOption{at, longName("nope")}, "Missing value for '--nope'", ""},
        // Without a value name of its own, the one derived from its name, as the dump shows it.
        {cli::MissingValueForOption{at, longName("raw")}, "Missing value for '--raw <raw>'",
         "--raw <raw>"},
        {cli::MissingValueOrUnknownCompositeOption{at, shortName('o'), singleDashName("oxxxxxx")},
         "Unknown option '-oxxxxxx'\n   or: Missing value for '-o <file>' in '-oxxxxxx'", ""},
        {cli::MissingValueOrUnknownCompositeOption{at, shortName('o'), singleDashName("outpu")},
         "Unknown option '-outpu'. Did you mean '--output'?\n"
         "   or: Missing value for '-o <file>' in '-outpu'",
         ""},
        {cli::UnableToParseValue{at, longName("level"), "loud", "level", std::nullopt},
         "The value 'loud' is invalid for '--level <level>'. Please provide one of 'low'.",
         "--level <level>  How loud."},
        {cli::UnableToParseValue{at, longName("pair"), "up", "pair", std::nullopt},
         "The value 'up' is invalid for '--pair <side>'. Please provide one of 'left' and "
         "'right'.",
         "--pair <side>"},
        {cli::UnableToParseValue{at, longName("tri"), "pink", "tri", std::nullopt},
         "The value 'pink' is invalid for '--tri <colour>'. Please provide one of 'red', 'green' "
         "or 'blue'.",
         "--tri <colour>"},
        {cli::UnableToParseValue{at, longName("five"), "6", "five", std::nullopt},
         "The value '6' is invalid for '--five <digit>'. Please provide one of '1', '2', '3', '4' "
         "or '5'.",
         "--five <digit>"},
        {cli::UnableToParseValue{at, longName("six"), "7", "six", std::nullopt},
         "The value '7' is invalid for '--six <digit>'. Please provide one of the following:\n"
         "  - 1\n  - 2\n  - 3\n  - 4\n  - 5\n  - 6",
         "--six <digit>"},
        {cli::UnableToParseValue{at, std::nullopt, "many", "count", std::string("not a number")},
         "The value 'many' is invalid for '<count>': not a number", "<count>  How many."},
        {cli::UnableToParseValue{at, longName("raw"), "x", "raw", std::nullopt},
         "The value 'x' is invalid for '--raw <raw>'", "--raw <raw>"},
        {cli::UnableToParseValue{std::nullopt, std::nullopt, "x", "ghost", std::nullopt},
         "The value 'x' is invalid.", ""},
        {cli::DuplicateExclusiveValues{{Position{0, std::nullopt}, "--fast"},
                                       {Position{1, 0}, "-sv"}},
         "Value to be set with flag 's' in '-sv' had already been set with flag '--fast'", ""},
        // The offset counts user-perceived characters: v and its combining accent are one.
        {cli::DuplicateExclusiveValues{{Position{0, 2}, "-v\u0301fs"},
                                       {Position{1, std::nullopt}, "--slow"}},
         "Value to be set with flag '--slow' had already been set with flag 's' in '-v\u0301fs'",
         ""},
        {cli::NoValue{"name"}, "Missing expected argument '--name <name>'",
         "--name <name>  Your name."},
        {cli::NoValue{"source"}, "Missing one of: '--url <url>', '--path <path>'", "--url <url>"},
        {cli::NoValue{"count"}, "Missing expected argument '<count>'", "<count>  How many."},
        {cli::NoValue{"files"}, "Missing expected argument '<file> ...'", "<file>"},
        {cli::NoValue{"secret"}, "Missing expected argument '--secret <token>'",
         "--secret <token>"},
        {cli::ValidationFailure{"Pick one of --fast and --slow."}, "Pick one of --fast and --slow.",
         ""},
        {cli::NotParentCommand{"remote"},
         "Command 'remote' is not a parent of the current command.", ""},
        {cli::MissingRequiredSubcommand{}, "Missing required subcommand.", ""},
        {cli::UnsupportedShell{"BASH", shellTable},
         "Can't generate completion scripts for 'BASH'.\n"
         "Please use --generate-completion-script=<shell> with one of:\n"
         "    zsh bash fish",
         ""},
        {cli::UnsupportedAutodetectedShell{shellTable},
         "Can't autodetect a supported shell.\n"
         "Please use --generate-completion-script=<shell> with one of:\n"
         "    zsh bash fish",
         ""},
        {cli::InternalInvalidState{},
         "Internal error. Invalid state while parsing command-line arguments.", ""},
        {cli::UnexpectedValueForOption{at, longName("verbose"), ""},
         "The option '--verbose' does not take any value, but '' was specified.", ""},
        {cli::UnknownOption{at, singleDashName("verbos")},
         "Unknown option '-verbos'. Did you mean '--verbose'?", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(cli::errorMessage(c.error, path), c.message);
        EXPECT_EQ(cli::errorHelpLine(c.error, path), c.helpLine);
    }
}

// ---------------------------------------------------------------------------------------------
// Reports of a command with one flag, --force.

cli::UnexpectedExtraValues extras(const std::vector<std::string>& values) {
    // Each value gets its place in the list as its position, with no index inside a word, as if
    // the extra values were the entire command line.
    cli::UnexpectedExtraValues error;
    for (std::size_t i = 0; i < values.size(); ++i) error.values.push_back({{i, {}}, values[i]});
    return error;
}

TEST(ComposeReport, OneFlagCommandReports) {
    const CommandDefinition sweep = oneFlagCommand();
    const Position first{0, std::nullopt};
    struct Case {
        ParseError error;
        std::string firstLine;
    };
    const std::vector<Case> cases = {
        {cli::UnknownOption{first, longName("bogus")}, "Error: Unknown option '--bogus'"},
        {cli::UnknownOption{first, longName("forc")},
         "Error: Unknown option '--forc'. Did you mean '--force'?"},
        {cli::UnknownOption{first, singleDashName("force")},
         "Error: Unknown option '-force'. Did you mean '--force'?"},
        {cli::UnknownOption{first, shortName('f')}, "Error: Unknown option '-f'"},
        {cli::UnknownOption{first, longName("foo")},
         "Error: Unknown option '--foo'. Did you mean '--force'?"},
        {cli::UnknownOption{first, longName("fix")}, "Error: Unknown option '--fix'"},
        {cli::UnknownOption{first, longName("f")}, "Error: Unknown option '--f'"},
        {cli::UnknownOption{first, longName("FORCE")}, "Error: Unknown option '--FORCE'"},
        {cli::UnknownOption{first, longName("Force")},
         "Error: Unknown option '--Force'. Did you mean '--force'?"},
        {cli::UnknownOption{first, longName("hlep")}, "Error: Unknown option '--hlep'"},
        {cli::UnknownOption{first, longName("version")}, "Error: Unknown option '--version'"},
        {extras({"extra"}), "Error: Unexpected argument 'extra'"},
        {extras({""}), "Error: Unexpected argument ''"},
        {extras({"extra1", "extra2"}), "Error: 2 unexpected arguments: 'extra1', 'extra2'"},
        {extras({"a", "b", "c"}), "Error: 3 unexpected arguments: 'a', 'b', 'c'"},
        {cli::InvalidOption{"---force"}, "Error: Invalid option: ---force"},
        {cli::InvalidOption{"---"}, "Error: Invalid option: ---"},
        {cli::InvalidOption{"--=x"}, "Error: Invalid option: --=x"},
        {cli::UnexpectedValueForOption{first, longName("force"), "yes"},
         "Error: The option '--force' does not take any value, but 'yes' was specified."},
        {cli::UnexpectedValueForOption{first, longName("force"), ""},
         "Error: The option '--force' does not take any value, but '' was specified."},
        {cli::InternalInvalidState{},
         "Error: Internal error. Invalid state while parsing command-line arguments."},
        {cli::UnsupportedShell{"tcsh", shellTable},
         "Error: Can't generate completion scripts for 'tcsh'.\n"
         "Please use --generate-completion-script=<shell> with one of:\n    zsh bash fish"},
        // Bytes that are not UTF-8 are shown as they came.
        {extras({"\xff\xfe"}), "Error: Unexpected argument '\xff\xfe'"},
        {cli::UnknownOption{first, longName("f\xffrce")},
         "Error: Unknown option '--f\xffrce'. Did you mean '--force'?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLine);
        const cli::Outcome outcome = cli::composeReport(c.error, {&sweep});
        EXPECT_EQ(outcome.stream, cli::Outcome::Stream::Err);
        EXPECT_EQ(outcome.status, 64);
        EXPECT_EQ(outcome.text, c.firstLine +
                                    "\nUsage: sweep [--force]\n"
                                    "  See 'sweep --help' for more information.");
    }
}

TEST(ComposeReport, HelpLineUsageBlockAndHintVariants) {
    const CommandDefinition tool = catalogueCommand();
    // The path names every command; help names set above apply below.
    CommandDefinition root = cli::command("Tool");
    root.helpNames = std::vector<Name>{shortName('?'), longName("usage")};
    const CommandDefinition child =
        cli::command("RemoteAdd", {flag("mirror", {longName("mirror")})});
    // No help names: no hint. An empty usage text: no usage line. An empty message: no error
    // line.
    CommandDefinition bare = cli::command("Bare");
    bare.usage = "";
    bare.helpNames = std::vector<Name>{};
    CommandDefinition twoLines = bare;
    twoLines.usage = "bare <thing>\nbare --other";
    CommandDefinition twoLinesAndHelp = twoLines;
    twoLinesAndHelp.helpNames = std::vector<Name>{shortName('h')};

    struct Case {
        const char* what;
        ParseError error;
        cli::CommandPath path;
        std::string report;
    };
    const std::vector<Case> cases = {
        {"a help line",
         cli::MissingValueForOption{{0, {}}, longName("output")},
         {&tool},
         "Error: Missing value for '--output <file>'\n"
         "Help:  --output <file>  Where to write.\n"
         "Usage: tool [--output <file>] [--raw <raw>] [--level <level>] [--pair <side>] "
         "[--tri <colour>] [--six <digit>] --name <name> --url <url> --path <path> <count> "
         "[<file> ...] [--verbose]\n"
         "  See 'tool --help' for more information."},
        {"a path",
         cli::UnknownOption{{1, {}}, longName("mirrror")},
         {&root, &child},
         "Error: Unknown option '--mirrror'. Did you mean '--mirror'?\n"
         "Usage: tool remote-add [--mirror]\n"
         "  See 'tool remote-add --usage' for more information."},
        {"nothing at all", cli::ValidationFailure{""}, {&bare}, ""},
        {"no usage, no hint",
         cli::MissingRequiredSubcommand{},
         {&bare},
         "Error: Missing required subcommand.\n"},
        {"a usage of two lines",
         cli::MissingRequiredSubcommand{},
         {&twoLines},
         "Error: Missing required subcommand.\nUsage: bare <thing>\n       bare --other\n"},
        {"a short help name",
         cli::MissingRequiredSubcommand{},
         {&twoLinesAndHelp},
         "Error: Missing required subcommand.\nUsage: bare <thing>\n       bare --other\n"
         "  See 'bare -h' for more information."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cli::composeReport(c.error, c.path).text, c.report);
    }
}

TEST(ComposeReport, AnEmptyLineShowsTheHelpScreen) {
    const CommandDefinition sweep = oneFlagCommand();
    const ParseError error = cli::MissingRequiredSubcommand{};
    struct Case {
        std::int64_t width;
        std::string options;  // the help screen's option rows
    };
    const std::vector<Case> cases = {
        {80,
         "  --force                 Kill any stuck job first and run unattended.\n"
         "  -h, --help              Show help information.\n"},
        {47,
         "  --force                 Kill any stuck job\n"
         "                          first and run\n"
         "                          unattended.\n"
         "  -h, --help              Show help\n"
         "                          information.\n"},
        {10, "  --force\n  -h, --help\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width));
        const cli::Outcome outcome = cli::composeEmptyLineReport(error, {&sweep}, c.width);
        EXPECT_EQ(outcome.status, 64);
        EXPECT_EQ(outcome.text,
                  "Error: Missing required subcommand.\n\n"
                  "USAGE: sweep [--force]\n\n"
                  "OPTIONS:\n" +
                      c.options);
    }
}

}  // namespace
