#include "platform/record_json.h"

#include <gtest/gtest.h>

#include "platform/timestamp.h"

namespace {

using platform::canonicalLastRun;
using platform::parseLastRun;
using platform::recordWithLastRun;

std::int64_t at(const char* timestamp) { return *platform::parseTimestamp(timestamp); }

const std::int64_t now = at("2026-12-22T11:00:00Z");
const std::string written = "\"2026-12-22T11:00:00.000Z\"";

TEST(RecordJson, ReadsTheDateUnderTheKey) {
    struct Case {
        const char* text;
        const char* date;
    };
    const Case cases[] = {
        {R"({"lastRunDate":"2026-12-22T10:00:00.000Z"})", "2026-12-22T10:00:00Z"},
        {" \n{ \"theme\" : [1, {\"lastRunDate\":7}], \"lastRunDate\" : \"2026-12-22T10:00:00Z\" "
         "}\n",
         "2026-12-22T10:00:00Z"},
        {R"({"lastRun\u0044ate":"2026-12-22T10:00:00+01:00"})", "2026-12-22T09:00:00Z"},
        {R"({"lastRunDate":"2026-12-22T10:00:00Z","odd":"\ud800","pair":"\ud83d\ude00"})",
         "2026-12-22T10:00:00Z"},
        // Halves of a pair on their own, which JSON's grammar allows and another program may write:
        // a low one, a high one at the end of a string, and the two in the wrong order.
        {R"({"low":"\udc00","lastRunDate":"2026-12-22T10:00:00Z"})", "2026-12-22T10:00:00Z"},
        {R"({"lastRunDate":"2026-12-22T10:00:00Z","low":"x\uDFFF"})", "2026-12-22T10:00:00Z"},
        {R"({"high":"\udbff","lastRunDate":"2026-12-22T10:00:00Z"})", "2026-12-22T10:00:00Z"},
        {R"({"swapped":"\udc00\ud800","lastRunDate":"2026-12-22T10:00:00Z"})",
         "2026-12-22T10:00:00Z"},
        // The last of a repeated key counts.
        {R"({"lastRunDate":7,"lastRunDate":"2026-12-22T10:00:00Z"})", "2026-12-22T10:00:00Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseLastRun(c.text), at(c.date));
    }
}

TEST(RecordJson, ForeignValuesAreNotADateAndAreReplaced) {
    const char* cases[] = {
        R"({"lastRunDate":"yesterday"})",
        R"({"lastRunDate":"2026-12-22"})",
        R"({"lastRunDate":"2026-12-22T10:00:00"})",
        R"({"lastRunDate":1797900680})",
        R"({"lastRunDate":1797900680.123})",
        R"({"lastRunDate":null})",
        R"({"lastRunDate":true})",
        R"({"lastRunDate":{"date":"2026-12-22T10:00:00Z"}})",
        R"({"lastRunDate":["2026-12-22T10:00:00Z"]})",
        R"({"lastrundate":"2026-12-22T10:00:00Z"})",
        R"({"other":{"lastRunDate":"2026-12-22T10:00:00Z"}})",
        R"({"lastRunDate":"2026-12-22T10:00:00Z","lastRunDate":7})",
        R"({"lastRunDate":"2026-12-22T10:00:00.000000000000000000000000000000000000000000000000000000000Z"})",
        R"({"lastRunDate":"2026-12-22T10:00:00\ud800Z"})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseLastRun(text), std::nullopt);
        EXPECT_EQ(parseLastRun(recordWithLastRun(text, now)), now);
    }
}

TEST(RecordJson, OnlyTheDateChangesAndEveryOtherByteStays) {
    struct Case {
        const char* text;
        std::string written;
    };
    const Case cases[] = {
        // The record tovaline writes, and one written by hand around it.
        {"{\"lastRunDate\":\"2026-12-21T08:00:00.000Z\"}\n", "{\"lastRunDate\":" + written + "}\n"},
        {R"({"theme":"dark","lastRunDate":5,"nested":{"lastRunDate":"x","list":[1,2.5,null]}})",
         R"({"theme":"dark","lastRunDate":)" + written +
             R"(,"nested":{"lastRunDate":"x","list":[1,2.5,null]}})"},
        // Values that a reader and writer of documents would change or refuse.
        {R"({"a":-0,"b":1.0,"c":123456789012345678901234567890,"d":"\ud800","e":11e999})",
         R"({"a":-0,"b":1.0,"c":123456789012345678901234567890,"d":"\ud800","e":11e999,)"
         R"("lastRunDate":)" +
             written + "}"},
        {R"({"low":"\udc00","lastRunDate":"2001-01-01T00:00:00Z"})",
         R"({"low":"\udc00","lastRunDate":)" + written + "}"},
        {R"({"a\"b":"x\\","lastRunDate":"2001-01-01T00:00:00Z","z":"}]"})",
         R"({"a\"b":"x\\","lastRunDate":)" + written + R"(,"z":"}]"})"},
        // The key written with an escape is the same key.
        {R"({"lastRun\u0044ate":null})", R"({"lastRun\u0044ate":)" + written + "}"},
        // Only the last of a repeated key is replaced: it is the one that counts.
        {R"({"lastRunDate":1,"lastRunDate":2})",
         R"({"lastRunDate":1,"lastRunDate":)" + written + "}"},
        // Added after the last member, laid out as it is.
        {"{\n    \"theme\": \"dark\",\n    \"size\": [1,\n 2]\n}\n",
         "{\n    \"theme\": \"dark\",\n    \"size\": [1,\n 2],\n    \"lastRunDate\": " + written +
             "\n}\n"},
        {R"({"a":{"b":[{}]}})", R"({"a":{"b":[{}]},"lastRunDate":)" + written + "}"},
        {"{}", "{\"lastRunDate\":" + written + "}"},
        {" { } ", " {\"lastRunDate\":" + written + " } "},
        {"\t{ \"lastRunDate\" :\r\n\"x\" }", "\t{ \"lastRunDate\" :\r\n" + written + " }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(recordWithLastRun(c.text, now), c.written);
    }
}

TEST(RecordJson, ATextThatIsNoObjectIsReplacedWhole) {
    const char* cases[] = {
        "",
        "garbage",
        "[1,2]",
        "\"2026-12-22T10:00:00Z\"",
        "{\"lastRunDate\":",
        "null",
        "{\"lastRunDate\":\"2026-12-22T10:00:00Z\"} trailing",
        "{\"a\":\"\xff\"}",
        "{\"a\":1,}",
        "{\"a\":1} // a comment",
        "{\"a\":\"\\x\"}",
        "{\"a\":\"\\ud800\\\"}",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseLastRun(text), std::nullopt);
        EXPECT_EQ(recordWithLastRun(text, now), "{\"lastRunDate\":" + written + "}\n");
    }
}

TEST(RecordJson, AnObjectNestedDeeperThanTheLimitIsReplacedWholeAndOneAtItKeepsItsMembers) {
    // The top-level object is the first level.
    const auto nestedTo = [](std::size_t depth) {
        const std::size_t arrays = depth - 1;
        return "{\"mine\":" + std::string(arrays, '[') + std::string(arrays, ']') + "}";
    };
    const std::string atTheLimit = nestedTo(platform::recordMaxDepth);
    EXPECT_EQ(recordWithLastRun(atTheLimit, now),
              atTheLimit.substr(0, atTheLimit.size() - 1) + ",\"lastRunDate\":" + written + "}");
    EXPECT_EQ(recordWithLastRun(nestedTo(platform::recordMaxDepth + 1), now),
              "{\"lastRunDate\":" + written + "}\n");
}

// The record as tovaline writes it whole is read without the parser, to the same instant.
TEST(RecordJson, TheFormWrittenWholeReadsWithoutTheParser) {
    for (const std::int64_t value :
         {now, std::int64_t{0}, std::int64_t{-1}, platform::earliestTimestamp,
          platform::latestTimestamp, platform::latestTimestamp + 1, at("2024-02-29T23:59:59Z")}) {
        const std::string text = recordWithLastRun("", value);
        SCOPED_TRACE(text);
        ASSERT_EQ(text.size(), platform::canonicalRecordSize);
        EXPECT_NE(canonicalLastRun(text), std::nullopt);
        EXPECT_EQ(canonicalLastRun(text), parseLastRun(text));
        // Rewritten in place, it keeps the form.
        EXPECT_EQ(canonicalLastRun(recordWithLastRun(text, now)), now);
    }
    // A leap second, which formatTimestamp never writes, reads as the second before it, as
    // parseLastRun reads it.
    const std::string leap = "{\"lastRunDate\":\"2016-12-31T23:59:60.000Z\"}\n";
    EXPECT_EQ(canonicalLastRun(leap), at("2016-12-31T23:59:59Z"));
    EXPECT_EQ(canonicalLastRun(leap), parseLastRun(leap));
}

// Every other text is left to the parser, also where the parser finds the same date in it.
TEST(RecordJson, EveryOtherFormIsLeftToTheParser) {
    const char* cases[] = {
        "{\"lastRunDate\":\"2026-12-22T11:00:00.000Z\"}",  // no line feed, as a hand might write
        "{\"lastRunDate\":\"2026-12-22T11:00:00.000Z\"}\r",
        "{\"lastRunDate\":\"2026-12-22T11:00:00.000Z\"}\n\n",
        " {\"lastRunDate\":\"2026-12-22T11:00:00.000Z\"}\n",
        "{\"lastRunDate\": \"2026-12-22T11:00:00.000Z\"}\n",
        "{\n  \"lastRunDate\": \"2026-12-22T11:00:00.000Z\"\n}\n",
        "{\"lastRunDate\":\"2026-12-22t11:00:00.000Z\"}\n",  // the same size, another form
        "{\"lastRunDate\":\"2026-12-22T11:00:00.000z\"}\n",
        "{\"lastRunDate\":\"2026-12-22T12:00:00+01:00\"}\n",
        "{\"lastRunDate\":\"2026-12-22T11:00:00Z\"}\n",
        "{\"lastRunDate\":\"2026-12-22T11:00:00.000Z\",\"theme\":\"dark\"}\n",
        "{\"theme\":1,\"lastRunDate\":\"2026-12-22T11:00:00.000Z\"}\n",
        "{\"lastRun\\u0044ate\":\"2026-12-22T11:00:00.000Z\"}\n",
        "{\"lastRunDate\":\"2026-12-22T11:00:00.000Z\"}\n{}",
        // The size of the form, but no date in it.
        "{\"lastRunDate\":\"2026-02-30T11:00:00.000Z\"}\n",
        "{\"lastRunDate\":\"2026-12-22T24:00:00.000Z\"}\n",
        "{\"lastRunDate\":\"2026-12-22T11:00:00.0\\\"0Z\"}\n",
        "{\"lastRunDate\":\"2026-12-22T11:00:00.00Z\" }\n",
        "{\"lastRunDatum\":\"2026-12-22T11:00:00.0Z\"}\n",
        "{\"lastRunDate\":\"2026-12-22T11:00:00.000Z\"",
        "",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(canonicalLastRun(text), std::nullopt);
    }
    // Nor does a NUL byte pass for the line feed.
    EXPECT_EQ(
        canonicalLastRun(std::string_view("{\"lastRunDate\":\"2026-12-22T11:00:00.000Z\"}\0", 43)),
        std::nullopt);
}

}  // namespace
