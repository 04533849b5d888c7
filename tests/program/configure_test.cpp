// The configurations of the build that cannot work stop at configure time, with a sentence that
// says what to set, rather than at the link or in a build that half works. Each case configures
// the project afresh in a directory of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "program/cmake_command.h"
#include "support/run_program.h"

namespace {

using testing_support::ProgramResult;
using testing_support::TemporaryDirectory;

struct Refusal {
    const char* name;
    std::vector<std::string> options;
    std::string sentence;  // part of the error CMake prints
};

// Builds for Apple's systems are configured here through a toolchain file that names the system
// Darwin and vouches for the compilers, which then need not link for it: project() defines APPLE,
// as on a Mac, and the options' checks come right after it.
constexpr const char* appleToolchain =
    "set(CMAKE_SYSTEM_NAME Darwin)\n"
    "set(CMAKE_C_COMPILER_WORKS TRUE)\n"
    "set(CMAKE_CXX_COMPILER_WORKS TRUE)\n";

const std::vector<Refusal> refusals = {
    {"StaticOnApple",
     {"-DCMAKE_TOOLCHAIN_FILE=@TOOLCHAIN@", "-DTOVALINE_STATIC=ON", "-DTOVALINE_BUILD_TESTS=OFF"},
     "TOVALINE_STATIC=ON links the binary fully statically, which Apple systems cannot"},
    {"TheRecordStoreOptionThatIsGone",
     {"-DTOVALINE_RECORD_STORE=file", "-DTOVALINE_MAC_PARTS=ON", "-DTOVALINE_BUILD_TESTS=OFF"},
     "TOVALINE_RECORD_STORE is gone: the record is kept in the user defaults with the Mac's parts"},
    {"TestsWithoutGoogleTest",
     {"-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"},
     "To build without the tests, configure with -DTOVALINE_BUILD_TESTS=OFF"},
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

// CMake wraps a message's lines: its words are compared, whatever the line breaks.
std::string wordsOf(const std::string& text) {
    std::string words;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\n';
        if (blank && (words.empty() || words.back() == ' ')) continue;
        words += blank ? ' ' : c;
    }
    return words;
}

class ConfigureRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(ConfigureRefuses, WithASentence) {
    const Refusal& refusal = GetParam();
    const TemporaryDirectory build;
    const std::string toolchain = build.path() + "/apple.cmake";
    testing_support::writeFile(toolchain, appleToolchain);
    testing_support::ProgramRun configure;
    configure.program = testing_support::cmakeCommand();
    configure.arguments = {"-S", TOVALINE_SOURCE_DIR, "-B", build.path() + "/tree"};
    for (std::string option : refusal.options) {
        if (const auto at = option.find("@TOOLCHAIN@"); at != std::string::npos)
            option.replace(at, std::string("@TOOLCHAIN@").size(), toolchain);
        configure.arguments.push_back(option);
    }
    const ProgramResult result = testing_support::runProgram(configure);
    EXPECT_NE(result.status, 0) << result.out << result.err;
    EXPECT_NE(wordsOf(result.err).find(refusal.sentence), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Options, ConfigureRefuses, ::testing::ValuesIn(refusals),
                         [](const auto& refused) { return std::string(refused.param.name); });

#ifndef __APPLE__
// Outside Apple systems the Mac's parts are built against the tests' stand-ins, which keep the
// user's domains in the build directory: without the tests such a build is configured (as the
// formula's check of the binary needs it), but it refuses to be installed, before it writes
// anything.
TEST(MacPartsAgainstTheStandIns, AreNeverInstalled) {
    const TemporaryDirectory work;
    const std::string tree = work.path() + "/tree";
    const std::string prefix = work.path() + "/prefix";
    testing_support::ProgramRun configure;
    configure.program = testing_support::cmakeCommand();
    configure.arguments = {"-S", TOVALINE_SOURCE_DIR, "-B", tree};
    configure.arguments.emplace_back("-DTOVALINE_MAC_PARTS=ON");
    configure.arguments.emplace_back("-DTOVALINE_BUILD_TESTS=OFF");
    const ProgramResult configured = testing_support::runProgram(configure);
    ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
    EXPECT_NE(configured.out.find("this build is for testing only"), std::string::npos)
        << configured.out;
    testing_support::ProgramRun install;
    install.program = testing_support::cmakeCommand();
    install.arguments = {"--install", tree, "--prefix", prefix};
    const ProgramResult installed = testing_support::runProgram(install);
    EXPECT_NE(installed.status, 0) << installed.out << installed.err;
    EXPECT_NE(wordsOf(installed.err).find("it is for testing only, and not to be installed"),
              std::string::npos)
        << installed.err;
    EXPECT_FALSE(std::filesystem::exists(prefix));
}
#endif

}  // namespace
