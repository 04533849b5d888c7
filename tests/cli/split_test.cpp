#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/elements.h"

namespace {

// One element in a compact form: "--force@0", "--force=@0" (an empty attached value),
// "-h@0.1" (the letter at offset 1 of the group in argument 0), "value:extra@2", "terminator@1".
std::string describe(const cli::Element& element) {
    std::string where = "@" + std::to_string(element.position.index);
    if (element.position.offset) where += "." + std::to_string(*element.position.offset);
    switch (element.kind) {
        case cli::Element::Kind::Terminator:
            return "terminator" + where;
        case cli::Element::Kind::Value:
            return "value:" + std::string(element.typed) + where;
        case cli::Element::Kind::Option:
            break;
    }
    std::string text = cli::Name(element.name).written();
    if (element.attachedValue) text += "=" + std::string(*element.attachedValue);
    return text + where;
}

std::vector<std::string> describeSplit(const std::vector<std::string>& arguments) {
    auto split = cli::splitArguments(arguments);
    if (!split) return {"invalid:" + std::get<cli::InvalidOption>(split.error()).text};
    std::vector<std::string> described;
    for (const auto& element : *split) {
        described.push_back(describe(element));
    }
    return described;
}

TEST(SplitArguments, YieldsElementsByTheLeadingDashes) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> elements;
    };
    const std::vector<Case> cases = {
        {{}, {}},
        {{"", "-", "help"}, {"value:@0", "value:-@1", "value:help@2"}},
        {{"--force", "--force"}, {"--force@0", "--force@1"}},
        // "=" attaches everything after the first one, even nothing, to a long name.
        {{"--force=", "--force=yes", "--a=b=c"}, {"--force=@0", "--force=yes@1", "--a=b=c@2"}},
        {{"--HELP", "--h"}, {"--HELP@0", "--h@1"}},
        {{"-f", "-1", "-h=x", "-x="}, {"-f@0", "-1@1", "-h=x@2", "-x=@3"}},
        // A longer single-dash name is also a group of its letters, unless a value is attached.
        {{"-help"}, {"-help@0", "-h@0.0", "-e@0.1", "-l@0.2", "-p@0.3"}},
        {{"-help=x"}, {"-help=x@0"}},
        {{"-x.9", "-xh"}, {"-x.9@0", "-x@0.0", "-.@0.1", "-9@0.2", "-xh@1", "-x@1.0", "-h@1.1"}},
        {{"extra", "--bogus", "-f"}, {"value:extra@0", "--bogus@1", "-f@2"}},
        // After the terminator everything is a plain value, another terminator included.
        {{"--force", "--", "--force", "-h", "--", "---"},
         {"--force@0", "terminator@1", "value:--force@2", "value:-h@3", "value:--@4",
          "value:---@5"}},
        {{"--"}, {"terminator@0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("arguments: " + testing::PrintToString(c.arguments));
        EXPECT_EQ(describeSplit(c.arguments), c.elements);
    }
}

TEST(SplitArguments, ReportsTheFirstInvalidOption) {
    struct Case {
        std::vector<std::string> arguments;
        std::string invalid;
    };
    const std::vector<Case> cases = {
        {{"---"}, "---"},
        {{"----"}, "----"},
        {{"---force"}, "---force"},
        {{"--=x"}, "--=x"},
        {{"--="}, "--="},
        {{"-=x"}, "-=x"},
        {{"-="}, "-="},
        // The completion callback word is only special as the very first argument, and that
        // is decided before splitting.
        {{"---completion"}, "---completion"},
        {{"--force", "---completion", "--", "bash"}, "---completion"},
        {{"extra", "--=x", "---"}, "--=x"},
        {{"--help", "---x=1"}, "---x=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("arguments: " + testing::PrintToString(c.arguments));
        EXPECT_EQ(describeSplit(c.arguments), std::vector<std::string>{"invalid:" + c.invalid});
    }
    // Nothing after the terminator can be invalid.
    EXPECT_EQ(describeSplit({"--", "---"}),
              (std::vector<std::string>{"terminator@0", "value:---@1"}));
}

TEST(SplitArguments, KeepsEveryArgumentAsTyped) {
    const std::vector<std::string> arguments = {"-vq", "--out=a", "x"};
    auto split = cli::splitArguments(arguments);
    ASSERT_TRUE(split);
    const auto& elements = *split;
    ASSERT_EQ(elements.size(), 5u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(elements[i].typed, "-vq");
    EXPECT_EQ(elements[3].typed, "--out=a");
    EXPECT_EQ(elements[4].typed, "x");
}

TEST(SplitArguments, CountsTheLettersOfAGroupAsUserPerceivedCharacters) {
    // "é" as one code point, as "e" with a combining accent, and a flag emoji of two code
    // points: each is one letter, so each of these names is a short name.
    for (const std::string letter : {"\u00e9", "e\u0301", "\U0001F1E9\U0001F1EA"}) {
        EXPECT_EQ(describeSplit({"-" + letter}), std::vector<std::string>{"-" + letter + "@0"});
    }
    EXPECT_EQ(describeSplit({"-e\u0301x"}),
              (std::vector<std::string>{"-e\u0301x@0", "-e\u0301@0.0", "-x@0.1"}));
    // CR LF is one character in an all-ASCII group too, as everywhere else that counts
    // characters, so the offsets agree with the messages that point at a letter.
    EXPECT_EQ(describeSplit({"-a\r\nc"}),
              (std::vector<std::string>{"-a\r\nc@0", "-a@0.0", "-\r\n@0.1", "-c@0.2"}));
    // Bytes that do not decode are letters of their own and are kept unchanged.
    EXPECT_EQ(describeSplit({"-\xff\xfe"}),
              (std::vector<std::string>{"-\xff\xfe@0", "-\xff@0.0", "-\xfe@0.1"}));
    EXPECT_EQ(describeSplit({"-\xff"}), std::vector<std::string>{"-\xff@0"});
    EXPECT_EQ(describeSplit({"--\xff=\xfe"}), std::vector<std::string>{"--\xff=\xfe@0"});
}

}  // namespace
