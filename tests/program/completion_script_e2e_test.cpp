// The completion scripts as the built program prints them, and as tovaline's own definition
// gives them.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/completion/bash_script.h"
#include "cli/completion/fish_script.h"
#include "cli/completion/zsh_script.h"
#include "cli/description.h"
#include "support/golden.h"
#include "support/run_program.h"
#include "update/tovaline_command.h"

namespace {

// One call of the program; a variable such as SHELL is listed only where it matters to the case.
struct Request {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
};

// Ties three things together: the stored text, the function that makes it from a description, and
// the calls that must print it. Both tests below walk this table, so a new shell or a new form of
// request needs only a new entry.
struct ShippedScript {
    const char* golden;
    std::string (*generate)(const cli::ToolDescription&);
    // Every form in which a user may ask for this shell's script.
    std::vector<Request> requests;
};

const std::vector<ShippedScript>& shippedScripts() {
    static const std::vector<ShippedScript> scripts = {
        {"tovaline/completion.bash",
         cli::generateBashScript,
         {
             {{"--generate-completion-script", "bash"}, {}},
             {{"--generate-completion-script=bash"}, {}},
             {{"--force", "--generate-completion-script", "bash", "--help"}, {}},
             {{"--generate-completion-script"}, {{"SHELL", "/usr/local/bin/bash"}}},
             {{"--generate-completion-script", "--force"}, {{"SHELL", "/usr/local/bin/bash"}}},
         }},
        {"tovaline/completion.zsh",
         cli::generateZshScript,
         {
             {{"--generate-completion-script", "zsh"}, {}},
             {{"--generate-completion-script=zsh"}, {{"SHELL", "/bin/bash"}}},
             {{"--help", "--generate-completion-script", "zsh", "--bogus"}, {}},
             {{"--generate-completion-script"}, {{"SHELL", "/bin/zsh"}}},
             // The word after the option is an option, so the shell comes from SHELL.
             {{"--generate-completion-script", "--force"}, {{"SHELL", "//usr//bin/zsh/"}}},
         }},
        {"tovaline/completion.fish",
         cli::generateFishScript,
         {
             {{"--generate-completion-script", "fish"}, {}},
             {{"--generate-completion-script=fish"}, {{"SHELL", "/bin/zsh"}}},
             {{"--help", "--generate-completion-script", "fish", "--bogus"}, {}},
             {{"--force", "--generate-completion-script", "fish", "--help"}, {}},
             {{"--generate-completion-script"}, {{"SHELL", "/usr/local/bin/fish"}}},
             {{"--generate-completion-script", "--force"}, {{"SHELL", "fish"}}},
         }},
    };
    return scripts;
}

// The script as tovaline's definition gives it: what the golden file holds.
std::string scriptOf(const ShippedScript& script) {
    return script.generate(cli::describeTool({&update::tovalineDefinition()}));
}

// The request as a user would type it.
std::string typed(const Request& request) {
    std::string line = "tovaline";
    for (const auto& argument : request.arguments) line += " " + argument;
    for (const auto& [name, value] : request.environment) line += " " + name + "=" + value;
    return line;
}

// The built program's answer to the request, in a home of its own, so that nothing the program
// might touch is the user's.
testing_support::ProgramResult run(const Request& request) {
    testing_support::TemporaryDirectory home;
    std::map<std::string, std::string> environment = request.environment;
    environment["HOME"] = home.path();
    environment["PATH"] = "/usr/bin:/bin";
    return testing_support::runProgram({.program = TOVALINE_BINARY,
                                        .arguments = request.arguments,
                                        .environment = environment,
                                        .input = {},
                                        .workingDirectory = home.path(),
                                        .argv0 = {}});
}

TEST(CompletionScriptEndToEnd, DefinitionGivesTheShippedScripts) {
    for (const auto& script : shippedScripts()) {
        SCOPED_TRACE(script.golden);
        testing_support::expectGolden(script.golden, scriptOf(script));
    }
}

TEST(CompletionScriptEndToEnd, ProgramPrintsTheScriptAndOneLineFeed) {
    for (const auto& script : shippedScripts()) {
        const std::string expected = scriptOf(script) + "\n";
        for (const auto& request : script.requests) {
            SCOPED_TRACE(typed(request));
            const auto result = run(request);
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.out, expected);
        }
    }
}

// A request for a shell without a script is a usage error; so is every completion callback,
// since tovaline has no completion routines of its own.
TEST(CompletionScriptEndToEnd, ProgramReportsWhatItCannotAnswer) {
    const std::string usage =
        "Usage: tovaline [--force]\n"
        "  See 'tovaline --help' for more information.\n";
    const std::string shells =
        "Please use --generate-completion-script=<shell> with one of:\n"
        "    zsh bash fish\n";
    const std::string undetected = "Error: Can't autodetect a supported shell.\n" + shells + usage;
    const std::string invalidState =
        "Error: Internal error. Invalid state while parsing command-line arguments.\n" + usage;
    struct Case {
        Request request;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{{"--generate-completion-script"}, {{"SHELL", "/bin/tcsh"}}}, undetected},
        {{{"--generate-completion-script"}, {}}, undetected},
        {{{"--generate-completion-script", "BASH"}, {}},
         "Error: Can't generate completion scripts for 'BASH'.\n" + shells + usage},
        {{{"---completion", "--", "--force"}, {{"COMPLETION_SHELL", "bash"}}}, invalidState},
        {{{"---completion"}, {}}, invalidState},
        {{{"---completion", "help", "--", "subcommands", "0", "0"}, {}}, invalidState},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(typed(c.request));
        const auto result = run(c.request);
        EXPECT_EQ(result.status, 64);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
