#pragma once

namespace update {

struct Services;

// The program's one command: the once-a-day check for outdated Homebrew packages.
struct Tovaline {
    bool force = false;  // skip the daily run check

    // The daily run. Returns the process's exit status: runCompleted, or reportUnavailable when
    // brew's report could not be had (the error has then been printed and the day is not
    // recorded).
    int run(Services& services) const;
};

}  // namespace update
