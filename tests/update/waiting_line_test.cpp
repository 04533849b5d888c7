#include "update/waiting_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(WaitingLine, ShortenedByWholeWordsToStayClearOfTheLastColumn) {
    struct Case {
        std::int64_t columns;
        std::string line;
    };
    const Case cases[] = {
        {200, "Checking for Homebrew updates..."},
        {33, "Checking for Homebrew updates..."},  // 32 columns and one to spare
        {32, "Checking for Homebrew..."},
        {25, "Checking for Homebrew..."},
        {24, "Checking for..."},
        {16, "Checking for..."},
        {15, "Checking..."},
        {12, "Checking..."},
        {11, ""},
        {1, ""},
        {-5, ""},
        {INT64_MIN, ""},
        {INT64_MAX, "Checking for Homebrew updates..."},
        {0, "Checking for Homebrew updates..."},  // the terminal does not say: 80
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        EXPECT_EQ(update::waitingLine(c.columns), c.line);
    }
}

// Clearing `rows` rows from the cursor's up: erase in line, then cursor up and erase in line.
std::string clearedRows(int rows) {
    std::string text = "\r\x1b[K";
    for (int row = 1; row < rows; ++row) text += "\x1b[A\x1b[K";
    return text;
}

TEST(WaitingLine, ErasedWhereverTheTerminalsWidthHasGoneMeanwhile) {
    const std::string line = update::waitingLine(80);  // 32 columns
    const std::string spaces = "\r" + std::string(32, ' ') + "\r";
    struct Case {
        std::int64_t columns;  // when the line is erased
        std::string erasure;
    };
    const Case cases[] = {
        // Still on one row: carriage returns and spaces only, as on a terminal never resized.
        {80, spaces},
        {200, spaces},
        {33, spaces},
        {32, spaces},
        {0, spaces},  // the terminal does not say
        {-1, spaces},
        {INT64_MIN, spaces},
        // Wrapped onto two rows or more, the cursor on the last: each cleared, up to the first.
        {31, "\r\x1b[K\x1b[A\x1b[K"},
        {20, "\r\x1b[K\x1b[A\x1b[K"},
        {16, "\r\x1b[K\x1b[A\x1b[K"},
        {15, "\r\x1b[K\x1b[A\x1b[K\x1b[A\x1b[K"},
        {10, "\r\x1b[K\x1b[A\x1b[K\x1b[A\x1b[K\x1b[A\x1b[K"},
        {1, clearedRows(32)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        EXPECT_EQ(update::erasure(line, c.columns), c.erasure);
    }
    EXPECT_EQ(update::erasure("Checking...", 12), "\r           \r");
    EXPECT_EQ(update::erasure("Checking...", 5), "\r\x1b[K\x1b[A\x1b[K\x1b[A\x1b[K");
}

}  // namespace
