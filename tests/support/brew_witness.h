#pragma once

// For tests that run the brew stand-in that tells what reached it (tests/support/brew_witness):
// its log read line by line, and signals sent from where a user's `kill PID` would come.

#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

// The stand-in's path, for a PATH of a test's own (as bin/brew) or to run it directly.
inline const char* brewWitness() { return BREW_WITNESS_BINARY; }

// The lines of the stand-in's log so far.
std::vector<std::string> witnessLog(const std::string& log);
// How many lines of the log are `line`.
std::size_t linesOf(const std::string& log, const std::string& line);
// Waits (half a minute at most) until the log has a line that is `line`; false when it never did.
bool waitForLine(const std::string& log, const std::string& line);
// The same for a line that begins with `start`.
bool waitForLineStarting(const std::string& log, const std::string& start);

// Sends `signal` to `target` from a new process in a process group of its own, as a `kill PID`
// typed in another terminal does: neither the target's parent nor in its group or the parent's.
void signalFromElsewhere(pid_t target, int signal);

}  // namespace testing_support
