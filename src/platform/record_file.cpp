#include "platform/record_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/file_descriptor.h"
#include "platform/record_json.h"
#include "platform/state_directory.h"

namespace platform {

namespace {

// An unset variable gives nothing, an empty one an empty view. The view points into the
// environment, so it must not outlive a change to that variable.
std::optional<std::string_view> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
}

}  // namespace

RecordFile::RecordFile(std::optional<std::string> directory)
    : file_(std::move(directory), recordFileName) {}

std::optional<std::int64_t> RecordFile::readLastRunDate() {
    const auto contents = file_.read();
    if (!contents || !*contents) return std::nullopt;
    return parseLastRun(**contents);
}

Status RecordFile::setLastRunDate(std::int64_t milliseconds) {
    return file_.rewrite(
        [milliseconds](std::string_view text) { return recordWithLastRun(text, milliseconds); });
}

std::optional<std::int64_t> canonicalRecordFileLastRun(std::optional<std::string_view> xdgStateHome,
                                                       std::optional<std::string_view> home) {
    const auto directory = stateDirectoryPath(xdgStateHome, home);
    if (!directory) return std::nullopt;
    // As long as any path the system opens; a longer one is left to the reader, which fails on it.
    char path[4096];
    const std::size_t length =
        directory->base.size() + directory->below.size() + 1 + recordFileName.size();
    if (length >= sizeof path) return std::nullopt;
    char* end = std::copy(directory->base.begin(), directory->base.end(), path);
    end = std::copy(directory->below.begin(), directory->below.end(), end);
    *end++ = '/';
    end = std::copy(recordFileName.begin(), recordFileName.end(), end);
    *end = '\0';

    const auto file = openStateFileForReading(path);
    if (!file) return std::nullopt;
    struct stat status {};
    if (fstat(file->get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size != static_cast<off_t>(canonicalRecordSize)) {
        return std::nullopt;
    }
    // One byte more than the form has, so that a file grown since fstat shows.
    char bytes[canonicalRecordSize + 1];
    const ssize_t got = read(file->get(), bytes, sizeof bytes);
    if (got != static_cast<ssize_t>(canonicalRecordSize)) return std::nullopt;
    return canonicalLastRun(std::string_view(bytes, canonicalRecordSize));
}

std::optional<std::int64_t> canonicalRecordFileLastRun() {
    return canonicalRecordFileLastRun(variable("XDG_STATE_HOME"), variable("HOME"));
}

}  // namespace platform
