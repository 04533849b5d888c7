#include "update/daily_run_record.h"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>
#include <string>

#include "update/json_events.h"
#include "update/timestamp.h"

namespace update {

namespace {

// The record file is tiny and read at every start; this reads the one value without building a
// document.
struct RecordEvents : TopLevelMemberEvents {
    bool atLastRun = false;  // the value at depth 1 belongs to lastRunKey
    // The last value under lastRunKey, when it was a string short enough to be a date.
    std::optional<std::string> lastRun;
    std::string partial;
    bool partialTooLong = false;

    static constexpr std::size_t longestDate = 64;

    void value(bool isObject) {
        valueBegins(isObject);
        if (depth == 1 && atLastRun) lastRun.reset();
    }
    bool on_key(string_view part, std::size_t, error_code&) {
        if (depth != 1) return true;
        key.append(std::string_view(part.data(), part.size()));
        atLastRun = key.equals(lastRunKey);
        key.clear();
        return true;
    }
    bool on_array_begin(error_code& ec) {
        value(false);
        return JsonEvents::on_array_begin(ec);
    }
    bool on_object_begin(error_code& ec) {
        value(true);
        return JsonEvents::on_object_begin(ec);
    }
    bool on_string_part(string_view part, std::size_t size, error_code&) {
        if (depth == 1 && atLastRun) {
            if (size > longestDate) {
                partialTooLong = true;
            } else {
                partial.append(part.data(), part.size());
            }
        }
        return true;
    }
    bool on_string(string_view part, std::size_t size, error_code& ec) {
        if (depth == 0) value(false);
        if (depth != 1 || !atLastRun) return true;
        on_string_part(part, size, ec);
        if (partialTooLong) {
            lastRun.reset();
        } else {
            lastRun = std::move(partial);
        }
        partial.clear();
        partialTooLong = false;
        return true;
    }
    bool on_int64(std::int64_t, string_view, error_code&) { return scalar(); }
    bool on_uint64(std::uint64_t, string_view, error_code&) { return scalar(); }
    bool on_double(double, string_view, error_code&) { return scalar(); }
    bool on_bool(bool, error_code&) { return scalar(); }
    bool on_null(error_code&) { return scalar(); }
    bool scalar() {
        value(false);
        return true;
    }
};

constexpr std::size_t recordMaxDepth = 10000;

boost::json::parse_options recordOptions() { return parseOptions(recordMaxDepth); }

bool isJson(std::string_view text) {
    boost::json::basic_parser<JsonEvents> parser(recordOptions());
    boost::json::error_code ec;
    parser.write_some(false, text.data(), text.size(), ec);
    return !ec && parser.done();
}

}  // namespace

std::optional<std::int64_t> storedLastRun(std::string_view domain) {
    boost::json::basic_parser<RecordEvents> parser(recordOptions());
    boost::json::error_code ec;
    const std::size_t used = parser.write_some(false, domain.data(), domain.size(), ec);
    if (ec || !parser.done() || !onlyWhiteSpace(domain.substr(used))) return std::nullopt;
    const RecordEvents& events = parser.handler();
    if (!events.topLevelIsObject || !events.lastRun) return std::nullopt;
    return parseTimestamp(*events.lastRun);
}

std::string withLastRun(std::string_view domain, std::int64_t milliseconds) {
    boost::json::monotonic_resource storage;
    boost::json::error_code ec;
    boost::json::value document = boost::json::parse(
        boost::json::string_view(domain.data(), domain.size()), ec, &storage, recordOptions());
    boost::json::object object(&storage);
    if (!ec && document.is_object()) object = std::move(document.get_object());
    const boost::json::string_view key(lastRunKey.data(), lastRunKey.size());
    const std::string timestamp = formatTimestamp(milliseconds);
    object[key] = timestamp;
    std::string text = boost::json::serialize(object);
    // A number beyond the range of a double reads as infinity, which the serializer writes as
    // "Infinity", no JSON at all: such a document is replaced whole rather than left unreadable.
    if (!isJson(text)) {
        object = boost::json::object(&storage);
        object[key] = timestamp;
        text = boost::json::serialize(object);
    }
    text.push_back('\n');
    return text;
}

bool hasRunToday(platform::StateFile& domain, platform::Clock& clock) {
    const platform::FileContents contents = domain.read();
    if (contents.status != platform::FileContents::Status::present) return false;
    const auto stored = storedLastRun(contents.bytes);
    if (!stored) return false;
    // Same local date: on or after the start of today and before the start of tomorrow.
    return clock.localDate(secondsOf(*stored)) ==
           clock.localDate(secondsOf(clock.nowMilliseconds()));
}

void markRunToday(platform::StateFile& domain, platform::Clock& clock) {
    const platform::FileContents contents = domain.read();
    if (contents.status == platform::FileContents::Status::unavailable) return;
    const std::string text = withLastRun(contents.bytes, clock.nowMilliseconds());
    // A failed write is not reported: the check then simply runs again at the next start.
    (void)domain.replace(text);
}

}  // namespace update
