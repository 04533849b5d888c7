// What a user gets from `cmake --install` and from the Homebrew formula: the files in their
// standard places, completion scripts that match the binary, a manual page that renders cleanly
// and documents the command line, and a formula whose own test passes.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/builtins.h"
#include "cli/completion/shells.h"
#include "platform/preferences_domain.h"
#include "program/cmake_command.h"
#include "support/golden.h"
#include "support/run_program.h"
#include "support/tools_on_path.h"
#include "support/tovaline_sandbox.h"
#include "update/exit_status.h"
#include "update/tovaline_command.h"

namespace {

namespace fs = std::filesystem;
using testing_support::buildDirectory;
using testing_support::cmakeCommand;
using testing_support::ProgramResult;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::TemporaryDirectory;

const std::string sourceDir = TOVALINE_SOURCE_DIR;
// The page as the build fills it in, which is the one installed.
const std::string manualPage = TOVALINE_MANUAL_PAGE;
const std::string formula = sourceDir + "/packaging/homebrew/tovaline.rb";

ProgramResult run(std::string program, std::vector<std::string> arguments) {
    testing_support::ProgramRun request;
    request.program = std::move(program);
    request.arguments = std::move(arguments);
    return runProgram(request);
}

std::string describe(const ProgramResult& result) {
    return "status " + std::to_string(result.status) + "\n--- standard output ---\n" + result.out +
           "\n--- standard error ---\n" + result.err;
}

struct InstalledFile {
    std::string path;   // below the prefix
    std::string shell;  // the completion script's shell; empty for other files
};

// The completion scripts where the library's table says each shell looks for tovaline's.
std::vector<InstalledFile> listedFiles() {
    std::vector<InstalledFile> files = {
        {"bin/tovaline", ""},
        {"share/man/man1/tovaline.1", ""},
        {"share/doc/tovaline/LICENSE", ""},
    };
    for (const cli::Shell shell : cli::supportedShells()) {
        files.push_back({"share/" + std::string(cli::scriptDirectory(shell)) + "/" +
                             cli::scriptFileName(shell, "tovaline"),
                         std::string(cli::shellName(shell))});
    }
    return files;
}

const std::vector<InstalledFile> installedFiles = listedFiles();

// One installation into a temporary prefix, shared by the tests that look at it.
class InstallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix = std::make_unique<TemporaryDirectory>();
        install = std::make_unique<ProgramResult>(
            run(cmakeCommand(), {"--install", buildDirectory(), "--prefix", prefix->path()}));
    }
    static void TearDownTestSuite() {
        install.reset();
        prefix.reset();
    }
    void SetUp() override {
        ASSERT_EQ(install->status, 0) << "cmake --install failed (are the completion scripts "
                                         "built? build the default target first)\n"
                                      << describe(*install);
    }
    static std::string installed(const std::string& path) { return prefix->path() + "/" + path; }

    static inline std::unique_ptr<TemporaryDirectory> prefix;
    static inline std::unique_ptr<ProgramResult> install;
};

TEST_F(InstallTest, PutsEveryFileInItsStandardPlace) {
    for (const auto& file : installedFiles) {
        EXPECT_TRUE(fs::is_regular_file(installed(file.path))) << file.path << " is not installed";
    }
    EXPECT_EQ(access(installed("bin/tovaline").c_str(), X_OK), 0)
        << "bin/tovaline is not executable";
    EXPECT_EQ(readFile(installed("share/man/man1/tovaline.1")), readFile(manualPage));
    EXPECT_EQ(readFile(installed("share/doc/tovaline/LICENSE")), readFile(sourceDir + "/LICENSE"));
}

// What the program uses of Boost is compiled into it from the headers, so that an installed
// tovaline needs no Boost (the formula has it as a build dependency alone). The libraries it loads
// are the dynamic linker's list (otool -L on a Mac, ldd elsewhere); a static binary loads none.
TEST_F(InstallTest, BinaryLoadsNoBoostLibrary) {
#ifdef __APPLE__
    TOVALINE_REQUIRE_TOOL(lister, "otool", "Xcode's command-line tools");
    const auto listed = run(lister, {"-L", installed("bin/tovaline")});
    ASSERT_EQ(listed.status, 0) << describe(listed);
#else
    TOVALINE_REQUIRE_TOOL(lister, "ldd", "libc-bin");
    const auto listed = run(lister, {installed("bin/tovaline")});
    if (listed.status != 0) {
        ASSERT_NE((listed.out + listed.err).find("not a dynamic executable"), std::string::npos)
            << describe(listed);
        return;
    }
#endif
    EXPECT_NE(listed.out.find("utf8proc"), std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.find("boost"), std::string::npos) << listed.out;
}

TEST_F(InstallTest, CompletionScriptsAreWhatTheInstalledBinaryPrints) {
    for (const auto& file : installedFiles) {
        if (file.shell.empty()) continue;
        SCOPED_TRACE(file.shell);
        const auto printed =
            run(installed("bin/tovaline"), {"--generate-completion-script", file.shell});
        ASSERT_EQ(printed.status, 0) << describe(printed);
        EXPECT_EQ(printed.err, "");
        // The whole script and the one line feed that ends every printed text.
        ASSERT_GT(printed.out.size(), 1u) << "empty " << file.shell << " script";
        EXPECT_EQ(printed.out.back(), '\n');
        EXPECT_EQ(readFile(installed(file.path)), printed.out)
            << file.path << " differs from what the binary prints";
    }
}

// The formula's `test do` block, run without Homebrew against the installed prefix, which has the
// layout Homebrew gives a formula (bin, share/man/man1, share/zsh/site-functions).
// The installed binary is this build's, which has the tests' own domains: where it keeps the
// record in the user defaults, the formula's runs keep theirs in a sandbox's domain, not the
// user's.
TEST_F(InstallTest, FormulaTestBlockPassesAgainstTheInstalledFiles) {
    TOVALINE_REQUIRE_TOOL(ruby, "ruby", "ruby");
    const testing_support::TovalineSandbox sandbox;
    const auto result =
        run("/usr/bin/env", {std::string(platform::testDomainVariable) + "=" + sandbox.domain(),
                             ruby, sourceDir + "/packaging/homebrew/check_formula.rb", formula,
                             "--prefix", prefix->path()});
    EXPECT_EQ(result.status, 0) << describe(result);
    EXPECT_NE(result.out.find("formula test passed"), std::string::npos) << describe(result);
}

TEST(HomebrewFormula, IsValidRuby) {
    TOVALINE_REQUIRE_TOOL(ruby, "ruby", "ruby");
    const auto result = run(ruby, {"-wc", formula});
    EXPECT_EQ(result.status, 0) << describe(result);
    EXPECT_EQ(result.out, "Syntax OK\n");
    EXPECT_EQ(result.err, "") << "ruby warns about the formula";
}

// `brew audit --strict` (which needs Homebrew, not here) wants bin/"tovaline" wherever a string
// would name the binary and nothing else.
TEST(HomebrewFormula, NamesTheBinaryAsBrewAuditWants) {
    const std::string text = readFile(formula);
    EXPECT_EQ(text.find("\"#{bin}/tovaline\""), std::string::npos)
        << "use bin/\"tovaline\" instead of \"#{bin}/tovaline\" in " << formula;
}

// The version is written once, in project(): the page's header shows it, and nothing of the
// template is left unfilled.
TEST(ManualPage, HeaderShowsTheProjectVersion) {
    const std::string page = readFile(manualPage);
    std::smatch header;
    ASSERT_TRUE(std::regex_search(page, header, std::regex(R"((^|\n)(\.TH [^\n]*))")))
        << "no header line in " << manualPage;
    const std::string line = header[2];
    std::smatch fields;
    ASSERT_TRUE(
        std::regex_match(line, fields, std::regex(R"(\.TH TOVALINE 1 \d{4}-\d{2}-\d{2} (.*))")))
        << line;
    EXPECT_EQ(fields[1], "\"tovaline " TOVALINE_VERSION "\" \"User Commands\"");
    EXPECT_FALSE(std::regex_search(page, std::regex("@[A-Za-z_]+@")))
        << "unfilled in " << manualPage;
}

// The programs that render manual pages, each that is on PATH: groff (Debian package groff-base)
// and mandoc (part of macOS; Debian package mandoc). Where both are, the page is checked with
// both.
struct PageRenderer {
    std::string name;
    std::string path;
};

std::vector<PageRenderer> pageRenderers() {
    std::vector<PageRenderer> found;
    for (const char* name : {"groff", "mandoc"}) {
        if (auto path = testing_support::findOnPath(name)) found.push_back({name, *path});
    }
    return found;
}

// Sets `variable` to the renderers that are here, or ends the test: a failure in CI, a skip
// elsewhere.
#define TOVALINE_REQUIRE_A_PAGE_RENDERER(variable)                           \
    const auto variable = pageRenderers();                                   \
    /* a name it declares: NOLINTNEXTLINE(bugprone-macro-parentheses) */     \
    if (variable.empty()) {                                                  \
        const char* none =                                                   \
            "neither groff (Debian package groff-base) nor mandoc (part of " \
            "macOS; Debian package mandoc) is on PATH";                      \
        if (testing_support::runningInCi())                                  \
            FAIL() << none << "; tools/install-deps.sh installs both";       \
        GTEST_SKIP() << none;                                                \
    }

TEST(ManualPage, RendersWithoutWarnings) {
    TOVALINE_REQUIRE_A_PAGE_RENDERER(renderers);
    for (const auto& renderer : renderers) {
        SCOPED_TRACE(renderer.name);
        const auto checked = renderer.name == "groff"
                                 ? run(renderer.path, {"-ww", "-man", "-z", manualPage})
                                 : run(renderer.path, {"-T", "lint", "-W", "warning", manualPage});
        EXPECT_EQ(checked.status, 0) << describe(checked);
        EXPECT_EQ(checked.out, "");
        EXPECT_EQ(checked.err, "");
    }
}

TEST(ManualPage, ManShowsItWithoutWarnings) {
    TOVALINE_REQUIRE_TOOL(man, "man", "man-db");
    // A page given by its path (-l) and --warnings are man-db's; macOS's man takes neither, and
    // mandoc's check above stands for it there.
    if (!run(man, {"--version"}).out.starts_with("man ")) {
        GTEST_SKIP() << man
                     << " is not man-db's (Debian package man-db), which shows a page by "
                        "its path; mandoc checks the page instead";
    }
    const auto shown = run("/usr/bin/env", {"MANWIDTH=80", man, "--warnings", "-l", manualPage});
    EXPECT_EQ(shown.status, 0) << describe(shown);
    EXPECT_EQ(shown.err, "");
    EXPECT_NE(shown.out.find("keep Homebrew packages current"), std::string::npos) << shown.out;
}

// The page as a reader sees it, as plain UTF-8 text without bold or underlining.
std::string renderedManualPage(const PageRenderer& renderer) {
    if (renderer.name == "groff") {
        const auto rendered = run(renderer.path, {"-man", "-Tutf8", "-P-cbou", manualPage});
        EXPECT_EQ(rendered.status, 0) << describe(rendered);
        return rendered.out;
    }
    // mandoc draws bold and underlining by overstriking, a character and a backspace before
    // the one it marks.
    const auto rendered = run(renderer.path, {"-T", "utf8", manualPage});
    EXPECT_EQ(rendered.status, 0) << describe(rendered);
    return std::regex_replace(rendered.out, std::regex("[^\b]\b"), "");
}

// The page's words, whatever the lines they are set in: words hyphenated at the end of a line
// are joined again, and every run of blanks (justification, line ends, the no-break spaces that
// mandoc sets for "\ ") becomes one space.
std::string wordsOf(const std::string& text) {
    const std::string joined = std::regex_replace(text, std::regex("\u2010\n *"), "");
    return std::regex_replace(joined, std::regex("(\\s|\u00a0)+"), " ");
}

// mandoc, the renderer of macOS, shows the same words as groff, so that the checks of the page's
// contents, made with the first renderer found, hold for either.
TEST(ManualPage, EveryRendererShowsTheSameWords) {
    TOVALINE_REQUIRE_A_PAGE_RENDERER(renderers);
    if (renderers.size() < 2) {
        if (testing_support::runningInCi())
            FAIL() << "tools/install-deps.sh installs groff and mandoc";
        GTEST_SKIP() << "only " << renderers.front().name << " is here, of groff and mandoc";
    }
    const std::string first = wordsOf(renderedManualPage(renderers[0]));
    for (std::size_t i = 1; i < renderers.size(); ++i) {
        EXPECT_EQ(wordsOf(renderedManualPage(renderers[i])), first)
            << renderers[i].name << " and " << renderers[0].name << " differ";
    }
}

// The text of one section: from its heading (alone on a line) to the next heading.
std::string section(const std::string& page, const std::string& heading) {
    const auto start = page.find("\n" + heading + "\n");
    if (start == std::string::npos) return "";
    const auto body = start + heading.size() + 2;
    static const std::regex nextHeading("\n[A-Z][A-Z ]*\n");
    std::smatch match;
    const std::string rest = page.substr(body);
    if (std::regex_search(rest, match, nextHeading))
        return rest.substr(0, static_cast<std::size_t>(match.position(0)));
    return rest;
}

TEST(ManualPage, HasTheSectionsAndFactsUsersLookFor) {
    TOVALINE_REQUIRE_A_PAGE_RENDERER(renderers);
    const std::string page = renderedManualPage(renderers.front());
    struct Case {
        std::string heading;
        std::vector<std::string> mentions;
    };
    const std::vector<Case> cases = {
        {"NAME", {"tovaline"}},
        {"SYNOPSIS", {"tovaline [--force]"}},
        {"DESCRIPTION",
         {"brew outdated --json=v2", "brew upgrade", "Install updates? [Y/N]",
          "No updates available", "Error: failed to run brew"}},
        {"ENVIRONMENT",
         {"COLUMNS", "LINES", "SHELL", "XDG_STATE_HOME", "HOME", "TERM", "HOMEBREW_NO_AUTO_UPDATE",
          "HOMEBREW_NO_ASK", "HOMEBREW_UPGRADE_GREEDY"}},
        {"FILES",
         {"tovaline.json", "~/.local/state/tovaline.json", "lastRunDate", "RFC 3339",
          "tovaline.lock"}},
        {"EXAMPLES", {"~/.zshrc", "~/.bashrc", "~/.bash_profile", "config.fish"}},
    };
    for (const auto& c : cases) {
        const std::string text = section(page, c.heading);
        ASSERT_NE(text, "") << "no section " << c.heading << " in\n" << page;
        const std::string joined = wordsOf(text);
        for (const auto& mention : c.mentions) {
            EXPECT_NE(joined.find(mention), std::string::npos)
                << c.heading << " does not mention " << mention << ":\n"
                << text;
        }
    }
}

// The names in the labels of the entry lines of a section: the help screen's rows
// ("  -h, --help   Show...") and the page's tagged paragraphs ("       -h, --help").
std::set<std::string> labelNames(const std::string& text, const std::string& indent) {
    static const std::regex optionName("--?[a-z][-a-z]*");
    std::set<std::string> names;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(indent + "-", 0) != 0) continue;
        const std::string label = line.substr(0, line.find("  ", indent.size()));
        for (std::sregex_iterator it(label.begin(), label.end(), optionName), end; it != end;
             ++it) {
            names.insert(it->str());
        }
    }
    return names;
}

const std::string entryIndent = "       ";

// Every option of the help screen has its entry, so the page cannot fall behind the binary.
TEST(ManualPage, DocumentsEveryOptionOfTheHelpScreen) {
    TOVALINE_REQUIRE_A_PAGE_RENDERER(renderers);
    const auto help = run("/usr/bin/env", {"COLUMNS=200", TOVALINE_BINARY, "--help"});
    ASSERT_EQ(help.status, 0) << describe(help);
    const std::string options = section(renderedManualPage(renderers.front()), "OPTIONS");
    const auto listed = labelNames(help.out, "  ");
    const auto documented = labelNames(options, entryIndent);
    ASSERT_FALSE(listed.empty()) << "no options in the help screen:\n" << help.out;
    for (const auto& name : listed) {
        EXPECT_EQ(documented.count(name), 1u)
            << "the manual page has no entry for " << name << ":\n"
            << options;
    }
}

// Every name of the command's definition that a user is shown, its help names and the
// completion-script request have their entry, and the page has no entry for a name that the
// command does not know: a new option cannot be left out of the page, nor an old one stay.
TEST(ManualPage, DocumentsEveryOptionOfTheDefinition) {
    TOVALINE_REQUIRE_A_PAGE_RENDERER(renderers);
    const cli::CommandDefinition& definition = update::tovalineDefinition();
    std::set<std::string> defined;
    for (const cli::ArgumentDefinition& argument : definition.arguments) {
        if (argument.visibility != cli::Visibility::Default) continue;
        for (const cli::Name& name : argument.names) defined.insert(name.written());
    }
    for (const cli::BuiltinRequest request :
         {cli::BuiltinRequest::Help, cli::BuiltinRequest::CompletionScript}) {
        for (const cli::Name& name : cli::builtinNames(cli::builtin(request), {&definition})) {
            defined.insert(name.written());
        }
    }
    const std::string options = section(renderedManualPage(renderers.front()), "OPTIONS");
    EXPECT_EQ(labelNames(options, entryIndent), defined) << options;
}

// The page's exit statuses are exactly those the program ends with.
TEST(ManualPage, DocumentsEveryExitStatusOfTheProgram) {
    TOVALINE_REQUIRE_A_PAGE_RENDERER(renderers);
    const std::string statuses = section(renderedManualPage(renderers.front()), "EXIT STATUS");
    std::set<std::string> documented;
    // A tagged paragraph's label, with its text on the same line when the label is short.
    static const std::regex entry("^       ([0-9]+)( .*)?$");
    std::istringstream lines(statuses);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, entry)) documented.insert(match[1]);
    }
    std::set<std::string> defined;
    for (const int status : update::exitStatuses) defined.insert(std::to_string(status));
    EXPECT_EQ(documented, defined) << statuses;
}

// The page says which requests win over stray arguments, and its examples end as it says: help
// and completion scripts are answered whatever unknown options and values stand beside them.
TEST(ManualPage, SaysWhatTheCommandLineDecidesAsTheProgramDoes) {
    TOVALINE_REQUIRE_A_PAGE_RENDERER(renderers);
    const std::string options = wordsOf(section(renderedManualPage(renderers.front()), "OPTIONS"));
    struct Example {
        std::vector<std::string> arguments;
        int status;
    };
    const Example examples[] = {{{"--bogus", "--help"}, 0}, {{"--force=yes", "--help"}, 64}};
    const testing_support::TovalineSandbox sandbox;
    for (const auto& example : examples) {
        std::string line = "tovaline";
        for (const auto& argument : example.arguments) line += " " + argument;
        SCOPED_TRACE(line);
        EXPECT_NE(options.find(line), std::string::npos) << options;
        EXPECT_EQ(sandbox.run(std::nullopt, example.arguments).status, example.status);
    }
}

// Commands in the examples are copied into shells: a dash rendered as a typographic hyphen or
// minus sign, or a curly quote, would break them.
TEST(ManualPage, ExamplesRenderAsPlainAsciiCommands) {
    TOVALINE_REQUIRE_A_PAGE_RENDERER(renderers);
    const std::string examples = section(renderedManualPage(renderers.front()), "EXAMPLES");
    ASSERT_NE(examples, "");
    std::istringstream lines(examples);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("           ", 0) != 0) continue;  // only the indented example lines
        for (const char c : line) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                ADD_FAILURE() << "non-ASCII character in the example line\n" << line;
                break;
            }
        }
    }
}

}  // namespace
