#include "cli/dump.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <set>
#include <string>

#include "cli/json_text.h"
#include "support/builders.h"
#include "support/golden.h"
#include "support/json_keys.h"
#include "support/sample_command.h"

namespace cli {
namespace {

using testing_support::expectGolden;
using testing_support::expectKeysSortedAndNoNull;

// The document is its golden file byte for byte, is JSON, and writes its keys in order.
void expectDocument(const std::string& goldenName, const std::string& text) {
    expectGolden(goldenName, text);
    boost::system::error_code error;
    boost::json::parse(text, error);
    EXPECT_FALSE(error) << error.message();
    expectKeysSortedAndNoNull(text);
}

std::set<std::string> keysOf(const boost::json::object& object) {
    std::set<std::string> keys;
    for (const auto& entry : object) keys.emplace(entry.key());
    return keys;
}

TEST(Dump, OneFlagDocument) {
    const CommandDefinition sweep = testing_support::oneFlagCommand();
    const std::string text = renderDump(CommandPath{&sweep}).value_or("");
    expectDocument("cli/dump/sweep.json", text);

    // The keys that the document has, and no others.
    const auto document = boost::json::parse(text).as_object();
    EXPECT_EQ(keysOf(document), (std::set<std::string>{"command", "serializationVersion"}));
    EXPECT_EQ(document.at("serializationVersion"), 0);
    const auto& command = document.at("command").as_object();
    EXPECT_EQ(keysOf(command),
              (std::set<std::string>{"arguments", "commandName", "shouldDisplay", "subcommands"}));
    const auto& help = command.at("subcommands").as_array().at(0).as_object();
    EXPECT_EQ(help.at("superCommands"), boost::json::array{"sweep"});
    EXPECT_FALSE(help.at("arguments").as_array().at(0).as_object().contains("names"));
}

TEST(Dump, SampleDocument) {
    const CommandDefinition sample = testing_support::sampleCommand();
    expectDocument("cli/dump/sample.json", renderDump(CommandPath{&sample}).value_or(""));
}

TEST(Dump, DescribedFromASubcommand) {
    const CommandDefinition sample = testing_support::sampleCommand();
    const CommandPath path{&sample, &sample.subcommands[1], &sample.subcommands[1].subcommands[0]};
    expectDocument("cli/dump/sample-remote-add.json", renderDump(path).value_or(""));
}

TEST(Dump, KeyOrderCheckCatchesDisorderAndNull) {
    // The string value holds an escaped quote, which must not be taken for the end of the string.
    expectKeysSortedAndNoNull("{\"a\" : {\"b\" : 1, \"c\" : [{\"x\" : \"z\\\"\", \"y\" : 2}]}}");
    EXPECT_NONFATAL_FAILURE(expectKeysSortedAndNoNull("{\"b\" : 1, \"a\" : 2}"), "out of order");
    // The outer object has one key, so only a check that descends into nested objects can fail
    // here.
    EXPECT_NONFATAL_FAILURE(expectKeysSortedAndNoNull("{\"a\" : {\"d\" : 1, \"c\" : 2}}"),
                            "out of order");
    EXPECT_NONFATAL_FAILURE(expectKeysSortedAndNoNull("{\"a\" : null}"), "null");
}

// A bare string is a complete document for the writer, so the result is just the quoted and
// escaped text.
std::optional<std::string> writtenString(std::string_view text) {
    JsonWriter json;
    json.string(text);
    return std::move(json).finish();
}

TEST(JsonText, EscapesWhatJsonRequiresAndNothingElse) {
    struct Case {
        std::string text;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\dir", "\"C:\\\\dir\""},
        {"a/b", "\"a/b\""},
        {"tab\tnew\nret\rff\fbs\b", "\"tab\\tnew\\nret\\rff\\fbs\\b\""},
        {std::string("nul\0x\x1f", 6), "\"nul\\u0000x\\u001f\""},
        {"gr\xc3\xbc\xc3\x9f \xf0\x9f\x98\x80", "\"gr\xc3\xbc\xc3\x9f \xf0\x9f\x98\x80\""},
        {"$HOME 'q' [b] {c}", "\"$HOME 'q' [b] {c}\""},
        // Escapes at both ends and side by side, between runs of plain characters.
        {"\"\\x\n\n\"", "\"\\\"\\\\x\\n\\n\\\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(writtenString(c.text), c.written);
        // And it reads back as the same text.
        EXPECT_EQ(boost::json::parse(c.written), boost::json::value(c.text));
    }
}

TEST(JsonText, LayoutNestsAndWritesEmptyContainersInline) {
    JsonWriter json;
    json.beginObject();
    json.key("Beta");
    json.beginArray();
    json.endArray();
    json.key("alpha");
    json.beginObject();
    json.endObject();
    json.key("big");
    // Written as a subtraction because 9223372036854775808 does not fit a signed 64-bit integer,
    // and the minus sign would be applied only after the literal.
    json.number(-9223372036854775807 - 1);
    json.key("m");
    json.beginObject();
    json.key("x");
    json.string("s");
    json.key("y");
    json.boolean(false);
    json.endObject();
    json.key("zeta");
    json.beginArray();
    json.number(1);
    json.beginArray();
    json.boolean(true);
    json.endArray();
    json.beginObject();
    json.endObject();
    json.endArray();
    json.endObject();
    EXPECT_EQ(std::move(json).finish(),
              "{\n"
              "  \"Beta\" : [],\n"
              "  \"alpha\" : {},\n"
              "  \"big\" : -9223372036854775808,\n"
              "  \"m\" : {\n"
              "    \"x\" : \"s\",\n"
              "    \"y\" : false\n"
              "  },\n"
              "  \"zeta\" : [\n"
              "    1,\n"
              "    [\n"
              "      true\n"
              "    ],\n"
              "    {}\n"
              "  ]\n"
              "}");
}

TEST(JsonText, InvalidUtf8FailsTheWholeDocument) {
    const std::vector<std::string> invalid = {
        "\xff",              // never a UTF-8 byte
        "\xc3",              // truncated sequence
        "\xc0\xaf",          // overlong "/"
        "\xed\xa0\x80",      // a surrogate
        "\xf4\x90\x80\x80",  // beyond U+10FFFF
    };
    for (const auto& text : invalid) {
        SCOPED_TRACE(testing::PrintToString(text));
        JsonWriter asValue;
        asValue.beginArray();
        asValue.string("fine");
        asValue.string(text);
        asValue.endArray();
        EXPECT_EQ(std::move(asValue).finish(), std::nullopt);
        JsonWriter asKey;
        asKey.beginObject();
        asKey.key(text);
        asKey.number(1);
        asKey.endObject();
        EXPECT_EQ(std::move(asKey).finish(), std::nullopt);
    }
    // A definition with such a text has no dump, which the entry reports as a failure.
    CommandDefinition command = testing_support::oneFlagCommand();
    command.abstract = "\xff";
    EXPECT_EQ(renderDump(CommandPath{&command}), std::nullopt);
}

}  // namespace
}  // namespace cli
