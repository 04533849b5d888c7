#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/record_store.h"
#include "platform/state_file.h"

namespace platform {

// The record as a file named after the domain, in the user's state directory: a JSON object
// whose member lastRunKey holds an RFC 3339 date-time (record_json.h).
inline constexpr std::string_view recordFileName = "tovaline.json";

// The store of systems without a per-user preferences service.
class RecordFile final : public RecordStore {
public:
    // The file in `directory`; with no directory there is no record.
    explicit RecordFile(std::optional<std::string> directory);

    std::optional<std::int64_t> readLastRunDate() override;
    // The file is read afresh at every look.
    std::optional<std::int64_t> synchronizeAndReadLastRunDate() override {
        return readLastRunDate();
    }

    // Only the value under lastRunKey changes; every other byte stays. Text that is no JSON
    // object, a FIFO or a device, and no file at all are replaced whole. What cannot be read
    // otherwise (its permissions, a directory, a file too large to be a record) is not written,
    // nor is a record that the new date would make too large: every start then checks.
    Status setLastRunDate(std::int64_t milliseconds) override;

private:
    StateFile file_;
};

// The date of the record file when it is in the canonical form (canonicalLastRun), read with a
// few system calls into a buffer of that size: nothing allocated, nothing written. Nothing in
// every other case (no state directory, no such file, another size or form, any failure), which
// RecordFile::readLastRunDate is left to judge. The file is found by the rule of stateDirectory.
std::optional<std::int64_t> canonicalRecordFileLastRun(std::optional<std::string_view> xdgStateHome,
                                                       std::optional<std::string_view> home);
// The same in the process's own environment.
std::optional<std::int64_t> canonicalRecordFileLastRun();

}  // namespace platform
