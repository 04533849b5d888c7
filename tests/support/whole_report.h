#pragma once

// The report of `brew outdated --json=v2` decoded from one string, for the tests and fuzzers of
// its reader; the program itself reads it only as it streams in.

#include <optional>
#include <string_view>

#include "update/outdated_report.h"

namespace testing_support {

// The whole report, fed to the reader in one piece.
inline std::optional<update::BrewOutdated> decodeOutdatedReport(std::string_view bytes) {
    update::OutdatedReportReader reader;
    reader.feed(bytes);
    return reader.finish();
}

}  // namespace testing_support
