// The record reader with arbitrary file content: it never crashes and never yields a date that
// the content does not hold. The reference parses the content into a document, takes the string
// under "lastRunDate" (the last one, if repeated) and reads its fields on its own; the instant
// is checked against the C library's timegm. The writer is checked too: what it writes holds
// the new date and every other key as it was, and its text differs from the content in one
// place only, where the date went in. The quick reader of the form written whole reads either
// nothing or what the record reader reads.

#include <algorithm>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/record_json.h"
#include "platform/record_store.h"
#include "platform/timestamp.h"

namespace {

constexpr std::size_t depth = 10000;  // the reader's own limits
constexpr std::size_t longestDate = 64;

// boost::json refuses a \u escape of half a surrogate pair, which JSON's grammar allows and the
// reader takes. The reference reads the content with every surrogate escape, paired or not, made
// a \u0000: no date or key that matters has one, and both texts it compares get the same.
std::string withoutSurrogateEscapes(std::string_view text) {
    std::string out(text);
    for (std::size_t at = 0; at + 1 < out.size(); ++at) {
        if (out[at] != '\\') continue;
        if (out[at + 1] == 'u' && at + 6 <= out.size() &&
            (out[at + 2] == 'd' || out[at + 2] == 'D') &&
            std::string_view("89abcdefABCDEF").find(out[at + 3]) != std::string_view::npos &&
            std::isxdigit(static_cast<unsigned char>(out[at + 4])) &&
            std::isxdigit(static_cast<unsigned char>(out[at + 5]))) {
            out.replace(at + 2, 4, "0000");
        }
        ++at;  // the escaped character is never the start of another escape
    }
    return out;
}

std::optional<boost::json::value> parseDocument(std::string_view text,
                                                boost::json::monotonic_resource& storage) {
    boost::json::parse_options options;
    options.max_depth = depth;
    boost::json::error_code ec;
    const std::string readable = withoutSurrogateEscapes(text);
    boost::json::value document = boost::json::parse(
        boost::json::string_view(readable.data(), readable.size()), ec, &storage, options);
    if (ec) return std::nullopt;
    return document;
}

// The text under the key, when the content is an object that holds a string there.
std::optional<std::string> storedText(const std::optional<boost::json::value>& document) {
    if (!document || !document->is_object()) return std::nullopt;
    const auto found = document->get_object().find(platform::lastRunKey);
    if (found == document->get_object().end() || !found->value().is_string()) return std::nullopt;
    return std::string(found->value().get_string());
}

bool digitsAt(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// An RFC 3339 date-time read field by field, the calendar left to timegm: the instant in
// milliseconds, or nothing.
std::optional<std::int64_t> referenceInstant(std::string_view text) {
    int year, month, day, hour, minute, second;
    if (!digitsAt(text, 0, 4, year) || text.size() < 19 || text[4] != '-' ||
        !digitsAt(text, 5, 2, month) || text[7] != '-' || !digitsAt(text, 8, 2, day) ||
        (text[10] != 'T' && text[10] != 't') || !digitsAt(text, 11, 2, hour) || text[13] != ':' ||
        !digitsAt(text, 14, 2, minute) || text[16] != ':' || !digitsAt(text, 17, 2, second)) {
        return std::nullopt;
    }
    std::size_t at = 19;
    int milliseconds = 0;
    if (at < text.size() && text[at] == '.') {
        std::size_t digits = 0;
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
            if (digits < 3) milliseconds = milliseconds * 10 + (text[at] - '0');
        }
        if (digits == 0) return std::nullopt;
        for (; digits < 3; ++digits) milliseconds *= 10;
    }
    int offset = 0;
    if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        int offsetHour, offsetMinute;
        if (!digitsAt(text, at + 1, 2, offsetHour) || at + 3 >= text.size() ||
            text[at + 3] != ':' || !digitsAt(text, at + 4, 2, offsetMinute) || offsetHour > 23 ||
            offsetMinute > 59) {
            return std::nullopt;
        }
        offset = (text[at] == '-' ? -1 : 1) * (offsetHour * 60 + offsetMinute);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != text.size() || hour > 23 || minute > 59 || second > 60) return std::nullopt;

    // timegm normalises what is out of range, so a date that does not exist comes back changed.
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second == 60 ? 59 : second;  // a leap second is the second before it
    const std::tm asked = fields;
    const std::time_t seconds = timegm(&fields);
    if (fields.tm_year != asked.tm_year || fields.tm_mon != asked.tm_mon ||
        fields.tm_mday != asked.tm_mday) {
        return std::nullopt;
    }
    return (static_cast<std::int64_t>(seconds) - std::int64_t{offset} * 60) * 1000 + milliseconds;
}

// Documents compared as they read, numbers to within a few units in the last place: boost::json
// 1.81 does not read numbers with correct rounding, and the same digits can come out a unit or
// two apart depending on what follows them in the text.
bool sameValue(const boost::json::value& a, const boost::json::value& b) {
    if (a.is_double() && b.is_double()) {
        const double x = a.get_double();
        const double y = b.get_double();
        // -0e999 reads as NaN.
        if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
        return x == y || std::fabs(x - y) <= 1e-12 * std::max(std::fabs(x), std::fabs(y));
    }
    if (a.is_object() && b.is_object()) {
        const auto& left = a.get_object();
        const auto& right = b.get_object();
        if (left.size() != right.size()) return false;
        for (const auto& member : left) {
            const auto found = right.find(member.key());
            if (found == right.end() || !sameValue(member.value(), found->value())) return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        const auto& left = a.get_array();
        const auto& right = b.get_array();
        if (left.size() != right.size()) return false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (!sameValue(left[i], right[i])) return false;
        }
        return true;
    }
    return a == b;
}

std::string show(const std::optional<std::int64_t>& instant) {
    return instant ? std::to_string(*instant) : "nothing";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);

    boost::json::monotonic_resource storage;
    const auto document = parseDocument(content, storage);
    const auto text = storedText(document);
    const auto read = platform::parseLastRun(content);
    const auto expected = text ? referenceInstant(*text) : std::nullopt;
    // The reader does not collect a string longer than any date it writes (64 bytes): such a
    // date, with a fraction of dozens of digits, counts as no date. Refusing is safe; a date
    // other than the one the content holds is not.
    const bool tooLong = text && text->size() > longestDate;
    if (read != expected && !(tooLong && !read)) {
        fuzz::fail(
            ("record reader says " + show(read) + ", the content holds " + show(expected)).c_str(),
            content);
    }
    if (text) {
        fuzz::check(platform::parseTimestamp(*text) == expected, "parseTimestamp differs", *text);
    }
    const auto quick = platform::canonicalLastRun(content);
    if (quick && quick != read) {
        fuzz::fail(
            ("the quick reader says " + show(quick) + ", the record reader " + show(read)).c_str(),
            content);
    }

    const std::int64_t now = 1797900680123;  // 2026-12-22T00:51:20.123Z
    const std::string date = "\"" + platform::formatTimestamp(now) + "\"";
    const std::string written = platform::recordWithLastRun(content, now);
    fuzz::check(platform::parseLastRun(written) == now, "the written record does not read back",
                written);
    if (!document || !document->is_object()) {
        fuzz::check(written == "{\"lastRunDate\":" + date + "}\n",
                    "a text that is no object was not replaced whole", written);
        return 0;
    }

    // Byte for byte: past what both texts begin and end with, the written text holds the date
    // going in (and, for a new member, its key, a comma and the white space of the layout),
    // nothing else; a new member takes nothing away.
    std::size_t prefix = 0;
    const std::size_t shorter = std::min(content.size(), written.size());
    while (prefix < shorter && content[prefix] == written[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix &&
           content[content.size() - 1 - suffix] == written[written.size() - 1 - suffix]) {
        ++suffix;
    }
    std::string added(written.substr(prefix, written.size() - prefix - suffix));
    std::erase_if(added, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    const std::string member = ",\"lastRunDate\":" + date;
    fuzz::check(member.find(added) != std::string::npos,
                "the written record changed more than the date", written);
    if (!document->get_object().contains(platform::lastRunKey)) {
        fuzz::check(prefix + suffix == content.size(), "adding the date took something away",
                    written);
    }

    // Copying and comparing documents recurse; deep ones are left to the checks above.
    if (std::count(content.begin(), content.end(), '[') +
            std::count(content.begin(), content.end(), '{') >
        1000) {
        return 0;
    }
    boost::json::monotonic_resource writtenStorage;
    const auto rewritten = parseDocument(written, writtenStorage);
    fuzz::check(rewritten && rewritten->is_object(), "the written record is no object", written);
    boost::json::object wanted = document->get_object();
    wanted[platform::lastRunKey] = platform::formatTimestamp(now);
    fuzz::check(sameValue(*rewritten, wanted), "the written record changed other keys", written);
    return 0;
}
