#include "update/waiting_line.h"

#include <gtest/gtest.h>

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
        {0, "Checking for Homebrew updates..."},  // the terminal does not say: 80
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        EXPECT_EQ(update::waitingLine(c.columns), c.line);
    }
}

TEST(WaitingLine, ErasedWithCarriageReturnsAndSpacesOnly) {
    EXPECT_EQ(update::erasure("Checking..."), "\r           \r");
    EXPECT_EQ(update::erasure(update::waitingLine(80)), "\r" + std::string(32, ' ') + "\r");
}

}  // namespace
