// The zsh script as the built program prints it, and as tovaline's own definition gives it.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/description.h"
#include "cli/zsh_script.h"
#include "support/golden.h"
#include "support/run_program.h"
#include "update/tovaline_command.h"

namespace {

const char* const kGolden = "tovaline/completion.zsh";

TEST(ZshScriptEndToEnd, DefinitionGivesTheListedScript) {
    testing_support::expectGolden(
        kGolden, cli::generateZshScript(cli::describeTool({&update::tovalineDefinition()})));
}

TEST(ZshScriptEndToEnd, ProgramPrintsTheScriptAndOneLineFeed) {
    const std::string expected =
        testing_support::readFile(std::string(TOVALINE_GOLDEN_DIR) + "/" + kGolden) + "\n";
    struct Case {
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
    };
    const std::vector<Case> cases = {
        {{"--generate-completion-script", "zsh"}, {}},
        {{"--generate-completion-script=zsh"}, {{"SHELL", "/bin/bash"}}},
        {{"--help", "--generate-completion-script", "zsh", "--bogus"}, {}},
        {{"--generate-completion-script"}, {{"SHELL", "/bin/zsh"}}},
        // The word after the option is an option, so the shell comes from SHELL.
        {{"--generate-completion-script", "--force"}, {{"SHELL", "//usr//bin/zsh/"}}},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& argument : c.arguments) line += " " + argument;
        SCOPED_TRACE("tovaline" + line);
        // A home of its own, so that nothing the program might touch is the user's.
        testing_support::TemporaryDirectory home;
        std::map<std::string, std::string> environment = c.environment;
        environment["HOME"] = home.path();
        environment["PATH"] = "/usr/bin:/bin";
        const auto result = testing_support::runProgram({.program = TOVALINE_BINARY,
                                                         .arguments = c.arguments,
                                                         .environment = environment,
                                                         .input = {},
                                                         .workingDirectory = home.path(),
                                                         .argv0 = {}});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, expected);
    }
}

}  // namespace
