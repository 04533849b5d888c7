#include "update/waiting_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "support/map_environment.h"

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

TEST(WaitingLine, OnlyATerminalThatCanMoveItsCursorShowsIt) {
    struct Case {
        std::optional<std::string> term;  // nothing: unset
        bool moves;
    };
    const Case cases[] = {
        {std::nullopt, false},    {"", false},      {"dumb", false}, {"dumb-emacs-ansi", false},
        {"xterm-256color", true}, {"screen", true}, {"vt100", true}, {"dumbo", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term.value_or("unset"));
        testing_support::MapEnvironment environment;
        if (c.term) environment.set("TERM", *c.term);
        EXPECT_EQ(update::cursorMoves(environment), c.moves);
    }
}

TEST(WaitingLine, WrittenWhereTheCursorIsWhichThenWaitsAtItsStart) {
    // A wrap pending at the last column ended, room made below, the cursor saved, the line, the
    // cursor restored.
    EXPECT_EQ(update::showSequence("Checking..."),
              " \b\x1b"
              "D\x1bM\x1b"
              "7Checking...\x1b"
              "8");
}

TEST(WaitingLine, ErasedFromWhereItBeganWhateverStandsBeforeIt) {
    // On a terminal of the size it was shown at, from the saved place of its start, which a
    // cursor moved since (a ^C echoed) does not change; resized, from the cursor, which the
    // terminal moved with the line's cells. Spaces, then back to the start.
    EXPECT_EQ(update::eraseSequence("Checking...", false),
              "\x1b"
              "8           \x1b"
              "8");
    EXPECT_EQ(update::eraseSequence("Checking...", true),
              "\x1b"
              "7           \x1b"
              "8");
}

}  // namespace
