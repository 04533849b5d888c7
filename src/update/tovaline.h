#pragma once

namespace update {

// The program's one command: the once-a-day check for outdated Homebrew packages.
struct Tovaline {
    bool force = false;  // skip the daily run check
};

}  // namespace update
