#include "cli/help.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "cli/description.h"
#include "support/builders.h"
#include "support/declaration_invariants.h"
#include "support/golden.h"

namespace {

using cli::ArgumentDefinition;
using cli::ArgumentKind;
using cli::command;
using cli::CommandDefinition;
using cli::CommandPath;
using cli::Discussion;
using cli::flag;
using cli::longName;
using cli::option;
using cli::positional;
using cli::shortName;
using cli::singleDashName;
using cli::Visibility;
using testing_support::oneFlagCommand;

std::string spaces(std::size_t count) { return std::string(count, ' '); }

// ---------------------------------------------------------------------------------------------
// The usage line

TEST(UsageLine, ListsTheShownArgumentsOrCondensesThem) {
    // The counts sit on both sides of the point where listing stops: twelve shown arguments are
    // still spelled out, thirteen are condensed.
    std::vector<ArgumentDefinition> thirteenFlags;
    for (int i = 0; i < 13; ++i)
        thirteenFlags.push_back(
            flag("flag" + std::to_string(i), {longName("flag" + std::to_string(i))}));
    // Leaving out the last element keeps flag0 to flag11. The required option added below brings
    // the total back to thirteen, so this list is condensed while the plain twelve flags are not.
    std::vector<ArgumentDefinition> twelveFlagsAndARequiredOption(thirteenFlags.begin(),
                                                                  thirteenFlags.end() - 1);
    ArgumentDefinition name = option("name", {shortName('n'), longName("name")}, "name");
    name.optional = false;
    twelveFlagsAndARequiredOption.push_back(name);
    std::vector<ArgumentDefinition> twelveFlags(thirteenFlags.begin(), thirteenFlags.end() - 1);
    std::vector<ArgumentDefinition> thirteenRequired;
    for (int i = 0; i < 13; ++i)
        thirteenRequired.push_back(positional("p" + std::to_string(i), "p" + std::to_string(i)));
    std::vector<ArgumentDefinition> thirteenFlagsAndAnOptionalPositional = thirteenFlags;
    // This optional positional makes fourteen arguments. It shows that a positional survives
    // condensing even when it is optional, whereas optional flags disappear into the placeholder.
    ArgumentDefinition file = positional("file", "file");
    file.optional = true;
    thirteenFlagsAndAnOptionalPositional.push_back(file);

    // Expected text for the uncondensed case: "tool [--flag0] [--flag1]" and so on up to
    // "[--flag11]", in the order of declaration.
    std::string twelveListed = "tool";
    for (int i = 0; i < 12; ++i) twelveListed += " [--flag" + std::to_string(i) + "]";

    struct Case {
        const char* what;
        std::vector<ArgumentDefinition> arguments;
        std::string usage;
    };
    // The placeholder has two forms. When nothing else remains to be shown it is a bare
    // "<options>", as with thirteen flags or thirteen required positionals. When a required option
    // or an optional positional is kept next to it, it becomes "[<options>]" and the kept
    // arguments follow.
    const std::vector<Case> cases = {
        {"no arguments", {}, "tool"},
        {"thirteen optional flags", thirteenFlags, "tool <options>"},
        {"twelve flags and a required option", twelveFlagsAndARequiredOption,
         "tool [<options>] --name <name>"},
        {"twelve flags", twelveFlags, twelveListed},
        {"thirteen required", thirteenRequired, "tool <options>"},
        {"an optional positional is kept", thirteenFlagsAndAnOptionalPositional,
         "tool [<options>] [<file>]"},
    };
    for (const Case& c : cases) {
        const CommandDefinition tool = command("Tool", c.arguments);
        EXPECT_EQ(cli::buildUsageLine({&tool}, Visibility::Default), c.usage) << c.what;
    }
}

TEST(UsageLine, SynopsisOfEachKindOfArgument) {
    ArgumentDefinition files = positional("file", "file");
    files.repeating = true;
    ArgumentDefinition optionalFiles = files;
    optionalFiles.optional = true;
    ArgumentDefinition rest = optionalFiles;
    rest.valueName = "rest";
    rest.parsingStrategy = cli::ParsingStrategy::PostTerminator;
    ArgumentDefinition output = option("output", {shortName('o'), longName("output")}, "out");
    ArgumentDefinition shortOnly = option("jobs", {shortName('j'), shortName('J')}, "jobs");
    shortOnly.optional = false;
    ArgumentDefinition includes = option("include", {singleDashName("include")}, "dir");
    includes.repeating = true;

    struct Case {
        ArgumentDefinition argument;
        std::string synopsis;
    };
    const Case cases[] = {
        {positional("file", "file"), "<file>"},
        {files, "<file> ..."},
        {optionalFiles, "[<file> ...]"},
        {rest, "-- [<rest> ...]"},
        {flag("verbose", {shortName('v'), longName("verbose")}), "[--verbose]"},
        {output, "[--output <out>]"},
        {shortOnly, "-j <jobs>"},
        {includes, "[-include <dir> ...]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.synopsis);
        EXPECT_EQ(cli::argumentSynopsis(c.argument), c.synopsis);
    }
}

TEST(UsageLine, VisibilitySubcommandsPathsAndOwnUsage) {
    ArgumentDefinition secret = flag("secret", {longName("secret")});
    secret.visibility = Visibility::Hidden;
    ArgumentDefinition internal = flag("internal", {longName("internal")});
    internal.visibility = Visibility::Private;
    const CommandDefinition hiddenOnly = command("Tool", {secret, internal});
    CommandDefinition parent = command("Tool", {flag("x", {longName("x")})});
    parent.subcommands.push_back(command("Sub"));
    const CommandDefinition& child = parent.subcommands.front();
    CommandDefinition grouped = command("Tool");
    grouped.groups.push_back({"Extra", {command("Sub")}});
    CommandDefinition own = command("Tool", {flag("x", {longName("x")})});
    own.usage = "tool --x <file>\ntool --y";
    own.subcommands.push_back(command("Sub"));
    CommandDefinition none = own;
    none.usage = "";
    const CommandDefinition sweep = oneFlagCommand();

    struct Case {
        const char* what;
        CommandPath path;
        Visibility visibility;
        std::string usage;
        std::string message;  // at the default level
    };
    const std::vector<Case> cases = {
        {"hidden only, default", {&hiddenOnly}, Visibility::Default, "tool", "Usage: tool"},
        {"hidden only, hidden",
         {&hiddenOnly},
         Visibility::Hidden,
         "tool [--secret]",
         "Usage: tool"},
        {"private is never shown",
         {&hiddenOnly},
         Visibility::Private,
         "tool [--secret]",
         "Usage: tool"},
        {"subcommands",
         {&parent},
         Visibility::Default,
         "tool [--x] <subcommand>",
         "Usage: tool [--x] <subcommand>"},
        {"grouped subcommands",
         {&grouped},
         Visibility::Default,
         "tool <subcommand>",
         "Usage: tool <subcommand>"},
        {"a path", {&parent, &child}, Visibility::Default, "tool sub", "Usage: tool sub"},
        {"its own usage",
         {&own},
         Visibility::Default,
         "tool --x <file>\ntool --y",
         "Usage: tool --x <file>\n       tool --y"},
        {"an empty usage", {&none}, Visibility::Default, "", ""},
        {"one flag", {&sweep}, Visibility::Default, "sweep [--force]", "Usage: sweep [--force]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cli::buildUsageLine(c.path, c.visibility), c.usage);
        EXPECT_EQ(cli::renderUsageMessage(c.path), c.message);
    }
}

// ---------------------------------------------------------------------------------------------
// The help screen of a command with one flag at every width

// The lines of the --force text by screen width, as the layout rules give them.
std::vector<std::string> forceLines(std::int64_t width) {
    if (width >= 70) return {"Kill any stuck job first and run unattended."};
    if (width >= 59) return {"Kill any stuck job first and run", "unattended."};
    if (width >= 55) return {"Kill any stuck job first and", "run unattended."};
    if (width >= 51) return {"Kill any stuck job first", "and run unattended."};
    if (width >= 45) return {"Kill any stuck job", "first and run", "unattended."};
    if (width == 44) return {"Kill any stuck", "job first and run", "unattended."};
    if (width >= 41) return {"Kill any stuck", "job first and", "run unattended."};
    if (width == 40) return {"Kill any", "stuck job", "first and run", "unattended."};
    if (width >= 36) return {"Kill any", "stuck job", "first and", "run", "unattended."};
    if (width == 35) return {"Kill any", "stuck", "job", "first", "and run", "unattended."};
    if (width == 34) return {"Kill", "any", "stuck", "job", "first", "and run", "unattended."};
    if (width >= 27) return {"Kill", "any", "stuck", "job", "first", "and", "run", "unattended."};
    return {};
}

std::vector<std::string> helpLines(std::int64_t width) {
    // The same rules apply: the 22 characters of the sentence need 26 + 22 = 48, and "Show help",
    // 9 characters and one more column because a line follows, needs 26 + 10 = 36.
    if (width >= 48) return {"Show help information."};
    if (width >= 36) return {"Show help", "information."};
    if (width >= 27) return {"Show", "help", "information."};
    return {};
}

// Builds one expected row: two spaces, the label, padding up to column 26 and the first line, with
// later lines indented by 26. Without lines no padding is added, so the row ends right after the
// label. The label may have at most 24 characters, because the subtraction is unsigned and would
// wrap around for a longer one.
std::string row(const std::string& label, const std::vector<std::string>& lines) {
    std::string text = "  " + label;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += i == 0 ? spaces(26 - text.size()) : "\n" + spaces(26);
        text += lines[i];
    }
    return text + "\n";
}

TEST(HelpScreen, OneFlagScreenAtEveryWidth) {
    const CommandDefinition sweep = oneFlagCommand();
    for (std::int64_t width = -2; width <= 100; ++width) {
        const std::string expected = "USAGE: sweep [--force]\n\nOPTIONS:\n" +
                                     row("--force", forceLines(width)) +
                                     row("-h, --help", helpLines(width));
        EXPECT_EQ(cli::renderHelpScreen({&sweep}, Visibility::Default, width), expected)
            << "width " << width;
    }
    // The hidden level shows the same screen: nothing of the command is hidden.
    EXPECT_EQ(cli::renderHelpScreen({&sweep}, Visibility::Hidden, 80),
              cli::renderHelpScreen({&sweep}, Visibility::Default, 80));
    EXPECT_EQ(cli::renderHelpScreen({&sweep}, Visibility::Default, 60),
              "USAGE: sweep [--force]\n\nOPTIONS:\n"
              "  --force                 Kill any stuck job first and run\n" +
                  spaces(26) + "unattended.\n  -h, --help              Show help information.\n");
    for (const std::int64_t extreme :
         {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
        EXPECT_EQ(cli::renderHelpScreen({&sweep}, Visibility::Default, extreme),
                  cli::renderHelpScreen({&sweep}, Visibility::Default, extreme < 0 ? 0 : 100));
    }
}

// ---------------------------------------------------------------------------------------------
// Help rows

TEST(HelpScreen, RowTextsLabelsAndSuffixes) {
    // There is no help text here, so the default in parentheses must stand alone in the text
    // column with no space before it.
    ArgumentDefinition count = option("count", {shortName('c'), longName("count")}, "n");
    count.defaultValue = "10";
    ArgumentDefinition color = flag("color", {longName("color")}, "Colour the output.");
    color.defaultValue = "true";
    ArgumentDefinition level = option("level", {longName("level")}, "level", "How loud.");
    // The empty entry must be dropped from the list, which then reads "values: low, high". Values
    // come before the default, separated by a semicolon.
    level.allowedValues = {"low", "", "high"};
    level.defaultValue = "low";
    ArgumentDefinition format = option("format", {longName("format")}, "format", "Output format.");
    format.allowedValues = {"json", "text"};
    ArgumentDefinition emptyDefault = option("prefix", {longName("prefix")}, "prefix", "A prefix.");
    // An empty default is treated like none: the row ends after "A prefix." with no "(default: )"
    // behind it.
    emptyDefault.defaultValue = "";
    // 24 characters: the padded label fills the label column, so the text moves down.
    ArgumentDefinition longLabel =
        option("output-directory", {longName("output-directory")}, "dir", "Where to write.");
    // This label has 18 characters, so six spaces of padding remain and the text stays on the same
    // line, in contrast to the label above.
    ArgumentDefinition justShort =
        option("output-dir", {longName("output-dir")}, "dir", "Where to write.");
    ArgumentDefinition noHelp = flag("quiet", {longName("quiet")});

    const CommandDefinition tool =
        command("Tool", {count, color, level, format, emptyDefault, longLabel, justShort, noHelp});
    // Rows follow the order of declaration, and the built-in help row comes last. The usage line
    // runs past 80 columns because only the rows are wrapped.
    EXPECT_EQ(cli::renderHelpScreen({&tool}, Visibility::Default, 80),
              "USAGE: tool [--count <n>] [--color] [--level <level>] [--format <format>] "
              "[--prefix <prefix>] [--output-directory <dir>] [--output-dir <dir>] [--quiet]\n"
              "\n"
              "OPTIONS:\n"
              "  -c, --count <n>         (default: 10)\n"
              "  --color                 Colour the output. (default: true)\n"
              "  --level <level>         How loud. (values: low, high; default: low)\n"
              "  --format <format>       Output format. (values: json, text)\n"
              "  --prefix <prefix>       A prefix.\n"
              "  --output-directory <dir>\n"
              "                          Where to write.\n"
              "  --output-dir <dir>      Where to write.\n"
              "  --quiet\n"
              "  -h, --help              Show help information.\n");
    // Too narrow for any text: labels stay, a label that would have its text below leaves an
    // empty line behind. The usage line is never wrapped.
    EXPECT_EQ(cli::renderHelpScreen({&tool}, Visibility::Default, 26),
              "USAGE: tool [--count <n>] [--color] [--level <level>] [--format <format>] "
              "[--prefix <prefix>] [--output-directory <dir>] [--output-dir <dir>] [--quiet]\n"
              "\n"
              "OPTIONS:\n"
              "  -c, --count <n>\n"
              "  --color\n"
              "  --level <level>\n"
              "  --format <format>\n"
              "  --prefix <prefix>\n"
              "  --output-directory <dir>\n"
              "\n"
              "  --output-dir <dir>\n"
              "  --quiet\n"
              "  -h, --help\n");
}

// A value without a name of its own is called what the description calls it, in the usage
// line and in the help rows alike.
TEST(HelpScreen, AValueWithoutANameOfItsOwnIsCalledAsTheDescriptionCallsIt) {
    ArgumentDefinition jobs = option("jobs", {shortName('j'), longName("jobs")}, "", "How many.");
    ArgumentDefinition inputFile = positional("inputFile", "", "What to read.");
    const CommandDefinition tool = command("Tool", {jobs, inputFile});
    EXPECT_EQ(cli::renderHelpScreen({&tool}, Visibility::Default, 80),
              "USAGE: tool [--jobs <jobs>] <input-file>\n"
              "\n"
              "ARGUMENTS:\n"
              "  <input-file>            What to read.\n"
              "\n"
              "OPTIONS:\n"
              "  -j, --jobs <jobs>       How many.\n"
              "  -h, --help              Show help information.\n");
    const cli::ToolDescription description = cli::describeTool({&tool});
    EXPECT_EQ(description.command.arguments.at(0).valueName, "jobs");
    EXPECT_EQ(description.command.arguments.at(1).valueName, "input-file");
}

TEST(HelpScreen, HiddenOnlyArgumentsLeaveUsageAndHelpRow) {
    ArgumentDefinition secret = flag("secret", {longName("secret")}, "Not for everyone.");
    secret.visibility = Visibility::Hidden;
    ArgumentDefinition internal = flag("internal", {longName("internal")}, "Never shown.");
    internal.visibility = Visibility::Private;
    const CommandDefinition tool = command("Tool", {secret, internal});
    CommandDefinition versioned = tool;
    // Setting a version is enough to get a "--version" row, although no such argument is declared.
    // It stands just before the help row.
    versioned.version = "1.0";
    CommandDefinition noHelp = tool;
    // An empty list of names removes the help row, while leaving the field untouched keeps "-h,
    // --help". With both arguments out of sight no row remains, so the "OPTIONS:" heading must go
    // as well.
    noHelp.helpNames = std::vector<cli::Name>{};

    struct Case {
        const char* what;
        const CommandDefinition* command;
        Visibility visibility;
        std::string screen;
    };
    const std::vector<Case> cases = {
        {"default level", &tool, Visibility::Default,
         "USAGE: tool\n\nOPTIONS:\n  -h, --help              Show help information.\n"},
        {"hidden level", &tool, Visibility::Hidden,
         "USAGE: tool [--secret]\n\nOPTIONS:\n"
         "  --secret                Not for everyone.\n"
         "  -h, --help              Show help information.\n"},
        {"a version", &versioned, Visibility::Default,
         "USAGE: tool\n\nOPTIONS:\n"
         "  --version               Show the version.\n"
         "  -h, --help              Show help information.\n"},
        {"no help names", &noHelp, Visibility::Default, "USAGE: tool\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cli::renderHelpScreen({c.command}, c.visibility, 80), c.screen);
    }
}

// A command with a bit of everything, rendered as golden files at a few widths.
CommandDefinition everything() {
    CommandDefinition tool = command("RepoTool");
    tool.abstract = "Manage repositories.";
    tool.discussion =
        "Keeps a set of repositories in step with their remotes and reports what changed since "
        "the last run.";
    tool.version = "2.1.0";

    ArgumentDefinition repository =
        positional("repository", "repository", "The repository to work on.");
    ArgumentDefinition paths = positional("paths", "paths", "Paths inside the repository.");
    paths.optional = true;
    paths.repeating = true;
    paths.discussion = Discussion::staticText(
        "Each path is taken relative to the repository root; a path outside it is an error.");

    ArgumentDefinition mode =
        option("mode", {shortName('m'), longName("mode")}, "mode", "How to sync.");
    // The value list below covers the awkward entries: a value with an empty description, a value
    // too long to share a line with its description, and a description long enough to wrap at
    // narrow widths.
    mode.allowedValues = {"fast", "safe", "mirror"};
    mode.defaultValue = "safe";
    mode.discussion = Discussion::valueList(
        {{"fast", "Skip the integrity checks."},
         {"safe", "Check every object before it is written, and again after."},
         {"mirror", ""},
         {"a-rather-long-value", "Pushes its description to the next line."}},
        "The modes differ in how much they check:");

    ArgumentDefinition color = flag("color", {longName("color")}, "Colour the output.");
    // Both color flags store under the same key and are marked composite, and only the first has a
    // help text.
    color.key = "color";
    color.composite = true;
    ArgumentDefinition noColor = flag("no-color", {longName("no-color")});
    noColor.key = "color";
    noColor.composite = true;

    ArgumentDefinition jobs = option("jobs", {shortName('j'), longName("jobs")}, "count");
    jobs.defaultValue = "4";
    jobs.sectionTitle = "Performance";
    // The literal is split because a hex escape takes every hex digit that follows. Written in one
    // piece, the "e" would be read as part of the escape. The two bytes are one character in
    // UTF-8, so byte count and character count differ in this label and in the section title
    // below.
    ArgumentDefinition street = option("street",
                                       {longName("stra\xc3\x9f"
                                                 "e")},
                                       "name", "A street name.");
    street.sectionTitle =
        "Stra\xc3\x9f"
        "e";
    ArgumentDefinition cache =
        option("cache-size", {longName("cache-size")}, "bytes", "Size of the cache.");
    // This is the same title as for jobs, but street, with another title, is declared between
    // them. The members of the section are therefore not neighbours in the argument list.
    cache.sectionTitle = "Performance";
    ArgumentDefinition dry =
        flag("dryRun", {shortName('n'), longName("dry-run")}, "Only say what would change.");
    ArgumentDefinition trace = flag("trace", {longName("trace")}, "Trace every step.");
    // Only this argument separates the Default screen from the Hidden one. The Private argument
    // below must appear in neither.
    trace.visibility = Visibility::Hidden;
    ArgumentDefinition internal = flag("internal", {longName("internal")}, "Never shown.");
    internal.visibility = Visibility::Private;

    tool.arguments = {repository, paths, mode, color, noColor, jobs,
                      street,     cache, dry,  trace, internal};

    CommandDefinition sync = command("Sync");
    sync.abstract = "Bring the repositories up to date.";
    sync.aliases = {"s", "up"};
    CommandDefinition status = command("Status");
    status.abstract = "Show what changed.";
    CommandDefinition secret = command("Secret");
    secret.abstract = "Not listed.";
    secret.shouldDisplay = false;
    tool.subcommands = {sync, status, secret};
    // The default is given by the name typed on the command line, in lower case, not by the
    // "Status" passed to the builder.
    tool.defaultSubcommand = "status";

    CommandDefinition prune = command("PruneAll");
    prune.abstract = "Remove what is no longer needed.";
    CommandDefinition check = command("Check");
    check.abstract = "Verify every repository, reading every object from disk and comparing.";
    tool.groups = {{"Maintenance", {prune, check}}};
    // The command is moved away here, so every change to it has to come before this line.
    return testing_support::wellFormed(std::move(tool));
}

TEST(HelpScreen, EverythingAtSeveralWidths) {
    const CommandDefinition tool = everything();
    // At 50 and 30 the text column has 24 and 4 columns left, and 20 is narrower than the label
    // column itself. The width is part of the file name, so a new width needs a golden file of its
    // own.
    for (const std::int64_t width : {80, 50, 30, 20}) {
        testing_support::expectGolden("cli/help/everything-" + std::to_string(width) + ".txt",
                                      cli::renderHelpScreen({&tool}, Visibility::Default, width));
    }
    testing_support::expectGolden("cli/help/everything-hidden-80.txt",
                                  cli::renderHelpScreen({&tool}, Visibility::Hidden, 80));
}

TEST(HelpScreen, SubcommandHintNamesThePath) {
    CommandDefinition root = command("Tool");
    CommandDefinition remote = command("Remote");
    CommandDefinition add = command("Add");
    add.abstract = "Add a remote.";
    // Assigning the list copies the commands, so add must be complete before it goes into remote,
    // and remote before it goes into root. For the same reason child is taken from root and not
    // from the local variable.
    remote.subcommands = {add};
    root.subcommands = {remote};
    const CommandDefinition& child = root.subcommands.front();
    // The word "help" goes right after the root name and the rest of the path follows it: "tool
    // help remote <subcommand>". A screen that closes with this hint has no newline at its end.
    EXPECT_EQ(cli::renderHelpScreen({&root, &child}, Visibility::Default, 80),
              "USAGE: tool remote <subcommand>\n\n"
              "OPTIONS:\n"
              "  -h, --help              Show help information.\n\n"
              "SUBCOMMANDS:\n"
              "  add                     Add a remote.\n\n"
              "  See 'tool help remote <subcommand>' for detailed help.");

    // Only groups, the first one empty: the hint still follows the listed group.
    CommandDefinition grouped = command("Tool");
    grouped.helpNames = std::vector<cli::Name>{};
    CommandDefinition hidden = command("Hidden");
    hidden.shouldDisplay = false;
    // The only command of the first group is not displayed, so its title is left out as well. The
    // second title is printed in capitals, followed by "SUBCOMMANDS:".
    grouped.groups = {{"First", {hidden}}, {"Second", {add}}};
    EXPECT_EQ(cli::renderHelpScreen({&grouped}, Visibility::Default, 80),
              "USAGE: tool <subcommand>\n\n"
              "SECOND SUBCOMMANDS:\n"
              "  add                     Add a remote.\n\n"
              "  See 'tool help <subcommand>' for detailed help.");

    // Nothing listed: no hint.
    CommandDefinition onlyHidden = command("Tool");
    // The usage line still ends in "<subcommand>", since it depends on subcommands existing and
    // not on their being displayed.
    onlyHidden.subcommands = {hidden};
    EXPECT_EQ(cli::renderHelpScreen({&onlyHidden}, Visibility::Default, 80),
              "USAGE: tool <subcommand>\n\n"
              "OPTIONS:\n"
              "  -h, --help              Show help information.\n");
}

TEST(HelpScreen, OverviewFromAbstractAndDiscussion) {
    CommandDefinition tool = command("Tool");
    tool.helpNames = std::vector<cli::Name>{};
    // Without an abstract the heading is still printed, with its trailing space, and the
    // discussion begins on the next line.
    tool.discussion = "Only a discussion.";
    EXPECT_EQ(cli::renderHelpScreen({&tool}, Visibility::Default, 80),
              "OVERVIEW: \nOnly a discussion.\n\nUSAGE: tool\n\n");
    tool.abstract = "An abstract.";
    tool.discussion.clear();
    // The heading counts towards the width. "An abstract." alone has 12 characters and would fit
    // into 16, but with the 10 of "OVERVIEW: " it needs 22, so the line breaks after "An".
    EXPECT_EQ(cli::renderHelpScreen({&tool}, Visibility::Default, 16),
              "OVERVIEW: An\nabstract.\n\nUSAGE: tool\n\n");
}

}  // namespace
