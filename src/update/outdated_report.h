#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/process.h"

namespace update {

// The decoded report of `brew outdated --json=v2`. The entries themselves are never read: only
// how many there are of each kind matters.
struct BrewOutdated {
    std::size_t formulae = 0;
    std::size_t casks = 0;
    friend bool operator==(const BrewOutdated&, const BrewOutdated&) = default;
};

// Decodes the report as it streams in, validating it fully, in constant memory whatever its size.
// The report is a JSON object whose "formulae" and "casks" are arrays (other keys ignored; of a
// repeated key the last one counts). Anything else is no report: not JSON, empty, content after
// the document, a missing key, a value that is not an array, invalid UTF-8, or nesting deeper
// than `maxDepth`.
class OutdatedReportReader {
public:
    static constexpr std::size_t maxDepth = 10000;

    // What the bytes fed so far amount to, in the terms of the runner that reads brew's output:
    // Whole is a report unless more than white space follows.
    using Progress = platform::OutputSink::Progress;

    OutdatedReportReader();
    ~OutdatedReportReader();
    OutdatedReportReader(const OutdatedReportReader&) = delete;
    OutdatedReportReader& operator=(const OutdatedReportReader&) = delete;

    // Takes the next bytes. Once the report is unusable, the rest is ignored.
    Progress feed(std::string_view bytes);
    // The report, once every byte was fed; nothing when there is none.
    std::optional<BrewOutdated> finish();

private:
    struct Parser;
    std::unique_ptr<Parser> parser_;
};

}  // namespace update
