#pragma once

// The CoreFoundation stand-in's preferences domains on disk. Each domain of a user is one file,
// shared by every process of the user as cfprefsd makes the real domains shared, in the one place
// that the stand-in's user has whatever the environment says: the user directory, fixed when the
// stand-in is built (userDirectory()), as the preferences daemon serves the logged-in user's
// domains whatever HOME and CFFIXED_USER_HOME point at:
//
//     <user directory>/Library/Preferences/<domain>.domain
//
// A program that wants a domain to itself (each of the tests' sandboxes does) names one of its
// own. By the stand-in's own rule, a process with no home at all (neither CFFIXED_USER_HOME nor
// HOME an absolute path) sees no domain: nothing is read, and nothing can be written. The
// file is the stand-in's own text format, not Apple's property-list format:
//
//     # CoreFoundation stand-in preferences domain, format 1
//     "lastRunDate" date 788087400.123
//     "theme" string "dark"
//     "window" dictionary 2
//       "height" number 480
//       "title" data <74 6f>
//
// The first line is exactly that header. Then one value per line: its quoted key, its type
// (date, string, number, boolean, data, dictionary) and the value: a date as its absolute time
// (seconds from 2001-01-01T00:00:00Z) and a number, both as `%.17g` writes them in the C locale
// (so exactly) or as nan, inf or -inf; a boolean as true or false; a string quoted; data as hex
// bytes between < and >, a space between bytes; a dictionary as the count of the entries that
// follow it, each indented two spaces more. In a quoted text, `"` and `\` are escaped with `\`,
// and every byte below 0x20 and 0x7f is written as \xHH; every other byte stands for itself.
// Every line ends with a line feed. Keys are unique within their dictionary, and written in
// byte order.
//
// The reading is strict: anything else, a file larger than 1 MiB, or dictionaries nested deeper
// than 32 levels make the file unreadable, and a domain whose file is unreadable is never
// written over. A write goes to a temporary file in the same directory that is then renamed into
// place, so that a reader sees the old domain or the new one, never a part; a change is made
// under a lock (`<domain>.domain.lock`, flock) held from the reading to the renaming, so that
// changes by concurrent processes to different keys are all kept.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corefoundation_stand_in {

struct Entry;

// A value as a preferences domain keeps it.
struct Value {
    enum class Kind { Date, String, Number, Boolean, Data, Dictionary };
    Kind kind = Kind::String;
    double number = 0;  // a date's absolute time, or a number
    bool boolean = false;
    std::string bytes;           // a string's text, or data's bytes
    std::vector<Entry> entries;  // a dictionary's, by key
};

// One key of a dictionary and its value.
struct Entry {
    std::string key;
    Value value;
};

bool operator==(const Value& left, const Value& right);
bool operator==(const Entry& left, const Entry& right);

Value date(double absoluteTime);
Value string(std::string text);
Value number(double value);
Value boolean(bool value);
Value data(std::string bytes);
Value dictionary(std::vector<Entry> entries = {});

using Domain = std::map<std::string, Value>;

std::string formatDomain(const Domain& domain);
// Nothing when the text is not exactly a domain as formatDomain writes it (see above).
std::optional<Domain> parseDomain(std::string_view text);

// The directory of the stand-in's user, fixed when the stand-in is built (a directory of the
// build, TOVALINE_STAND_IN_USER_DIRECTORY): the user's domains are in it.
const std::string& userDirectory();
// The user directory whose domains this process sees: userDirectory(), whatever HOME and
// CFFIXED_USER_HOME say, or nothing when neither is an absolute path.
std::optional<std::string> userDirectoryOfThisProcess();

// The file of `domain` in the user directory `user`; nothing when that is no absolute path or the
// domain's name could not be a file name of that directory (empty, ".", "..", holding a slash or
// a NUL).
std::optional<std::string> domainFilePath(std::string_view user, std::string_view domain);

struct DomainFile {
    enum class State { Missing, Read, Unreadable };
    State state = State::Missing;
    Domain domain;  // empty unless read
};
DomainFile readDomainFile(const std::string& path);

// Reads the domain (a missing file is an empty domain), lets `change` change it, and writes it
// back, under the lock. False, with the file as it was, when the file is unreadable or cannot be
// written (nor its directories, Library/Preferences in the user directory, made with mode 0700).
bool changeDomainFile(const std::string& path, const std::function<void(Domain&)>& change);

// No domain at `path` any more: its file (whatever stands under the name), its lock and the
// temporary files of writes that were cut short, as `defaults delete` leaves a domain.
void removeDomainFile(const std::string& path);

}  // namespace corefoundation_stand_in
