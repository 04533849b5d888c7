// The CoreFoundation stand-in's domain files: the text format, read strictly, and the file,
// changed whole or not at all.
#include "domain_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "support/run_program.h"

namespace {

namespace standIn = corefoundation_stand_in;
using standIn::Domain;
using testing_support::contentsOf;
using testing_support::namesIn;
using testing_support::TemporaryDirectory;
using testing_support::writeFile;

// Spelled out again because the constant in domain_file.cpp is local to it. A change to the header
// there then fails these tests, as it would make existing files unreadable.
const std::string header = "# CoreFoundation stand-in preferences domain, format 1\n";

// Ties the documented format to the code in both directions, with one domain that has each kind of
// value, an empty one of some, and a dictionary inside another.
TEST(DomainFile, TheFormatAsDocumented) {
    const Domain domain = {
        {"lastRunDate", standIn::date(788087400.123)},
        {"theme", standIn::string("dark")},
        {"window",
         standIn::dictionary({{"title", standIn::data("to")}, {"height", standIn::number(480)}})},
        {"shown", standIn::boolean(false)},
        {"quoted \"\\\n\x7f", standIn::string("caf\xc3\xa9\t")},
        {"empty", standIn::data("")},
        {"nested", standIn::dictionary({{"inner", standIn::dictionary()}})},
    };
    // The keys come out sorted although the domain lists them otherwise: "height" precedes "title"
    // within the window. The date shows all 17 significant digits, 788087400.12300003, which read
    // back as the same double as 788087400.123. The two bytes of the é stand as they are, while
    // the tab after them becomes \x09.
    const std::string text = header +
                             "\"empty\" data <>\n"
                             "\"lastRunDate\" date 788087400.12300003\n"
                             "\"nested\" dictionary 1\n"
                             "  \"inner\" dictionary 0\n"
                             "\"quoted \\\"\\\\\\x0a\\x7f\" string \"caf\xc3\xa9\\x09\"\n"
                             "\"shown\" boolean false\n"
                             "\"theme\" string \"dark\"\n"
                             "\"window\" dictionary 2\n"
                             "  \"height\" number 480\n"
                             "  \"title\" data <74 6f>\n";
    EXPECT_EQ(standIn::formatDomain(domain), text);
    EXPECT_EQ(standIn::parseDomain(text), domain);
}

TEST(DomainFile, EveryValueReadsBackExactly) {
    // Includes NUL, the quote, the backslash and the line feed, so each branch of the quoting is
    // taken, and the string's length must survive a NUL at its very start.
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    // The values at the edges of the number format: both zeros, the largest double, one so small
    // that it is subnormal, and the three that are written as words.
    const double numbers[] = {0.0,
                              -0.0,
                              0.1,
                              -1234.5678,
                              1e308,
                              -4.9e-324,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    for (const double number : numbers) {
        SCOPED_TRACE(number);
        const Domain domain = {{"a date", standIn::date(number)},
                               {"a number", standIn::number(number)}};
        const auto read = standIn::parseDomain(standIn::formatDomain(domain));
        ASSERT_TRUE(read);
        // For NaN this holds only because the comparison of values treats two NaNs as equal.
        EXPECT_EQ(*read, domain);
        // The comparison above takes 0.0 and -0.0 as equal, so a lost sign would show only here.
        EXPECT_EQ(std::signbit(read->at("a number").number), std::signbit(number));
    }
    // The same bytes serve as a key and as a string, which share their quoting, and as data, which
    // is written in hex. The empty key is valid too.
    const Domain texts = {{everyByte, standIn::string(everyByte)},
                          {"data", standIn::data(everyByte)},
                          {"", standIn::boolean(true)}};
    EXPECT_EQ(standIn::parseDomain(standIn::formatDomain(texts)), texts);
    // Nested to the limit, less one level.
    standIn::Value nested = standIn::number(1);
    // The value under "deep" is the outermost of 31 dictionaries, at depth 0. The innermost is at
    // depth 30 and its number at depth 31, which parseEntry still accepts.
    for (int level = 0; level < 31; ++level) nested = standIn::dictionary({{"in", nested}});
    const Domain deep = {{"deep", nested}};
    EXPECT_EQ(standIn::parseDomain(standIn::formatDomain(deep)), deep);
    // The header with no entries is a valid, empty domain, unlike the empty text, which is refused
    // below.
    EXPECT_EQ(standIn::parseDomain(header), Domain{});
}

TEST(DomainFile, AnythingElseIsUnreadable) {
    // Builds 32 dictionaries at depths 0 to 31, each with a correct count and indentation, and a
    // number indented by 64 spaces. Only the depth is out of bounds, so no other check can account
    // for the refusal.
    std::string tooDeep = header;
    for (int level = 0; level < 32; ++level) {
        tooDeep += std::string(static_cast<std::size_t>(level) * 2, ' ') + "\"in\" dictionary 1\n";
    }
    tooDeep += std::string(64, ' ') + "\"in\" number 1\n";
    // Each text stays close to a valid domain, so that a check that was loosened shows up as the
    // one case that parses. Some pairs meet different checks: "dictionary 99999999" fails on its
    // eight digits, "dictionary 1" on having no text after it.
    const std::string cases[] = {
        "",
        "\"a\" number 1\n",                   // no header
        header.substr(0, header.size() - 1),  // the header without its line feed
        header + "\"a\" number 1",            // a last line without its line feed
        header + "\"a\" number 1\r\n",
        header + "a number 1\n",  // an unquoted key
        header + "\"a\" number  1\n",
        header + " \"a\" number 1\n",  // indented at the top
        header + "\"a\" number 1 \n",
        header + "\"a\" integer 1\n",  // no such type
        header + "\"a\" number\n",
        header + "\"a\" number 0x10\n",
        header + "\"a\" number +1\n",
        header + "\"a\" number 1e999\n",  // beyond a double: infinity is written inf
        header + "\"a\" number -nan\n",
        header + "\"a\" number 1e\n",
        header + "\"a\" number .5\n",
        header + "\"a\" date \n",
        header + "\"a\" boolean yes\n",
        header + "\"a\" string dark\n",
        header + "\"a\" string \"dark\n",
        header + "\"a\" string \"da\"rk\"\n",
        header + "\"a\" string \"\\n\"\n",        // escapes are \", \\ and \xHH
        header + "\"a\" string \"\\x41\"\n",      // a byte that stands for itself
        header + "\"a\" string \"\\x0A\"\n",      // lower-case digits only
        header + "\"a\" string \"tab\there\"\n",  // a control byte unescaped
        header + "\"a\" data <7>\n",
        header + "\"a\" data <746f>\n",
        header + "\"a\" data <74  6f>\n",
        header + "\"a\" data <74 6f >\n",
        header + "\"a\" data <74 6F>\n",
        header + "\"a\" data 74 6f\n",
        header + "\"a\" dictionary 1\n",                  // fewer entries than counted
        header + "\"a\" dictionary 1\n\"b\" number 1\n",  // an entry not indented
        header + "\"a\" dictionary 01\n  \"b\" number 1\n",
        header + "\"a\" dictionary -1\n",
        header + "\"a\" dictionary 99999999\n",
        header + "\"a\" dictionary 0\n  \"b\" number 1\n",  // more entries than counted
        header + "\"a\" number 1\n\"a\" string \"x\"\n",    // a key twice
        header + "\"d\" dictionary 2\n  \"a\" number 1\n  \"a\" number 2\n",
        tooDeep,
        header + "\"a\" string \"" + std::string(1 << 20, 'x') + "\"\n",  // over 1 MiB
    };
    for (const auto& text : cases) {
        // Cut to 200 characters because one of the cases is longer than a mebibyte.
        SCOPED_TRACE(text.substr(0, 200));
        EXPECT_EQ(standIn::parseDomain(text), std::nullopt);
    }
}

TEST(DomainFile, WhereADomainLives) {
    struct Case {
        const char* user;
        const char* domain;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"/Users/me", "tovaline", "/Users/me/Library/Preferences/tovaline.domain"},
        {"/Users/me/", "com.apple.Terminal",
         "/Users/me/Library/Preferences/com.apple.Terminal.domain"},
        {"/", "tovaline", "/Library/Preferences/tovaline.domain"},
        {"", "tovaline", std::nullopt},
        {"relative", "tovaline", std::nullopt},
        {"/Users/me", "", std::nullopt},
        {"/Users/me", ".", std::nullopt},
        {"/Users/me", "..", std::nullopt},
        {"/Users/me", "../tovaline", std::nullopt},
        {"/Users/me", "a/b", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.domain);
        EXPECT_EQ(standIn::domainFilePath(c.user, c.domain), c.path);
    }
    EXPECT_EQ(standIn::domainFilePath("/Users/me", std::string_view("a\0b", 3)), std::nullopt);
}

TEST(DomainFile, AChangeIsWrittenWholeUnderALockAndLeavesNothingElse) {
    TemporaryDirectory home;
    const std::string path = *standIn::domainFilePath(home.path(), "tovaline");
    // Library/Preferences is made, private to the user.
    ASSERT_TRUE(standIn::changeDomainFile(path, [](Domain& domain) {
        EXPECT_TRUE(domain.empty());
        domain["theme"] = standIn::string("dark");
    }));
    ASSERT_TRUE(standIn::changeDomainFile(path, [](Domain& domain) {
        EXPECT_EQ(domain.at("theme"), standIn::string("dark"));
        domain["lastRunDate"] = standIn::date(1);
    }));
    EXPECT_EQ(contentsOf(path), header + "\"lastRunDate\" date 1\n\"theme\" string \"dark\"\n");
    const auto read = standIn::readDomainFile(path);
    EXPECT_EQ(read.state, standIn::DomainFile::State::Read);
    EXPECT_EQ(read.domain.size(), 2u);
    struct stat file {
    }, directory{};
    ASSERT_EQ(stat(path.c_str(), &file), 0);
    ASSERT_EQ(stat((home.path() + "/Library").c_str(), &directory), 0);
    EXPECT_EQ(file.st_mode & 07777, 0600u);
    EXPECT_EQ(directory.st_mode & 07777, 0700u);
    EXPECT_EQ(namesIn(home.path() + "/Library/Preferences"),
              (std::vector<std::string>{"tovaline.domain", "tovaline.domain.lock"}));
}

TEST(DomainFile, WhatCannotBeReadIsNeitherReadNorWrittenOver) {
    TemporaryDirectory home;
    const std::string path = *standIn::domainFilePath(home.path(), "tovaline");
    const std::string preferences = home.path() + "/Library/Preferences";
    EXPECT_EQ(standIn::readDomainFile(path).state, standIn::DomainFile::State::Missing);
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"no domain", [&] { writeFile(path, "{\"lastRunDate\":\"2026-12-22T09:00:00Z\"}\n"); }},
        {"a directory", [&] { std::filesystem::create_directories(path); }},
        {"a link to a domain",
         [&] {
             writeFile(home.path() + "/elsewhere", header);
             std::filesystem::create_symlink(home.path() + "/elsewhere", path);
         }},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"over 1 MiB", [&] { writeFile(path, header + std::string(1 << 20, '#')); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(preferences);
        std::filesystem::create_directories(preferences);
        c.make();
        const auto before = std::filesystem::symlink_status(path).type();
        const std::string contents =
            std::filesystem::is_regular_file(std::filesystem::symlink_status(path))
                ? contentsOf(path)
                : "";
        const auto read = standIn::readDomainFile(path);
        EXPECT_EQ(read.state, standIn::DomainFile::State::Unreadable);
        EXPECT_TRUE(read.domain.empty());
        bool changed = false;
        EXPECT_FALSE(standIn::changeDomainFile(path, [&](Domain&) { changed = true; }));
        EXPECT_FALSE(changed);
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), before);
        if (!contents.empty()) {
            EXPECT_EQ(contentsOf(path), contents);
        }
        for (const auto& name : namesIn(preferences)) {
            EXPECT_TRUE(name == "tovaline.domain" || name == "tovaline.domain.lock") << name;
        }
    }
}

TEST(DomainFile, ADirectoryThatCannotBeMadeFailsTheChange) {
    TemporaryDirectory home;
    // mkdir reports this file as already existing, which is accepted, and the failure comes one
    // step later, when Preferences cannot be made below something that is not a directory. The
    // change thus ends before any lock file is opened.
    writeFile(home.path() + "/Library", "a file where the directory would be");
    const std::string path = *standIn::domainFilePath(home.path(), "tovaline");
    EXPECT_FALSE(standIn::changeDomainFile(path, [](Domain&) {}));
    EXPECT_EQ(contentsOf(home.path() + "/Library"), "a file where the directory would be");
}

}  // namespace
