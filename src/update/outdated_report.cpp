#include "update/outdated_report.h"

#include <boost/json/basic_parser_impl.hpp>

#include "platform/json_events.h"

namespace update {

using platform::JsonEvents;
using platform::onlyWhiteSpace;
using platform::parseOptions;
using platform::TopLevelMemberEvents;

namespace {

// What the last occurrence of a key held.
struct ListValue {
    enum class State { Absent, Array, Other };
    State state = State::Absent;
    std::size_t count = 0;
};

struct ReportEvents : TopLevelMemberEvents<ReportEvents> {
    ListValue* current = nullptr;  // the list the value at depth 1 belongs to, if any
    ListValue formulae;
    ListValue casks;

    // A value that is not an array begins at depth 1.
    void scalarOrObjectAtTop() {
        if (depth == 1 && current != nullptr) *current = {ListValue::State::Other, 0};
    }

    bool on_key(string_view part, std::size_t, error_code&) {
        if (depth != 1) return true;
        key.append(std::string_view(part.data(), part.size()));
        current = key.equals("formulae") ? &formulae : key.equals("casks") ? &casks : nullptr;
        key.clear();
        return true;
    }
    bool on_array_begin(error_code& ec) {
        valueBegins(false);
        return JsonEvents::on_array_begin(ec);
    }
    bool on_array_end(std::size_t size, error_code& ec) {
        if (depth == 2 && current != nullptr) *current = {ListValue::State::Array, size};
        return JsonEvents::on_array_end(size, ec);
    }
    bool on_object_begin(error_code& ec) {
        valueBegins(true);
        scalarOrObjectAtTop();
        return JsonEvents::on_object_begin(ec);
    }
    void onScalar() { scalarOrObjectAtTop(); }
};

}  // namespace

// Whether the events of a whole document make a report.
bool isReport(const ReportEvents& events) {
    return events.topLevelIsObject && events.formulae.state == ListValue::State::Array &&
           events.casks.state == ListValue::State::Array;
}

struct OutdatedReportReader::Parser {
    boost::json::basic_parser<ReportEvents> json{parseOptions(OutdatedReportReader::maxDepth)};
    bool begun = false;  // the first byte that is not white space has come
    bool failed = false;
};

OutdatedReportReader::OutdatedReportReader() : parser_(std::make_unique<Parser>()) {}

// Defined here because unique_ptr needs the complete Parser to delete it.
OutdatedReportReader::~OutdatedReportReader() = default;

OutdatedReportReader::Progress OutdatedReportReader::feed(std::string_view bytes) {
    auto& p = *parser_;
    if (!p.failed && !p.begun) {
        const std::size_t first = bytes.find_first_not_of(" \t\n\r");
        // Only an object is a report: any other first byte rules one out at once.
        if (first != std::string_view::npos) {
            p.begun = true;
            p.failed = bytes[first] != '{';
        }
    }
    if (!p.failed && !bytes.empty()) {
        if (p.json.done()) {
            p.failed = !onlyWhiteSpace(bytes);
        } else {
            boost::json::error_code ec;
            const std::size_t used = p.json.write_some(true, bytes.data(), bytes.size(), ec);
            if (ec) {
                p.failed = true;
            } else if (used < bytes.size()) {
                p.failed = !onlyWhiteSpace(bytes.substr(used));
            }
        }
    }
    if (p.failed) return Progress::Unusable;
    if (!p.json.done()) return Progress::Partial;
    // A whole document is decided: nothing but white space may follow.
    if (!isReport(p.json.handler())) p.failed = true;
    return p.failed ? Progress::Unusable : Progress::Whole;
}

std::optional<BrewOutdated> OutdatedReportReader::finish() {
    auto& p = *parser_;
    if (p.failed) return std::nullopt;
    if (!p.json.done()) {
        boost::json::error_code ec;
        p.json.write_some(false, nullptr, 0, ec);
        if (ec || !p.json.done()) {
            p.failed = true;
            return std::nullopt;
        }
    }
    const ReportEvents& events = p.json.handler();
    if (!isReport(events)) return std::nullopt;
    return BrewOutdated{events.formulae.count, events.casks.count};
}

}  // namespace update
