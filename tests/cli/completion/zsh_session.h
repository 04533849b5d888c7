#pragma once

// Completes a partial command line in a real interactive zsh, the way a user pressing Tab would:
// the script is put on the function path and loaded by compinit, the line is typed into a
// pseudo-terminal, and every candidate that reaches compadd is recorded.

#include <string>
#include <vector>

namespace testing_support {

struct ZshCompletionRequest {
    std::string script;                        // the completion script, as generated
    std::string commandName;                   // the command it completes ("#compdef" names it)
    std::string line;                          // the text typed before Tab
    std::vector<std::string> pathDirectories;  // put in front of PATH, for the command itself
    std::vector<std::string> setUpLines;       // extra zsh lines run before typing (zstyle ...)
    std::string workingDirectory;              // empty: a fresh empty directory
};

struct ZshCompletion {
    bool finished = false;              // the completion ran to its end within the time limit
    std::vector<std::string> matches;   // the candidates compadd accepted, sorted, no duplicates
    std::vector<std::string> displays;  // the listing lines that came with them, as given
    std::string buffer;                 // the command line after the completion
    std::string errors;                 // what the completion wrote to standard error
    std::string diagnostics;            // the driver's output and the session log, for failures
};

// Never waits long: every step has a time limit inside the driver, and a watchdog ends it.
ZshCompletion completeInZsh(const ZshCompletionRequest& request);

// Runs `zsh -n` on the script; empty when it is valid, otherwise zsh's complaint.
std::string zshSyntaxErrors(const std::string& script);

}  // namespace testing_support
