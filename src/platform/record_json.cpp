#include "platform/record_json.h"

#include <algorithm>
#include <boost/json/basic_parser_impl.hpp>
#include <vector>

#include "platform/json_events.h"
#include "platform/record_store.h"
#include "platform/timestamp.h"

namespace platform {

namespace {

// The string under lastRunKey, collected from its parts, when it is no longer than any date:
// a longer one is no date of ours and is not kept.
class DateText {
public:
    void clear() {
        size_ = 0;
        complete_ = false;
        tooLong_ = false;
    }
    void append(std::string_view part) {
        if (tooLong_ || part.size() > sizeof buffer_ - size_) {
            tooLong_ = true;
            return;
        }
        std::copy(part.begin(), part.end(), buffer_ + size_);
        size_ += part.size();
    }
    void finish() { complete_ = !tooLong_; }
    // Nothing unless the value was a string, and a short one.
    std::optional<std::string_view> text() const {
        if (!complete_) return std::nullopt;
        return std::string_view(buffer_, size_);
    }

private:
    char buffer_[64] = {};
    std::size_t size_ = 0;
    bool complete_ = false;
    bool tooLong_ = false;
};

// The record is tiny and read at every start: the one value is read without building a
// document. The members of the top-level object are counted, so that a writer can find the
// last one under lastRunKey in the text.
struct RecordEvents : TopLevelMemberEvents<RecordEvents> {
    std::size_t members = 0;
    std::optional<std::size_t> lastRunMember;  // the position of the last one under lastRunKey
    bool atLastRun = false;                    // the value at depth 1 belongs to lastRunKey
    DateText lastRun;                          // and what it held, when a short string

    bool on_key(string_view part, std::size_t, error_code&) {
        if (depth != 1) return true;
        key.append(std::string_view(part.data(), part.size()));
        atLastRun = key.equals(lastRunKey);
        key.clear();
        if (atLastRun) {
            lastRunMember = members;
            lastRun.clear();
        }
        ++members;
        return true;
    }
    bool on_array_begin(error_code& ec) {
        valueBegins(false);
        return JsonEvents::on_array_begin(ec);
    }
    bool on_object_begin(error_code& ec) {
        valueBegins(true);
        return JsonEvents::on_object_begin(ec);
    }
    bool on_string_part(string_view part, std::size_t, error_code&) {
        if (depth == 1 && atLastRun) lastRun.append(std::string_view(part.data(), part.size()));
        return true;
    }
    bool on_string(string_view part, std::size_t size, error_code& ec) {
        valueBegins(false);
        on_string_part(part, size, ec);
        if (depth == 1 && atLastRun) lastRun.finish();
        return true;
    }
};

// The canonical record: this before the date, and this after it.
constexpr std::string_view canonicalBefore = R"({"lastRunDate":")";
constexpr std::string_view canonicalAfter = "\"}\n";
// The date as formatTimestamp writes it, "2026-12-22T07:14:03.512Z".
constexpr std::size_t canonicalDateSize = 24;
static_assert(canonicalBefore.substr(2, lastRunKey.size()) == lastRunKey);
static_assert(canonicalBefore.size() + canonicalDateSize + canonicalAfter.size() ==
              canonicalRecordSize);

// The UTF-16 code unit that a \uXXXX escape at `at` names.
std::optional<unsigned> escapedUnit(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
    unsigned unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return std::nullopt;
        unit = unit * 16 + static_cast<unsigned>(digit);
    }
    return unit;
}

// JSON's grammar lets a \u escape name half of a surrogate pair on its own (RFC 8259, 8.2), and
// a record someone else wrote may hold one; boost::json 1.81 refuses such a document. It is read
// through a copy in which each such escape names U+FFFD instead, of the same length, so that the
// copy has the text's members at the same offsets. Nothing when there is no such escape.
std::optional<std::string> withLoneSurrogatesReplaced(std::string_view text) {
    std::optional<std::string> copy;
    // Outside strings a valid document has no backslash, and inside one each begins an escape.
    for (std::size_t at = text.find('\\'); at != std::string_view::npos;) {
        std::size_t length = 2;
        if (const auto unit = escapedUnit(text, at)) {
            length = 6;
            bool lone = *unit >= 0xdc00 && *unit <= 0xdfff;
            if (*unit >= 0xd800 && *unit <= 0xdbff) {
                const auto next = escapedUnit(text, at + 6);
                lone = !next || *next < 0xdc00 || *next > 0xdfff;
                if (!lone) length = 12;
            }
            if (lone) {
                if (!copy) copy.emplace(text);
                copy->replace(at + 2, 4, "fffd");
            }
        }
        at = at + length < text.size() ? text.find('\\', at + length) : std::string_view::npos;
    }
    return copy;
}

// What a reading of the text found; nothing when it is no JSON object.
std::optional<RecordEvents> readRecord(std::string_view text) {
    const auto readable = withLoneSurrogatesReplaced(text);
    if (readable) text = *readable;
    boost::json::basic_parser<RecordEvents> parser(parseOptions(recordMaxDepth));
    boost::json::error_code ec;
    const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
    if (ec || !parser.done() || !onlyWhiteSpace(text.substr(used))) return std::nullopt;
    if (!parser.handler().topLevelIsObject) return std::nullopt;
    return parser.handler();
}

// Where a member of the top-level object stands in the text.
struct Member {
    std::size_t leads;        // after the '{' or ',' before it: white space up to the key
    std::size_t keyBegins;    // at the key's opening quote
    std::size_t keyEnds;      // after its closing quote: the separator up to the value
    std::size_t valueBegins;  // the value's first byte
    std::size_t valueEnds;    // after its last byte
};

constexpr std::string_view jsonWhiteSpace = " \t\n\r";

std::size_t skipWhiteSpace(std::string_view text, std::size_t at) {
    return std::min(text.find_first_not_of(jsonWhiteSpace, at), text.size());
}

// From a string's opening quote to just after its closing one.
std::size_t skipString(std::string_view text, std::size_t at) {
    for (++at; at < text.size(); ++at) {
        if (text[at] == '\\') {
            ++at;
        } else if (text[at] == '"') {
            return at + 1;
        }
    }
    return text.size();
}

// From a value's first byte to just after its last.
std::size_t skipValue(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    if (text[at] == '"') return skipString(text, at);
    if (text[at] != '{' && text[at] != '[') {
        return std::min(text.find_first_of(",}] \t\n\r", at), text.size());
    }
    std::size_t depth = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            at = skipString(text, at);
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return at + 1;
        }
        ++at;
    }
    return text.size();
}

// The members of the top-level object of a text already read as one, in their order. The parser
// reads the values but does not say where they stand; in a valid document this walk needs to
// know no more than where strings and containers end.
std::vector<Member> topLevelMembers(std::string_view text) {
    std::vector<Member> members;
    std::size_t at = skipWhiteSpace(text, 0) + 1;
    for (;;) {
        Member member{};
        member.leads = at;
        member.keyBegins = skipWhiteSpace(text, at);
        if (member.keyBegins >= text.size() || text[member.keyBegins] != '"') break;
        member.keyEnds = skipString(text, member.keyBegins);
        member.valueBegins = skipWhiteSpace(text, skipWhiteSpace(text, member.keyEnds) + 1);
        member.valueEnds = skipValue(text, member.valueBegins);
        members.push_back(member);
        at = skipWhiteSpace(text, member.valueEnds);
        if (at >= text.size() || text[at] != ',') break;
        ++at;
    }
    return members;
}

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    out.append(text);
    out.push_back('"');
    return out;
}

// `before`, then the member under lastRunKey, with `separator` between its key and `value`.
std::string lastRunMember(std::string_view before, std::string_view separator,
                          std::string_view value) {
    std::string out(before);
    out.append(quoted(lastRunKey)).append(separator).append(value);
    return out;
}

}  // namespace

std::optional<std::int64_t> parseLastRun(std::string_view text) {
    const auto record = readRecord(text);
    if (!record) return std::nullopt;
    const auto date = record->lastRun.text();
    if (!date) return std::nullopt;
    return parseTimestamp(*date);
}

std::optional<std::int64_t> canonicalLastRun(std::string_view text) {
    if (text.size() != canonicalRecordSize || !text.starts_with(canonicalBefore) ||
        !text.ends_with(canonicalAfter)) {
        return std::nullopt;
    }
    const std::string_view date = text.substr(canonicalBefore.size(), canonicalDateSize);
    const auto instant = parseTimestamp(date);
    // The dates that parseTimestamp reads in 24 characters are those of formatTimestamp's form
    // and the same with a small 't' or 'z' (an offset or another fraction makes another length):
    // digits and punctuation only, so the text is the JSON object of this one member that
    // parseLastRun reads.
    if (!instant || date[10] != 'T' || date[23] != 'Z') return std::nullopt;
    return instant;
}

std::string recordWithLastRun(std::string_view text, std::int64_t milliseconds) {
    const std::string date = formatTimestamp(milliseconds);
    const auto record = readRecord(text);
    if (!record) {
        std::string out;
        out.reserve(canonicalRecordSize);
        return out.append(canonicalBefore).append(date).append(canonicalAfter);
    }
    const std::string value = quoted(date);
    const std::vector<Member> members = topLevelMembers(text);
    std::string out(text);
    if (record->lastRunMember && *record->lastRunMember < members.size()) {
        const Member& member = members[*record->lastRunMember];
        out.replace(member.valueBegins, member.valueEnds - member.valueBegins, value);
    } else if (members.empty()) {
        out.insert(skipWhiteSpace(text, 0) + 1, lastRunMember("", ":", value));
    } else {
        // Laid out as the last member is: on a line of its own in a file written one member a
        // line, after ": " where that one has it.
        const Member& last = members.back();
        std::string before(",");
        before.append(text.substr(last.leads, last.keyBegins - last.leads));
        const std::string_view separator =
            text.substr(last.keyEnds, last.valueBegins - last.keyEnds);
        out.insert(last.valueEnds, lastRunMember(before, separator, value));
    }
    return out;
}

}  // namespace platform
