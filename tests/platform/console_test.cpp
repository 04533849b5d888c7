#include "platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "support/pseudo_terminal.h"
#include "support/run_program.h"

namespace {

// Puts `source` on this process's standard input for the life of the object.
class StandardInputFrom {
public:
    explicit StandardInputFrom(int source) : saved_(dup(STDIN_FILENO)) {
        dup2(source, STDIN_FILENO);
        close(source);
    }
    ~StandardInputFrom() {
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }
    StandardInputFrom(const StandardInputFrom&) = delete;
    StandardInputFrom& operator=(const StandardInputFrom&) = delete;

private:
    int saved_;
};

std::string readRest() {
    std::string rest;
    char buffer[4096];
    ssize_t got;
    while ((got = read(STDIN_FILENO, buffer, sizeof buffer)) > 0) {
        rest.append(buffer, static_cast<std::size_t>(got));
    }
    return rest;
}

TEST(SystemConsole, ReadsOneLineKeepsItsStartAndLeavesTheRestForTheNextReader) {
    struct Case {
        std::string input;
        std::size_t keep;
        std::optional<std::string> line;
        std::string rest;
    };
    // More than a pipe holds; a line is read no further than its first 4 KiB, more than a
    // terminal's line holds, which is a line of 4095 bytes and its line feed.
    const std::string longAnswer = "y" + std::string(200000, 'x');
    const std::string longest = "y" + std::string(4094, 'x');
    const Case cases[] = {
        {"", 8, std::nullopt, ""},
        {"\n", 8, "", ""},
        {"y\n", 8, "y", ""},
        {"y\nmore\n", 8, "y", "more\n"},
        {"y\r\nmore", 8, "y", "more"},
        {"last", 8, "last", ""},
        {"y\r", 8, "y\r", ""},  // without a line feed the return is part of the line
        {"a\rb\n", 8, "a\rb", ""},
        {"ab\r\n", 2, "ab", ""},
        {"a\r\n", 2, "a", ""},
        {"abc\r\n", 2, "ab", ""},
        {"\r\n", 1, "", ""},
        {longAnswer + "\r\nnext\n", 2, "yx", longAnswer.substr(4096) + "\r\nnext\n"},
        {longAnswer, 2, "yx", longAnswer.substr(4096)},
        {longest + "\nnext\n", 2, "yx", "next\n"},
        {longest + "x\nnext\n", 2, "yx", "\nnext\n"},
        {std::string(5000, '\0'), 2, std::string(2, '\0'), std::string(904, '\0')},
    };
    testing_support::TemporaryDirectory temporary;
    for (const char* source : {"a regular file", "a pipe"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(source) + ": " + c.input.substr(0, 12));
            std::thread writer;
            int from = -1;
            if (source == std::string("a pipe")) {
                int ends[2];
                ASSERT_EQ(pipe(ends), 0);
                from = ends[0];
                writer = std::thread([&c, end = ends[1]] {
                    std::size_t written = 0;
                    while (written < c.input.size()) {
                        const ssize_t w =
                            write(end, c.input.data() + written, c.input.size() - written);
                        if (w <= 0) break;
                        written += static_cast<std::size_t>(w);
                    }
                    close(end);
                });
            } else {
                const std::string path = temporary.path() + "/input";
                testing_support::writeFile(path, c.input);
                from = open(path.c_str(), O_RDONLY);
                ASSERT_GE(from, 0);
            }
            {
                StandardInputFrom input(from);
                EXPECT_EQ(platform::SystemConsole().readLine(c.keep), c.line);
                EXPECT_EQ(readRest(), c.rest);
            }
            if (writer.joinable()) writer.join();
        }
    }
}

TEST(SystemConsole, WaitsForTheLineOnANonBlockingDescriptorAndLeavesItSo) {
    // Another program on the same terminal, or one that crashed, may have left the descriptor
    // non-blocking: an answer that has not come yet has not ended.
    for (const char* source : {"a pipe", "a terminal"}) {
        SCOPED_TRACE(source);
        std::optional<testing_support::PseudoTerminal> terminal;
        int reading = -1;
        int writing = -1;
        if (source == std::string("a pipe")) {
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            reading = ends[0];
            writing = ends[1];
        } else {
            terminal.emplace(80, 24);
            reading = dup(terminal->terminal());
            terminal->closeTerminal();
        }
        ASSERT_EQ(fcntl(reading, F_SETFL, fcntl(reading, F_GETFL) | O_NONBLOCK), 0);
        // The answer comes late, when the read has long found nothing there (and if it came
        // early on a slow machine, the line is still read as it should be).
        std::thread user([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (terminal) {
                terminal->type("y\nmore\n");
            } else {
                EXPECT_EQ(write(writing, "y\nmore\n", 7), 7);
                close(writing);
            }
        });
        {
            StandardInputFrom input(dup(reading));
            EXPECT_EQ(platform::SystemConsole().readLine(8), "y");
            EXPECT_NE(fcntl(STDIN_FILENO, F_GETFL) & O_NONBLOCK, 0);
        }
        user.join();
        // The rest is left for whoever reads next.
        char rest[16] = {};
        EXPECT_EQ(read(reading, rest, sizeof rest), 5);
        EXPECT_EQ(std::string(rest), "more\n");
        close(reading);
    }
}

TEST(SystemConsole, DiscardsWhatWasTypedAheadOnATerminalAndNothingElsewhere) {
    for (const char* source : {"a terminal", "a pipe"}) {
        SCOPED_TRACE(source);
        const bool onTerminal = source == std::string("a terminal");
        std::optional<testing_support::PseudoTerminal> terminal;
        int ends[2] = {-1, -1};
        int reading = -1;
        if (onTerminal) {
            terminal.emplace(80, 24);
            reading = dup(terminal->terminal());
            terminal->type("ls -la\n");
        } else {
            ASSERT_EQ(pipe(ends), 0);
            reading = ends[0];
            ASSERT_EQ(write(ends[1], "y\n", 2), 2);
        }
        // Whatever was typed has reached the terminal's input.
        pollfd readable{reading, POLLIN, 0};
        ASSERT_EQ(poll(&readable, 1, 20000), 1);
        StandardInputFrom input(dup(reading));
        platform::SystemConsole console;
        console.discardTypedAhead();
        if (terminal) terminal->type("y\n");
        EXPECT_EQ(console.readLine(8), "y");
        close(reading);
        if (ends[1] >= 0) close(ends[1]);
    }
}

// Puts `target` on standard output, writes to it and closes it, and ends the process with how
// that went: 0 delivered, 1 the reader gone, 2 failed (the errno on standard error).
[[noreturn]] void writeAndCloseOnto(int target) {
    std::signal(SIGPIPE, SIG_IGN);
    dup2(target, STDOUT_FILENO);
    close(target);
    platform::SystemConsole console;
    console.writeOut(std::string(100000, 'x'));
    const platform::OutputState closed = console.closeOut();
    switch (closed.state) {
        case platform::OutputState::State::Delivered:
            std::_Exit(0);
        case platform::OutputState::State::ReaderGone:
            std::_Exit(1);
        case platform::OutputState::State::Failed:
            std::fprintf(stderr, "%d", closed.failure);
            std::_Exit(2);
    }
    std::_Exit(3);
}

// A reader that has gone is the console's own state, told apart from a failure to write.
TEST(SystemConsoleDeathTest, TellsAReaderThatHasGoneFromAFailure) {
    EXPECT_EXIT(writeAndCloseOnto(open("/dev/null", O_WRONLY)), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            int ends[2];
            if (pipe(ends) != 0) std::_Exit(4);
            close(ends[0]);
            writeAndCloseOnto(ends[1]);
        },
        testing::ExitedWithCode(1), "");
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full to fail a write";
    EXPECT_EXIT(writeAndCloseOnto(open("/dev/full", O_WRONLY)), testing::ExitedWithCode(2),
                "^" + std::to_string(ENOSPC) + "$");
}

}  // namespace
