#pragma once

// A terminal that reflows its contents when it is resized, as most terminal emulators do, and on
// which keys are typed as a user types them: a tmux server of its own (its own socket, no
// configuration) with one session, "t", driven by its commands.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace testing_support {

class TmuxSession {
public:
    // TERM is xterm in the session, whatever `environment` says.
    TmuxSession(std::string tmux, std::string socket,
                std::map<std::string, std::string> environment);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    ProgramResult command(std::vector<std::string> arguments) const;
    // The pane's rows as they are shown, those scrolled into its history first, without their
    // trailing blanks and without the empty rows at the end; joined: wrapped rows as one line.
    std::string screen(bool joined = false) const;
    // Waits for the screen to show what `shown` looks for; false when it never did.
    bool waitFor(const std::function<bool(const std::string&)>& shown, bool joined = false) const;
    // The width of the pane's terminal as the program in it sees it.
    int columns() const;

private:
    std::string tmux_;
    std::string socket_;
    std::map<std::string, std::string> environment_;
};

// A tmux session that runs `script` (a shell's, with tovaline as "$0") in a pane `columns` wide
// and 24 rows high, each in a server of its own so that none meets the end of the one before.
std::unique_ptr<TmuxSession> tmuxRunning(const std::string& tmux, const std::string& socket,
                                         const std::map<std::string, std::string>& environment,
                                         int columns, const std::string& script);

}  // namespace testing_support
