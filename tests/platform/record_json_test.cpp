#include "platform/record_json.h"

#include <gtest/gtest.h>

#include "platform/timestamp.h"

namespace {

using platform::storedLastRun;
using platform::withLastRun;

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
        // The last of a repeated key counts.
        {R"({"lastRunDate":7,"lastRunDate":"2026-12-22T10:00:00Z"})", "2026-12-22T10:00:00Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(storedLastRun(c.text), at(c.date));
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
        EXPECT_EQ(storedLastRun(text), std::nullopt);
        EXPECT_EQ(storedLastRun(withLastRun(text, now)), now);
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
        EXPECT_EQ(withLastRun(c.text, now), c.written);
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
        EXPECT_EQ(storedLastRun(text), std::nullopt);
        EXPECT_EQ(withLastRun(text, now), "{\"lastRunDate\":" + written + "}\n");
    }
}

}  // namespace
