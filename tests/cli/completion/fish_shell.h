#pragma once

// Runs fish on generated completion scripts the way a user's shell would, in a scratch home so
// that fish writes nothing to the user's own configuration or history.

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace fish_testing {

// A fish installation and a scratch home for it: configuration, data and history live in a
// temporary directory, `bin()` comes first on fish's search path, and fish runs in `work()`.
class Fish {
public:
    Fish();

    bool available() const { return !fish_.empty(); }
    const std::string& executable() const { return fish_; }
    std::string home() const { return home_.path(); }
    std::string bin() const { return home_.path() + "/bin"; }
    std::string work() const { return home_.path() + "/work"; }

    // Puts `directory` in front of fish's search path.
    void prependToPath(const std::string& directory) { path_ = directory + ":" + path_; }

    std::vector<std::string> environment() const;

    testing_support::ProgramResult run(const std::vector<std::string>& arguments) const;

    // What a non-interactive fish offers for `line` with `script` loaded: one line per
    // candidate, "candidate<TAB>description" when there is a description, in fish's order.
    // Fails the test when fish reports an error.
    std::string complete(const std::string& script, const std::string& line) const;

private:
    testing_support::TemporaryDirectory home_;
    std::string fish_;
    std::string path_;
};

// An interactive fish on a pseudo-terminal, for completions that ask for the cursor position
// (the command line's cursor is known only to an interactive shell). Each `complete` types the
// line and a key bound to `complete -C`, just as a user would type the line and press Tab.
class InteractiveFish {
public:
    InteractiveFish(const Fish& fish, const std::string& script);
    ~InteractiveFish();
    InteractiveFish(const InteractiveFish&) = delete;
    InteractiveFish& operator=(const InteractiveFish&) = delete;

    bool started() const { return started_; }
    // Candidates as `Fish::complete` gives them; empty with a test failure on a time-out.
    std::string complete(const std::string& line);

private:
    bool waitForFile(const std::string& path);
    void type(const std::string& keys);

    const Fish& fish_;
    int master_ = -1;
    pid_t child_ = -1;
    bool started_ = false;
};

// `text` as a fish single-quoted word.
std::string fishQuoted(const std::string& text);

}  // namespace fish_testing
