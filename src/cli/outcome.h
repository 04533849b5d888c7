#pragma once

#include <string>
#include <utility>

namespace cli {

// The exit status of every usage error.
inline constexpr int usageStatus = 64;
// Standard output did not take what was written to it (sysexits' EX_IOERR).
inline constexpr int outputErrorStatus = 74;
// A request that the interface could not answer for a fault of the program's own.
inline constexpr int failureStatus = 1;

// How a request that the interface answers itself ends the process.
struct Outcome {
    enum class Stream { Out, Err };
    Stream stream = Stream::Out;
    std::string text;  // written followed by one line feed; nothing at all when empty
    int status = 0;

    static Outcome cleanExit(std::string text) { return {Stream::Out, std::move(text), 0}; }
    static Outcome usageError(std::string report) {
        return {Stream::Err, std::move(report), usageStatus};
    }
    static Outcome failure(const std::string& message) {
        return {Stream::Err, "Error: " + message, failureStatus};
    }
    // The end of a command that ran and has written its own output.
    static Outcome commandRan(int status) { return {Stream::Out, {}, status}; }
};

}  // namespace cli
