// tovaline's own JSON description, as the built program prints it.

#include "cli/dump.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>

#include "support/golden.h"
#include "support/json_keys.h"
#include "support/run_program.h"
#include "support/tovaline_sandbox.h"
#include "update/tovaline_command.h"

namespace {

TEST(TovalineDump, PrintsItsDescriptionAndTouchesNothing) {
    testing_support::TovalineSandbox sandbox;
    // No brew on the path: the dump must not need it.
    sandbox.environment["PATH"] = "/nonexistent";
    const auto result = sandbox.run(std::nullopt, {"--experimental-dump-help"});

    ASSERT_GE(result.out.size(), 1u);
    EXPECT_EQ(result.out.back(), '\n');
    const std::string document = result.out.substr(0, result.out.size() - 1);
    testing_support::expectGolden("tovaline/dump.json", document);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(sandbox.untouched()) << "the daily-run record was touched";

    boost::system::error_code error;
    boost::json::parse(document, error);
    EXPECT_FALSE(error) << error.message();
    testing_support::expectKeysSortedAndNoNull(document);

    // The program dumps its real definition, not a copy of it.
    EXPECT_EQ(document, cli::renderDump(cli::CommandPath{&update::tovalineDefinition()}));
}

TEST(TovalineDump, OtherRequestsOnTheLine) {
    struct Case {
        std::vector<std::string> arguments;
        bool dumps;
    };
    const std::vector<Case> cases = {
        {{"--experimental-dump-help=x"}, true},
        {{"--force", "--experimental-dump-help", "--bogus"}, true},
        {{"--experimental-dump-help", "--help"}, false},
        {{"--help-hidden", "--experimental-dump-help"}, false},
        {{"--", "--experimental-dump-help"}, false},
    };
    // The dump that the test above holds to the golden file.
    const std::string dump =
        cli::renderDump(cli::CommandPath{&update::tovalineDefinition()}).value_or("");
    for (const auto& c : cases) {
        testing_support::TovalineSandbox sandbox;
        sandbox.environment["PATH"] = "/nonexistent";
        sandbox.environment["COLUMNS"] = "80";
        const auto result = sandbox.run(std::nullopt, c.arguments);
        EXPECT_EQ(result.out == dump + "\n", c.dumps) << c.arguments.front();
        EXPECT_TRUE(sandbox.untouched()) << c.arguments.front();
    }
}

}  // namespace
