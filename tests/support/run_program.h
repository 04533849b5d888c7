#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
    std::string out;
    std::string err;
    int status = -1;  // exit status, or -1 when the program did not exit normally
    int signal = 0;   // the terminating signal, when there was one
};

struct ProgramRun {
    std::string program;                 // path of the executable
    std::vector<std::string> arguments;  // without the program name
    // The whole environment of the child. Nothing: the test process's own environment.
    std::optional<std::map<std::string, std::string>> environment;
    std::optional<std::string> input;  // standard input; nothing: /dev/null
    std::string workingDirectory;      // empty: inherited
    std::string argv0;                 // empty: `program`
};

// Runs a program to its end, feeding `input` and capturing standard output and error.
ProgramResult runProgram(const ProgramRun& run);

// An environment that a test gives a program whole, as its "NAME=value" strings. A sanitized
// build adds MallocNanoZone=0 where the test sets none: a Mac's malloc otherwise writes "malloc:
// nano zone abandoned due to inability to reserve vm space." to the standard error of
// AddressSanitizer's programs. Elsewhere the variable means nothing.
std::vector<std::string> environmentStrings(std::map<std::string, std::string> environment);

// A new empty directory under the system's temporary directory, removed with the object.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Writes a file, creating parent directories; `mode` is applied with chmod.
void writeFile(const std::string& path, const std::string& content, unsigned mode = 0644);

// A file's bytes, whole; empty when it cannot be read, as when it is missing (readFile of
// golden.h fails the test instead).
std::string contentsOf(const std::string& path);

// The names of the entries of a directory, sorted.
std::vector<std::string> namesIn(const std::string& directory);

// Makes a Unix-domain socket at `path` (shorter than a socket address holds), bound and closed:
// what a server that has gone leaves behind. False when it could not be made.
bool makeSocket(const std::string& path);

}  // namespace testing_support
