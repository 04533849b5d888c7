#pragma once

// The record of a sandbox's runs, planted, read and removed in the terms of the store that keeps
// it, so that a test says what it plants (a date, a foreign value, nothing) whatever the store:
//
// - the record file, a JSON object in the state directory (platform/record_file.h);
// - a user-defaults domain, through `defaults import`, `export` and `delete` (a Mac's, or the
//   Darwin stand-in's over the CoreFoundation stand-in's domains);
// - a domain of the CoreFoundation stand-in directly, a file of its own in the stand-in's user
//   directory (tests/platform/corefoundation/domain_file.h).
//
// A domain is never the user's own "tovaline": each sandbox names one of its own
// (uniqueTestDomain), which the built tovaline of a build with the tests takes from
// TOVALINE_TEST_PREFERENCES_DOMAIN. The preferences daemon serves the user's domains whatever
// HOME and CFFIXED_USER_HOME say, and so does the stand-in: a domain of its own is all that keeps
// a test off the user's record. recordOfThisBuild() gives the store that the built tovaline uses.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/test_domain.h"

namespace testing_support {

// A value under a key of the record, as its store keeps it.
struct RecordValue {
    enum class Kind {
        Date,
        String,
        Number,
        Boolean,
        Data,
        Dictionary,
        Other,  // read only: a form the store has that is none of the above (JSON's null, a list)
    };
    Kind kind = Kind::String;
    std::int64_t milliseconds = 0;               // a date's instant, since the epoch
    double real = 0;                             // a number's
    bool truth = false;                          // a boolean's
    std::string bytes;                           // a string's text, data's bytes, other's text
    std::map<std::string, std::string> entries;  // a dictionary's, each a string

    static RecordValue date(std::int64_t milliseconds);
    static RecordValue string(std::string text);
    static RecordValue number(double value);
    static RecordValue boolean(bool value);
    static RecordValue data(std::string bytes);
    static RecordValue dictionary(std::map<std::string, std::string> entries = {});
    friend bool operator==(const RecordValue&, const RecordValue&) = default;
};
using RecordEntries = std::map<std::string, RecordValue>;

// For messages: the entries as one line.
std::string describe(const RecordEntries& entries);

class SandboxRecord {
public:
    virtual ~SandboxRecord() = default;

    // Makes `entries` the record's whole contents, as another program would leave them.
    virtual void plant(const RecordEntries& entries) = 0;
    // The record's keys and values; nothing when there is no record, or it cannot be read.
    virtual std::optional<RecordEntries> read() const = 0;
    // The record as its store keeps it, byte for byte: the record file, the stand-in's domain
    // file, the real domain as `defaults export` writes it. Nothing when there is none at all.
    // The same before and after a run: the run left the record untouched.
    virtual std::optional<std::string> stored() const = 0;
    // No record at all.
    virtual void remove() = 0;
    // Whether a record without a key is still one: `defaults` cannot tell an empty domain from
    // none, so in the user defaults it reads as no record.
    virtual bool keepsAnEmptyRecord() const { return true; }
    // How finely the store gives back a date, in milliseconds: 1, or 1000 for the real user
    // defaults, whose exported dates are whole seconds.
    virtual std::int64_t resolution() const { return 1; }
    // Where the record is, for messages.
    virtual std::string where() const = 0;

    void plantDate(std::int64_t milliseconds);
    // A value that is no date of this store under the record's key, and nothing else.
    void plantForeign(const RecordValue& value);
    // The date under the record's key; nothing when there is none or it is no date.
    std::optional<std::int64_t> storedDate() const;
    // Whether the record holds a date within [from, to], as finely as the store keeps it.
    ::testing::AssertionResult holdsDateWithin(std::int64_t from, std::int64_t to) const;
    // Whether the record is `entries` but for its date, which lies within [from, to]: a run
    // replaced the date of `entries` and left every other key as it was.
    ::testing::AssertionResult isRewrittenFrom(const RecordEntries& entries, std::int64_t from,
                                               std::int64_t to) const;
};

// The record file in `stateDirectory`. A date is the RFC 3339 string that tovaline writes, so a
// string that is such a date reads as a date; data, which JSON lacks, is a list of byte values.
std::unique_ptr<SandboxRecord> recordFileIn(std::string stateDirectory);
// The stand-in's domain `domain`, in its user directory.
std::unique_ptr<SandboxRecord> standInDomain(std::string domain);
// The user-defaults domain `domain`, through the Mac's `defaults` and `plutil` (the Darwin
// stand-in's outside Apple systems); `scratch` is a directory for the property lists handed to
// them. Only with the Mac's parts.
std::unique_ptr<SandboxRecord> userDefaults(std::string domain, std::string scratch);

// The store of this build, for a sandbox with this domain (of the tests' form) and state
// directory and a scratch directory of its own.
std::unique_ptr<SandboxRecord> recordOfThisBuild(const std::string& domain,
                                                 const std::string& stateDirectory,
                                                 const std::string& scratch);

// The XML property list of a domain's entries, as `defaults import` takes it and as
// `plutil -convert xml1` writes one; dates are whole seconds (rounded down). The reading takes
// what the writing writes and what plutil writes (any indentation, <dict/>, character
// references); nothing for anything else.
std::string propertyListXml(const RecordEntries& entries);
std::optional<RecordEntries> parsePropertyListXml(std::string_view text);

}  // namespace testing_support
