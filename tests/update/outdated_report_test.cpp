#include "update/outdated_report.h"

#include <gtest/gtest.h>

#include "support/golden.h"
#include "support/whole_report.h"

namespace {

using testing_support::decodeOutdatedReport;
using update::BrewOutdated;
using update::OutdatedReportReader;

// Feeds the text in pieces of `size` bytes, as a pipe may deliver it.
std::optional<BrewOutdated> decodeInPieces(std::string_view text, std::size_t size) {
    OutdatedReportReader reader;
    while (!text.empty()) {
        // The last piece is whatever remains: 10 bytes in pieces of 7 are fed as 7 and 3. The size
        // must not be 0, or the text would never get shorter. An empty text reaches finish()
        // without a single feed().
        const auto piece = std::min(size, text.size());
        reader.feed(text.substr(0, piece));
        text.remove_prefix(piece);
    }
    return reader.finish();
}

// Arrays within arrays, one JSON value in all: nested(3) is [[[]]].
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(OutdatedReport, RealReportsAreCounted) {
    struct Case {
        const char* file;
        BrewOutdated counts;
    };
    const Case cases[] = {
        {"big-300-formulae-40-casks.json", {300, 40}},
        {"greedy-env.json", {1, 3}},
        {"legacy-4.3-empty-casks.json", {1, 0}},
        {"legacy-4.3-none-outdated.json", {0, 0}},
        {"none-outdated.json", {0, 0}},
        {"one-formula-two-casks.json", {1, 2}},
        {"pinned.json", {5, 3}},
        {"two-formulae-no-casks.json", {2, 0}},
        {"v5.0-casks-without-pinned-keys.json", {2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = testing_support::readFile(
            std::string(TOVALINE_FIXTURES_DIR "/brew-outdated/") + c.file);
        EXPECT_EQ(decodeOutdatedReport(text), c.counts);
        // Every split of the stream gives the same answer.
        for (std::size_t size : {1u, 2u, 7u, 4096u})
            EXPECT_EQ(decodeInPieces(text, size), c.counts);
    }
}

TEST(OutdatedReport, WhatCountsAsAReport) {
    struct Case {
        std::string text;
        std::optional<BrewOutdated> counts;
    };
    const Case cases[] = {
        {R"({"formulae":[],"casks":[]})", BrewOutdated{0, 0}},
        {" \n\t{\"casks\":[1,\"two\",null,[],{}],\"formulae\":[true]}\r\n ", BrewOutdated{1, 5}},
        {R"({"version":2,"formulae":[{"casks":[1,2,3]}],"extra":{"formulae":null},"casks":[]})",
         BrewOutdated{1, 0}},
        // Of a repeated key the last one counts, as a decoder into a dictionary would have it.
        {R"({"formulae":[1,2],"casks":[],"formulae":[3]})", BrewOutdated{1, 0}},
        {R"({"formulae":[1,2],"casks":[],"formulae":null})", std::nullopt},
        {R"({"formulae":null,"casks":[],"formulae":[]})", BrewOutdated{0, 0}},
        {R"({"formul\u0061e":[1],"casks":[]})", BrewOutdated{1, 0}},
        {R"({"formulae ":[1],"casks":[]})", std::nullopt},
        {"", std::nullopt},
        {"   \n", std::nullopt},
        {"Error: Unknown command: outdated", std::nullopt},
        {R"([{"formulae":[],"casks":[]}])", std::nullopt},
        {R"("formulae")", std::nullopt},
        {"null", std::nullopt},
        {R"({"formulae":[]})", std::nullopt},
        {R"({"casks":[]})", std::nullopt},
        {R"({"formulae":[],"casks":null})", std::nullopt},
        {R"({"formulae":{},"casks":[]})", std::nullopt},
        // Only the list's own end counts it: not one of an array within it, nor within an object.
        {R"({"formulae":{"x":[1,2]},"casks":[]})", std::nullopt},
        {R"({"formulae":[[1,2,3]],"casks":[{"x":[1,2]}]})", BrewOutdated{1, 1}},
        {R"({"formulae":"[]","casks":[]})", std::nullopt},
        {R"({"formulae":0,"casks":[]})", std::nullopt},
        {R"({"formulae":[],"casks":[]} x)", std::nullopt},
        {R"({"formulae":[],"casks":[]}{})", std::nullopt},
        {R"({"formulae":[],"casks":[],})", std::nullopt},
        {R"({"formulae":[1,],"casks":[]})", std::nullopt},
        {R"({"formulae":[],"casks":[] // comment)"
         "\n}",
         std::nullopt},
        {R"({"formulae":[],"casks":[])", std::nullopt},
        {"{\"formulae\":[\"\xff\"],\"casks\":[]}", std::nullopt},
        {"{\"formulae\":[],\"casks\":[],\"x\":\"\xc3\"}", std::nullopt},
        {"{\"formulae\":[\"caf\xc3\xa9\"],\"casks\":[]}", BrewOutdated{1, 0}},
        {"\xef\xbb\xbf{\"formulae\":[],\"casks\":[]}", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decodeOutdatedReport(c.text), c.counts);
        EXPECT_EQ(decodeInPieces(c.text, 1), c.counts);
    }
}

TEST(OutdatedReport, DeepNestingUpToTheLimitIsReadAndBeyondItIsNoReport) {
    const std::size_t limit = OutdatedReportReader::maxDepth;
    // The top-level object and the array of formulae take two levels.
    const auto report = [](const std::string& element) {
        return R"({"casks":[],"formulae":[)" + element + "]}";
    };
    // With the two outer levels, limit - 2 more reach the limit exactly and still count as one
    // formula; one level more goes past it.
    EXPECT_EQ(decodeOutdatedReport(report(nested(limit - 2))), (BrewOutdated{1, 0}));
    EXPECT_EQ(decodeOutdatedReport(report(nested(limit - 1))), std::nullopt);
    // A reader that recursed once per level could run out of stack here.
    EXPECT_EQ(decodeInPieces(report(nested(1000000)), 65536), std::nullopt);
}

// The verdict at each byte fed alone (after the first `together`, fed at once: resuming deep
// nesting one byte at a time costs the parser its depth each time): the first byte at which the
// report is whole, and the first at which it is unusable (npos: never).
TEST(OutdatedReport, SaysAtTheFirstByteThatDecidesWhetherMoreCanMatter) {
    using Progress = OutdatedReportReader::Progress;
    const std::size_t never = std::string::npos;
    const std::string report = R"({"formulae":[],"casks":[]})";
    struct Case {
        std::string text;
        std::size_t whole;
        std::size_t unusable;
        std::size_t together = 0;
    };
    const Case cases[] = {
        {report, report.size() - 1, never},
        {" \n" + report + " \n\t", report.size() + 1, never},
        {report + "  x", report.size() - 1, report.size() + 2},
        {report + "{}", report.size() - 1, report.size()},
        // Only an object can be a report: the first other byte rules one out.
        {"yes\n", never, 0},
        {"  [[[[", never, 2},
        {"\"formulae\"", never, 0},
        {"\xef\xbb\xbf{}", never, 0},
        // A whole object without the lists is none; a list missing so far may still come.
        {"{}", never, 1},
        {R"({"formulae":null,"casks":[])", never, never},
        {R"({"formulae":null,"casks":[],"formulae":[]})", 41, never},
        {R"({"formulae":[1,],"casks":[]})", never, 15},
        // Nested past the limit, at the bracket that goes too deep.
        {"{\"formulae\":" + std::string(OutdatedReportReader::maxDepth, '['), never,
         12 + OutdatedReportReader::maxDepth - 1, OutdatedReportReader::maxDepth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        OutdatedReportReader reader;
        std::size_t whole = never;
        std::size_t unusable = never;
        if (c.together > 0) {
            ASSERT_EQ(reader.feed(c.text.substr(0, c.together)), Progress::Partial);
        }
        for (std::size_t at = c.together; at < c.text.size(); ++at) {
            const Progress progress = reader.feed(c.text.substr(at, 1));
            if (progress == Progress::Whole && whole == never) whole = at;
            if (progress == Progress::Unusable && unusable == never) unusable = at;
            // Once unusable, always so.
            if (unusable != never) {
                EXPECT_EQ(progress, Progress::Unusable) << at;
            }
        }
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(unusable, c.unusable);
        if (unusable != never) {
            EXPECT_EQ(reader.finish(), std::nullopt);
        }
    }
}

TEST(OutdatedReport, ALargeReportIsCountedWhole) {
    std::string text = R"({"formulae":[)";
    const std::string entry =
        R"({"name":"pkg","installed_versions":["1.0"],"current_version":"1.1","pinned":false})";
    // The comma goes before each entry but the first, as a trailing one would make the text no
    // report.
    for (int i = 0; i < 100000; ++i) {
        if (i > 0) text += ",";
        text += entry;
    }
    text += R"(],"casks":[{"name":"one"}]})";
    // The text is about 8.3 MB, so it arrives in 127 pieces, many of which end in the middle of an
    // entry.
    EXPECT_EQ(decodeInPieces(text, 65536), (BrewOutdated{100000, 1}));
}

}  // namespace
