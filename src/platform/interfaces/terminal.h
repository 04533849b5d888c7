#pragma once

#include "cli/ports.h"

namespace platform {

// The platform's name for the library's size of a terminal window.
using WindowSize = cli::WindowSize;

// The terminal behind standard output, if there is one: the library's screen, which tells its
// size, and whether there is a terminal at all, which the waiting line asks. The two are apart:
// a terminal may not tell its size.
class Terminal : public cli::Screen {
public:
    virtual bool isTerminal() const = 0;
};

}  // namespace platform
