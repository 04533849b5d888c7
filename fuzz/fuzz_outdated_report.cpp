// The streaming reader of `brew outdated --json=v2` against a strict reference: the whole bytes
// parsed into a document by boost::json::parse, with the same depth limit, then the top level
// and its two arrays looked up. Both must give the same counts or both refuse; any
// disagreement is a finding. The reader is fed in pieces cut where the input says, as a pipe
// hands them over, and what it says of each must hold: unusable is no report, and whole is a
// report when only white space follows.
//
// Input: one byte that chooses the piece size (0: all at once), then the report.

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz_support.h"
#include "support/whole_report.h"
#include "update/outdated_report.h"

namespace {

std::optional<update::BrewOutdated> referenceReport(std::string_view bytes) {
    boost::json::monotonic_resource storage;
    boost::json::parse_options options;
    options.max_depth = update::OutdatedReportReader::maxDepth;
    boost::json::error_code ec;
    const boost::json::value document = boost::json::parse(
        boost::json::string_view(bytes.data(), bytes.size()), ec, &storage, options);
    if (ec || !document.is_object()) return std::nullopt;
    const boost::json::object& report = document.get_object();
    const auto formulae = report.find("formulae");
    const auto casks = report.find("casks");
    if (formulae == report.end() || casks == report.end() || !formulae->value().is_array() ||
        !casks->value().is_array()) {
        return std::nullopt;
    }
    return update::BrewOutdated{formulae->value().get_array().size(),
                                casks->value().get_array().size()};
}

std::string describe(const std::optional<update::BrewOutdated>& report) {
    if (!report) return "no report";
    return std::to_string(report->formulae) + " formulae, " + std::to_string(report->casks) +
           " casks";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::size_t piece = input.byte();
    const std::string_view bytes = input.rest();

    const auto expected = referenceReport(bytes);
    const auto whole = testing_support::decodeOutdatedReport(bytes);
    if (whole != expected) {
        fuzz::fail(
            ("whole: reader says " + describe(whole) + ", reference " + describe(expected)).c_str(),
            bytes);
    }
    if (piece != 0) {
        using Progress = update::OutdatedReportReader::Progress;
        update::OutdatedReportReader reader;
        Progress progress = Progress::Partial;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            const Progress now = reader.feed(bytes.substr(at, piece));
            if (progress == Progress::Unusable && now != Progress::Unusable) {
                fuzz::fail("usable again after the reader said unusable", bytes);
            }
            progress = now;
        }
        if (progress == Progress::Unusable && expected) {
            fuzz::fail("unusable, but the reference reads a report", bytes);
        }
        if (progress == Progress::Whole && !expected) {
            fuzz::fail("whole, but the reference reads no report", bytes);
        }
        const auto streamed = reader.finish();
        if (streamed != expected) {
            fuzz::fail(("in pieces of " + std::to_string(piece) + ": reader says " +
                        describe(streamed) + ", reference " + describe(expected))
                           .c_str(),
                       bytes);
        }
    }
    return 0;
}
