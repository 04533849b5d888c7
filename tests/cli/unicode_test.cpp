#include "cli/unicode.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using cli::graphemeCount;
using cli::toUpper;

TEST(GraphemeCount, CountsUserPerceivedCharacters) {
    struct Case {
        std::string text;
        std::int64_t count;
    };
    const Case cases[] = {
        {"", 0},
        {"tovaline", 8},
        {"\r\n", 1},
        {"a\r\n\r\nb", 4},
        {"\n\r", 2},
        {"\xc3\xa9", 1},                                          // é precomposed
        {"e\xcc\x81", 1},                                         // e + combining acute
        {"e\xcc\x81\xcc\xa3x", 2},                                // two marks on one letter
        {"\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa\xf0\x9f\x87\xab", 2},  // flag pair + a lone indicator
        {"\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7", 1},  // family
        {"\xe1\x84\x80\xe1\x85\xa1\xe1\x86\xa8", 1},  // Hangul jamo L V T
        {"\xff", 1},
        {"a\xff"
         "b",
         3},
        {"\xe2\x82", 2},      // a truncated sequence: each byte on its own
        {"\xe2\x82\xac", 1},  // the whole sequence
        {"\xc0\xaf", 2},      // overlong encoding
        {"\xed\xa0\x80", 3},  // an encoded surrogate
        {"\xcc\x81", 1},      // a lone combining mark
        {"\xff\xcc\x81", 2},  // a mark after an undecodable byte starts afresh
        {" \xcc\x81", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(graphemeCount(c.text), c.count);
    }
}

std::string encode(std::int32_t codePoint) {
    std::string out(4, '\0');
    const auto length =
        utf8proc_encode_char(codePoint, reinterpret_cast<utf8proc_uint8_t*>(out.data()));
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// Unicode's own segmentation tests, where the system has them (Debian: unicode-data).
TEST(GraphemeCursor, PassesUnicodeBreakTests) {
    std::ifstream file("/usr/share/unicode/auxiliary/GraphemeBreakTest.txt");
    if (!file) {
        GTEST_SKIP() << "/usr/share/unicode/auxiliary/GraphemeBreakTest.txt is not here (Debian "
                        "package unicode-data; macOS has no copy of Unicode's data files)";
    }
    std::string line;
    int checked = 0;
    while (std::getline(file, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string field;
        std::string text;
        std::vector<std::string> expected;
        bool skip = false;
        while (fields >> field) {
            if (field == "\xc3\xb7") {  // ÷ : a break
                expected.emplace_back();
            } else if (field == "\xc3\x97") {  // × : no break
            } else {
                const auto codePoint = static_cast<std::int32_t>(std::stol(field, nullptr, 16));
                if (codePoint >= 0xD800 && codePoint <= 0xDFFF) skip = true;
                const std::string encoded = skip ? "" : encode(codePoint);
                text += encoded;
                expected.back() += encoded;
            }
        }
        if (skip || text.empty()) continue;
        expected.pop_back();  // the break at the end opens no cluster
        std::vector<std::string> actual;
        cli::GraphemeCursor cursor(text);
        while (!cursor.atEnd()) actual.emplace_back(cursor.next());
        EXPECT_EQ(actual, expected) << line;
        ++checked;
    }
    EXPECT_GT(checked, 500);
}

TEST(CaseMapping, UsesTheFullDefaultUpperCaseMapping) {
    struct Case {
        std::string text;
        std::string upper;
    };
    const Case cases[] = {
        {"Options", "OPTIONS"},
        {"", ""},
        {"Stra\xc3\x9f"
         "e",
         "STRASSE"},
        {"\xef\xac\x81le", "FILE"},                // fi ligature
        {"\xc5\x89", "\xca\xbcN"},                 // ŉ -> ʼN
        {"\xce\x90", "\xce\x99\xcc\x88\xcc\x81"},  // ΐ -> Ϊ́ (three)
        {"\xc4\xb0", "\xc4\xb0"},                  // İ stays
        {"\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89"},
        {"\xd0\x9c\xd0\xb8\xd1\x80", "\xd0\x9c\xd0\x98\xd0\xa0"},
        {"YES", "YES"},
        {"a\xff"
         "b\xe2\x82",
         "A\xff"
         "B\xe2\x82"},  // kept byte for byte
        {"e\xcc\x81", "E\xcc\x81"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(toUpper(c.text), c.upper);
    }
}

}  // namespace
