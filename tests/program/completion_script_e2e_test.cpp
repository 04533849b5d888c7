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

// Built once, on the first call, and shared by reference. The entries also fix how the shell is
// chosen: a name on the line wins over SHELL, as with '=zsh' under '/bin/bash'. Otherwise the last
// part of SHELL counts, with extra slashes ignored, so '//usr//bin/zsh/' means zsh and a bare
// 'fish' works too.
const std::vector<ShippedScript>& shippedScripts() {
    static const std::vector<ShippedScript> scripts = {
        {"tovaline/completion.bash",
         cli::generateBashScript,
         {
             {{"--generate-completion-script", "bash"}, {}},
             {{"--generate-completion-script=bash"}, {}},
             {{"--force", "--generate-completion-script", "bash", "--help"}, {}},
             {{"--generate-completion-script"}, {{"SHELL", "/usr/local/bin/bash"}}},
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
             {{"--generate-completion-script"}, {{"SHELL", "/usr/local/bin/fish"}}},
             {{"--generate-completion-script", "--force"}, {{"SHELL", "fish"}}},
         }},
    };
    return scripts;
}

// Runs the generators without the program, so a failure here points at the definition or a
// generator, and one in the next test alone at the way the program answers.
TEST(CompletionScriptEndToEnd, DefinitionGivesTheShippedScripts) {
    const cli::ToolDescription description = cli::describeTool({&update::tovalineDefinition()});
    for (const auto& script : shippedScripts()) {
        SCOPED_TRACE(script.golden);
        testing_support::expectGolden(script.golden, script.generate(description));
    }
}

TEST(CompletionScriptEndToEnd, ProgramPrintsTheScriptAndOneLineFeed) {
    for (const auto& script : shippedScripts()) {
        // The golden files hold what the generators return; the program ends its output with one
        // more line feed.
        const std::string expected = testing_support::readGolden(script.golden) + "\n";
        for (const auto& request : script.requests) {
            // Only a label for failure messages; the program gets the arguments as a vector, never
            // this text.
            std::string line;
            for (const auto& argument : request.arguments) line += " " + argument;
            for (const auto& [name, value] : request.environment) line += " " + name + "=" + value;
            SCOPED_TRACE("tovaline" + line);
            // A home of its own, so that nothing the program might touch is the user's.
            testing_support::TemporaryDirectory home;
            // A copy, since the request belongs to the shared table and HOME and PATH are added to
            // it.
            std::map<std::string, std::string> environment = request.environment;
            environment["HOME"] = home.path();
            environment["PATH"] = "/usr/bin:/bin";
            const auto result = testing_support::runProgram({.program = TOVALINE_BINARY,
                                                             .arguments = request.arguments,
                                                             .environment = environment,
                                                             .input = {},
                                                             .workingDirectory = home.path(),
                                                             .argv0 = {}});
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.out, expected);
        }
    }
}

}  // namespace
