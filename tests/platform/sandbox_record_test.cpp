// The tests' record helpers: what each plants reads back, and is what the store itself reads and
// writes.
#include "support/sandbox_record.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>

#include "platform/absolute_time.h"
#include "platform/corefoundation/domain_file.h"
#include "platform/preferences_domain.h"
#include "platform/record_file.h"
#include "platform/system_record.h"
#include "platform/timestamp.h"
#include "support/build_parts.h"
#include "support/golden.h"
#include "support/map_environment.h"
#include "support/platform_result.h"
#include "support/run_program.h"

namespace {

namespace standIn = corefoundation_stand_in;
using testing_support::RecordEntries;
using testing_support::RecordValue;
using testing_support::SandboxRecord;
using testing_support::succeeded;
using testing_support::TemporaryDirectory;

// The text must be a valid timestamp with a zone, because the optional is dereferenced unchecked.
// Callers pass literals, or elements of a list of literals.
std::int64_t at(const char* timestamp) { return *platform::parseTimestamp(timestamp); }

// Every helper this system has, each over a directory or a domain of its own, whose record goes
// with it.
struct Helper {
    // Goes into SCOPED_TRACE, so that a failure inside a loop over the helpers tells which store
    // it came from.
    std::string name;
    std::unique_ptr<SandboxRecord> record;
};
struct Helpers {
    explicit Helpers(const TemporaryDirectory& root) {
        all.push_back({"record file", testing_support::recordFileIn(root.path() + "/state")});
        all.push_back({"stand-in domain",
                       testing_support::standInDomain(testing_support::uniqueTestDomain())});
        if (testing_support::macParts) {
            all.push_back(
                {"user defaults", testing_support::userDefaults(testing_support::uniqueTestDomain(),
                                                                root.path() + "/scratch")});
        }
    }
    ~Helpers() {
        for (const auto& helper : all) helper.record->remove();
    }
    Helpers(const Helpers&) = delete;
    Helpers& operator=(const Helpers&) = delete;
    std::vector<Helper> all;
};

TEST(SandboxRecord, EachStoreGivesBackWhatWasPlanted) {
    // Whole seconds, which every store keeps.
    const std::int64_t date = at("2026-12-22T07:14:03Z");
    const RecordEntries cases[] = {
        {},
        {{"lastRunDate", RecordValue::date(date)}},
        {{"lastRunDate", RecordValue::date(at("1999-12-31T23:59:59Z"))}},
        {{"lastRunDate", RecordValue::string("x")}},
        {{"lastRunDate", RecordValue::number(1797900680)}},
        {{"lastRunDate", RecordValue::number(-0.5)}},
        {{"lastRunDate", RecordValue::boolean(true)}},
        {{"lastRunDate", RecordValue::data(std::string("\0\x41\xff", 3))}},
        {{"lastRunDate", RecordValue::dictionary({{"at", "today"}, {"<&>", "\"quoted\""}})}},
        {{"lastRunDate", RecordValue::dictionary()}},
        {{"theme", RecordValue::string("dark & <light>")},
         {"count", RecordValue::number(7)},
         {"lastRunDate", RecordValue::date(date)}},
    };
    TemporaryDirectory root;
    const Helpers helpers(root);
    for (const auto& helper : helpers.all) {
        SCOPED_TRACE(helper.name);
        EXPECT_EQ(helper.record->read(), std::nullopt);
        EXPECT_EQ(helper.record->stored(), std::nullopt);
        for (const auto& entries : cases) {
            SCOPED_TRACE(testing_support::describe(entries));
            helper.record->plant(entries);
            if (entries.empty() && !helper.record->keepsAnEmptyRecord()) {
                EXPECT_EQ(helper.record->read(), std::nullopt);
                EXPECT_EQ(helper.record->stored(), std::nullopt);
                continue;
            }
            EXPECT_EQ(helper.record->read(), entries);
            // The same entries are the same bytes, other entries other bytes.
            const auto stored = helper.record->stored();
            ASSERT_TRUE(stored);
            helper.record->plant(entries);
            EXPECT_EQ(helper.record->stored(), stored);
            helper.record->plant({{"other", RecordValue::string("entries")}});
            EXPECT_NE(helper.record->stored(), stored);
            helper.record->plant(entries);
            const auto found = entries.find("lastRunDate");
            const bool isDate =
                found != entries.end() && found->second.kind == RecordValue::Kind::Date;
            EXPECT_EQ(helper.record->storedDate(),
                      isDate ? std::optional(found->second.milliseconds) : std::nullopt);
        }
        helper.record->remove();
        EXPECT_EQ(helper.record->read(), std::nullopt);
        EXPECT_EQ(helper.record->stored(), std::nullopt);
        EXPECT_EQ(helper.record->storedDate(), std::nullopt);
        helper.record->remove();
    }
}

TEST(SandboxRecord, DatesToTheResolutionOfTheStore) {
    TemporaryDirectory root;
    const Helpers helpers(root);
    for (const auto& helper : helpers.all) {
        SCOPED_TRACE(helper.name);
        for (const std::int64_t instant :
             {at("2026-12-22T07:14:03.512Z"), at("1969-12-31T23:59:59.999Z"),
              at("0906-04-02T15:02:11.810Z")}) {
            helper.record->plantDate(instant);
            const std::int64_t resolution = helper.record->resolution();
            const std::int64_t expected =
                instant / resolution * resolution - (instant % resolution < 0 ? resolution : 0);
            EXPECT_EQ(helper.record->storedDate(), expected);
        }
    }
}

TEST(SandboxRecord, TellsADateWithinBoundsAndARecordRewrittenFromAnother) {
    const std::int64_t from = at("2026-12-22T07:14:03.512Z");
    const std::int64_t to = from + 1000;
    TemporaryDirectory root;
    const Helpers helpers(root);
    for (const auto& helper : helpers.all) {
        SCOPED_TRACE(helper.name);
        const auto& record = *helper.record;
        EXPECT_FALSE(record.holdsDateWithin(from, to));
        helper.record->plant(
            {{"theme", RecordValue::string("dark")}, {"lastRunDate", RecordValue::date(from)}});
        EXPECT_TRUE(record.holdsDateWithin(from, to));
        EXPECT_FALSE(record.holdsDateWithin(from + 1000, to + 1000));
        EXPECT_FALSE(record.holdsDateWithin(from - 2000, from - 1000));
        const RecordEntries earlier = {{"theme", RecordValue::string("dark")},
                                       {"lastRunDate", RecordValue::date(0)}};
        EXPECT_TRUE(record.isRewrittenFrom(earlier, from, to));
        EXPECT_TRUE(record.isRewrittenFrom({{"theme", RecordValue::string("dark")}}, from, to));
        EXPECT_FALSE(record.isRewrittenFrom({{"theme", RecordValue::string("light")}}, from, to));
        EXPECT_FALSE(record.isRewrittenFrom({}, from, to));
        EXPECT_FALSE(record.isRewrittenFrom(earlier, from + 1000, to + 1000));
        helper.record->plantForeign(RecordValue::string("today"));
        EXPECT_FALSE(record.holdsDateWithin(from, to));
    }
}

// The helper writes the record file as tovaline does, and reads what tovaline writes.
TEST(SandboxRecord, TheRecordFileIsTheOneTheStoreKeeps) {
    TemporaryDirectory root;
    const std::string state = root.path() + "/state";
    const auto helper = testing_support::recordFileIn(state);
    platform::RecordFile store(state);
    helper->plantDate(at("2026-12-22T07:14:03.512Z"));
    EXPECT_EQ(store.readLastRunDate(), at("2026-12-22T07:14:03.512Z"));
    for (const RecordValue& foreign :
         {RecordValue::string("today"), RecordValue::number(1797900680), RecordValue::boolean(true),
          RecordValue::data("ab"), RecordValue::dictionary({{"lastRunDate", "2026-12-22"}})}) {
        helper->plant({{"theme", RecordValue::string("dark")}, {"lastRunDate", foreign}});
        EXPECT_EQ(store.readLastRunDate(), std::nullopt) << helper->where();
        ASSERT_TRUE(succeeded(store.setLastRunDate(at("2026-12-23T08:00:00.001Z"))));
        EXPECT_EQ(
            helper->read(),
            (RecordEntries{{"theme", RecordValue::string("dark")},
                           {"lastRunDate", RecordValue::date(at("2026-12-23T08:00:00.001Z"))}}));
    }
    EXPECT_EQ(helper->where(), state + "/tovaline.json");
}

// A date planted alone is the record in the form that tovaline writes whole, byte for byte, which
// the start on a day already run reads at a glance: so the tests that plant today's date take
// that way where the record is a file.
TEST(SandboxRecord, ADatePlantedInTheRecordFileIsTheFormWrittenWhole) {
    TemporaryDirectory root;
    const auto helper = testing_support::recordFileIn(root.path() + "/planted");
    const std::string written = root.path() + "/written";
    for (const char* instant : {"2026-12-22T07:14:03.512Z", "1999-12-31T23:59:59.000Z"}) {
        SCOPED_TRACE(instant);
        helper->plantDate(at(instant));
        std::filesystem::remove_all(written);
        ASSERT_TRUE(succeeded(platform::RecordFile(written).setLastRunDate(at(instant))));
        EXPECT_EQ(helper->stored(), testing_support::readFile(written + "/tovaline.json"));
    }
}

// The helper writes the stand-in's domain file, which the stand-in then reads, and the other way
// round.
TEST(SandboxRecord, TheStandInDomainIsTheOneTheStandInKeeps) {
    const std::string name = testing_support::uniqueTestDomain();
    const auto helper = testing_support::standInDomain(name);
    const std::string path = *standIn::domainFilePath(standIn::userDirectory(), name);
    EXPECT_EQ(helper->where(), path);
    helper->plant({{"lastRunDate", RecordValue::date(at("2026-12-22T07:14:03.512Z"))},
                   {"window", RecordValue::dictionary({{"title", "x"}})}});
    const auto file = standIn::readDomainFile(path);
    ASSERT_EQ(file.state, standIn::DomainFile::State::Read);
    const standIn::Domain expected = {
        {"lastRunDate", standIn::date(platform::absoluteTimeOf(at("2026-12-22T07:14:03.512Z")))},
        {"window", standIn::dictionary({{"title", standIn::string("x")}})}};
    EXPECT_EQ(file.domain, expected);
    ASSERT_TRUE(standIn::changeDomainFile(path, [](standIn::Domain& domain) {
        domain["lastRunDate"] = standIn::date(0.25);
        domain["flag"] = standIn::boolean(false);
    }));
    EXPECT_EQ(helper->storedDate(), at("2001-01-01T00:00:00.250Z"));
    EXPECT_EQ(helper->read()->at("flag"), RecordValue::boolean(false));
    // A date of no calendar reads as no date.
    ASSERT_TRUE(standIn::changeDomainFile(path, [](standIn::Domain& domain) {
        domain["lastRunDate"] = standIn::date(std::nan(""));
    }));
    EXPECT_EQ(helper->storedDate(), std::nullopt);
    EXPECT_EQ(helper->read()->at("lastRunDate").kind, RecordValue::Kind::Other);
    helper->remove();
    EXPECT_FALSE(std::filesystem::exists(path));
}

// What the helper of this build plants, the store of this build reads, and what that store
// writes, the helper reads: in the process itself, in the domain of the sandbox's form that the
// environment names, as the built binary takes it. The helper writes as another program does, so
// the store reads the record as stored now (a user-defaults domain is kept in the process until
// it synchronizes). Whole seconds, which every store keeps.
TEST(SandboxRecord, TheStoreOfThisBuildAgrees) {
    TemporaryDirectory root;
    const std::string home = root.path() + "/home";
    const std::string state = root.path() + "/state";
    const std::string domain = testing_support::uniqueTestDomain();
    std::filesystem::create_directories(home);
    const auto helper = testing_support::recordOfThisBuild(domain, state, root.path() + "/scratch");
    const auto store = platform::systemRecordStore(
        testing_support::MapEnvironment({{"HOME", home},
                                         {"XDG_STATE_HOME", state},
                                         {std::string(platform::testDomainVariable), domain}}));
    EXPECT_EQ(store->synchronizeAndReadLastRunDate(), std::nullopt);
    helper->plantDate(at("2026-12-22T07:14:03Z"));
    EXPECT_EQ(store->synchronizeAndReadLastRunDate(), at("2026-12-22T07:14:03Z"))
        << helper->where();
    helper->plant(
        {{"theme", RecordValue::string("dark")}, {"lastRunDate", RecordValue::string("today")}});
    EXPECT_EQ(store->synchronizeAndReadLastRunDate(), std::nullopt);
    ASSERT_TRUE(succeeded(store->setLastRunDate(at("2026-12-23T08:00:00Z"))));
    EXPECT_EQ(helper->read(),
              (RecordEntries{{"theme", RecordValue::string("dark")},
                             {"lastRunDate", RecordValue::date(at("2026-12-23T08:00:00Z"))}}));
    helper->remove();
    EXPECT_EQ(store->synchronizeAndReadLastRunDate(), std::nullopt);
}

// Pins the exact text for one entry of each kind, then reads it back. Keys come out sorted, not in
// the order listed here, and markup characters in strings are escaped.
TEST(PropertyList, AsDefaultsImportTakesIt) {
    const RecordEntries entries = {
        {"lastRunDate", RecordValue::date(at("2026-12-22T07:14:03.999Z"))},
        {"count", RecordValue::number(7)},
        {"ratio", RecordValue::number(0.5)},
        {"on", RecordValue::boolean(true)},
        {"bytes", RecordValue::data("tova")},
        {"theme", RecordValue::string("a & <b>")},
        {"window", RecordValue::dictionary({{"title", "x"}})},
        {"empty", RecordValue::dictionary()},
    };
    EXPECT_EQ(testing_support::propertyListXml(entries),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n"
              "<dict>\n"
              "\t<key>bytes</key>\n"
              "\t<data>dG92YQ==</data>\n"
              "\t<key>count</key>\n"
              "\t<integer>7</integer>\n"
              "\t<key>empty</key>\n"
              "\t<dict/>\n"
              "\t<key>lastRunDate</key>\n"
              "\t<date>2026-12-22T07:14:03Z</date>\n"
              "\t<key>on</key>\n"
              "\t<true/>\n"
              "\t<key>ratio</key>\n"
              "\t<real>0.5</real>\n"
              "\t<key>theme</key>\n"
              "\t<string>a &amp; &lt;b&gt;</string>\n"
              "\t<key>window</key>\n"
              "\t<dict>\n"
              "\t\t<key>title</key>\n"
              "\t\t<string>x</string>\n"
              "\t</dict>\n"
              "</dict>\n"
              "</plist>\n");
    auto read = testing_support::parsePropertyListXml(testing_support::propertyListXml(entries));
    ASSERT_TRUE(read);
    auto expected = entries;
    // The text has whole seconds only, so the 999 milliseconds are dropped and not rounded up to
    // 07:14:04.
    expected["lastRunDate"] = RecordValue::date(at("2026-12-22T07:14:03Z"));
    EXPECT_EQ(*read, expected);
    // No entries still make a complete property list, which reads back as an empty record and not
    // as a failure.
    EXPECT_EQ(testing_support::parsePropertyListXml(testing_support::propertyListXml({})),
              RecordEntries{});
}

TEST(PropertyList, ReadsWhatPlutilWrites) {
    // Wrapped data, a list, character references, a value of no kind of ours.
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "\t<key>blob</key>\n"
        "\t<data>\n"
        "\tdG92\n"
        "\tYQ==\n"
        "\t</data>\n"
        "\t<key>caf&#233; &#x2014;</key>\n"
        "\t<string>&quot;&apos;</string>\n"
        "\t<key>list</key>\n"
        "\t<array>\n"
        "\t\t<integer>1</integer>\n"
        "\t\t<dict/>\n"
        "\t</array>\n"
        "\t<key>lastRunDate</key>\n"
        "\t<date>2026-12-22T07:14:03Z</date>\n"
        "\t<key>negative</key>\n"
        "\t<integer>-12</integer>\n"
        "\t<key>none</key>\n"
        "\t<string></string>\n"
        "</dict>\n"
        "</plist>\n";
    const auto read = testing_support::parsePropertyListXml(text);
    ASSERT_TRUE(read);
    RecordValue list;
    list.kind = RecordValue::Kind::Other;
    list.bytes = "<array>";
    EXPECT_EQ(*read, (RecordEntries{{"blob", RecordValue::data("tova")},
                                    {"caf\xc3\xa9 \xe2\x80\x94", RecordValue::string("\"'")},
                                    {"list", list},
                                    {"lastRunDate", RecordValue::date(at("2026-12-22T07:14:03Z"))},
                                    {"negative", RecordValue::number(-12)},
                                    {"none", RecordValue::string("")}}));
}

TEST(PropertyList, RefusesWhatIsNoPropertyList) {
    // A valid opening, so that the cases built on it are refused for the one thing wrong after it.
    const std::string head = "<plist version=\"1.0\">\n";
    const std::string cases[] = {
        "",
        "<dict/>",
        head + "<dict/>\n",                                        // not closed
        head + "<array/>\n</plist>\n",                             // no dictionary at the top
        head + "<dict>\n<string>x</string>\n</dict>\n</plist>\n",  // a value without a key
        head + "<dict>\n<key>a</key>\n</dict>\n</plist>\n",        // a key without a value
        head + "<dict>\n<key>a</key>\n<date>today</date>\n</dict>\n</plist>\n",
        head + "<dict>\n<key>a</key>\n<integer>1.5</integer>\n</dict>\n</plist>\n",
        head + "<dict>\n<key>a</key>\n<data>!!</data>\n</dict>\n</plist>\n",
        head + "<dict>\n<key>a</key>\n<string>&bogus;</string>\n</dict>\n</plist>\n",
        head + "<dict>\n<key>a</key>\n<string>a<b</string>\n</dict>\n</plist>\n",
        head + "<dict>\n<key>a</key>\n<unknown/>\n</dict>\n</plist>\n",
        head + "<dict/>\n</plist>\ntrailing\n",
    };
    // One bad part refuses the whole text: nullopt comes back, never the entries read up to that
    // point.
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(testing_support::parsePropertyListXml(text), std::nullopt);
    }
}

// A sanitized program run in an environment of the test's own, as every sandbox's is, gets
// MallocNanoZone=0 too, so that a Mac's malloc keeps quiet on its standard error.
TEST(ProgramEnvironment, OfASanitizedBuildTurnsTheNanoZoneOff) {
    testing_support::ProgramRun listing;
    listing.program = "/usr/bin/env";
    using Variables = std::map<std::string, std::string>;
    listing.environment = Variables{{"PATH", "/usr/bin:/bin"}};
    const auto listed = testing_support::runProgram(listing);
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, TOVALINE_SANITIZED ? "MallocNanoZone=0\nPATH=/usr/bin:/bin\n"
                                             : "PATH=/usr/bin:/bin\n");
    listing.environment = Variables{{"MallocNanoZone", "1"}};
    EXPECT_EQ(testing_support::runProgram(listing).out, "MallocNanoZone=1\n");
}

}  // namespace
