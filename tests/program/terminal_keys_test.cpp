// The built binary on a terminal while it waits for brew, and the keys a user presses meanwhile:
// an answer typed ahead, Ctrl-C and Ctrl-\, Ctrl-Z and fg. The terminals are a pseudo-terminal
// and tmux, which echoes ^C as terminals do, and runs job control for an interactive bash. brew is
// the stand-in that reports what reached it (tests/support/brew_witness).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fault_process.h"
#include "support/brew_witness.h"
#include "support/pseudo_terminal.h"
#include "support/run_program.h"
#include "support/tmux_session.h"
#include "support/tools_on_path.h"
#include "support/tovaline_sandbox.h"

namespace {

using testing_support::contentsOf;

const std::string twoFormulae = R"({"formulae":[{"name":"a"},{"name":"b"}],"casks":[]})";

class TerminalKeys : public ::testing::Test, protected testing_support::TovalineSandbox {
protected:
    void SetUp() override {
        useHeldWitness();
        report(twoFormulae);
    }

    bool brewIsReady() const {
        return testing_support::waitForLineStarting(brewLogPath(), "parent ");
    }
    std::size_t brewGot(const std::string& name) const {
        return testing_support::linesOf(brewLogPath(), "got " + name);
    }
};

bool shows(const std::string& screen, const std::string& text) {
    return screen.find(text) != std::string::npos;
}

TEST_F(TerminalKeys, AnAnswerTypedBeforeTheQuestionAnswersNothing) {
    // A yes typed while brew is asked, before anything was shown, is thrown away once the
    // question is shown: only what is typed after that answers.
    testing_support::PseudoTerminal terminal(80, 24);
    fault_process::Launch launch;
    launch.argv = {TOVALINE_BINARY};
    launch.environment = environment;
    launch.environment["TERM"] = "xterm";
    fault_process::onTerminal(launch, terminal);
    const pid_t pid = fault_process::start(launch);
    ASSERT_TRUE(brewIsReady());
    terminal.typeAhead("y\n");
    letGo("outdated");
    letGo("upgrade");
    const auto ended =
        fault_process::answerOnTerminal(terminal, pid, "Install updates? [Y/N] ", "n\n");
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, 0);
    EXPECT_EQ(testing_support::linesOf(brewLogPath(), "upgrade"), 0u);
}

TEST_F(TerminalKeys, CtrlCAndCtrlBackslashReachBrewOnceAndTakeTheLineOffAtOnce) {
    TOVALINE_REQUIRE_TOOL(tmux, "tmux", "tmux");
    // The terminal sends the key's signal to brew and tovaline alike, and echoes it over the line
    // where the cursor waits: tovaline passes nothing on, takes the line off at once though brew
    // goes on (it catches the signal here, as a brew that ignores it would go on), and ends by
    // the signal once brew has ended, leaving the row as the text before the line left it (where
    // the shell says "Quit"). The shell traps the signals, so that the pane stays.
    struct Case {
        const char* key;
        int signal;
        const char* name;
        std::string screen;
    };
    const Case cases[] = {{"C-c", SIGINT, "INT", "Welcome.\n"},
                          {"C-\\", SIGQUIT, "QUIT", "Welcome. Quit\n"}};
    int sessions = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        std::filesystem::remove(brewLogPath());
        std::filesystem::remove(brewLogPath() + ".shell");
        std::filesystem::remove(root() + "/go.outdated");
        const auto session = testing_support::tmuxRunning(
            tmux, root() + "/tmux-" + std::to_string(++sessions), environment, 80,
            "ulimit -c 0; trap 'echo trapped >> \"$FAKE_BREW_LOG.shell\"' INT QUIT; "
            "printf 'Welcome. '; \"$0\" --force; echo \"status $?\" >> \"$FAKE_BREW_LOG.shell\"; "
            "sleep 60");
        ASSERT_TRUE(session->waitFor([](const std::string& screen) {
            return shows(screen, "Checking");
        })) << session->screen();
        ASSERT_EQ(session->command({"send-keys", "-t", "t", c.key}).status, 0);
        ASSERT_TRUE(testing_support::waitForLine(brewLogPath(), std::string("got ") + c.name));
        EXPECT_TRUE(session->waitFor([](const std::string& screen) {
            return screen == "Welcome.\n";
        })) << session->screen();
        EXPECT_EQ(testing_support::linesOf(brewLogPath(), "done"), 0u) << "brew had ended";
        letGo("outdated");
        ASSERT_TRUE(session->waitFor([&](const std::string&) {
            return shows(contentsOf(brewLogPath() + ".shell"), "status");
        })) << session->screen();
        EXPECT_EQ(session->screen(), c.screen);
        EXPECT_TRUE(
            shows(contentsOf(brewLogPath() + ".shell"), "status " + std::to_string(128 + c.signal)))
            << contentsOf(brewLogPath() + ".shell");
        EXPECT_EQ(brewGot(c.name), 1u);
        EXPECT_EQ(record().stored(), std::nullopt) << record().where();
    }
}

TEST_F(TerminalKeys, CtrlZTakesTheLineOffAndFgShowsItAgainWhereTheCursorIsThen) {
    TOVALINE_REQUIRE_TOOL(tmux, "tmux", "tmux");
    TOVALINE_REQUIRE_TOOL(bash, "bash", "bash");
    // In an interactive bash, as a user has it: the stopped job leaves nothing of the line, and
    // once it is continued the line, and then the summary, are written where the cursor is then,
    // after the shell's lines, none of which is overwritten.
    environment["PS1"] = "$ ";
    environment["HISTFILE"] = root() + "/history";
    environment["TOVALINE"] = TOVALINE_BINARY;
    const testing_support::TmuxSession session(tmux, root() + "/tmux", environment);
    ASSERT_EQ(session
                  .command({"new-session", "-d", "-s", "t", "-x", "80", "-y", "24", bash, "--norc",
                            "--noprofile", "-i"})
                  .status,
              0);
    ASSERT_TRUE(session.waitFor([](const std::string& screen) { return shows(screen, "$"); }))
        << session.screen();
    ASSERT_EQ(session.command({"send-keys", "-t", "t", "-l", "\"$TOVALINE\" --force"}).status, 0);
    ASSERT_EQ(session.command({"send-keys", "-t", "t", "Enter"}).status, 0);
    ASSERT_TRUE(session.waitFor([](const std::string& screen) {
        return shows(screen, "Checking");
    })) << session.screen();

    ASSERT_EQ(session.command({"send-keys", "-t", "t", "C-z"}).status, 0);
    ASSERT_TRUE(session.waitFor([](const std::string& screen) { return shows(screen, "Stopped"); }))
        << session.screen();
    const std::string stopped = session.screen();
    EXPECT_FALSE(shows(stopped, "ecking")) << stopped;

    ASSERT_EQ(session.command({"send-keys", "-t", "t", "-l", "fg"}).status, 0);
    ASSERT_EQ(session.command({"send-keys", "-t", "t", "Enter"}).status, 0);
    ASSERT_TRUE(session.waitFor([](const std::string& screen) {
        return shows(screen, "Checking");
    })) << session.screen();
    letGo("outdated");
    ASSERT_TRUE(session.waitFor([](const std::string& screen) {
        return shows(screen, "Install updates? [Y/N]");
    })) << session.screen();
    const std::string screen = session.screen();
    // What the shell wrote while the job was stopped stands as it was, and the summary follows.
    const std::string before = stopped.substr(0, stopped.find_last_not_of("$ \n") + 1);
    EXPECT_TRUE(screen.starts_with(before)) << "stopped:\n" << stopped << "then:\n" << screen;
    const std::size_t fg = screen.find("$ fg\n");
    ASSERT_NE(fg, std::string::npos) << screen;
    EXPECT_TRUE(screen.substr(fg).ends_with("2 formula updates\n\nInstall updates? [Y/N]\n"))
        << screen;
    EXPECT_FALSE(shows(screen, "ecking")) << screen;
    (void)session.command({"send-keys", "-t", "t", "n", "Enter"});
}

}  // namespace
