#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/record_store.h"
#include "platform/state_file.h"

namespace platform {

// The record as a file named after the domain, in the user's state directory: a JSON object
// whose member lastRunKey holds an RFC 3339 date-time (record_json.h). A constant, which the
// quick look copies without allocating.
inline constexpr auto recordFileNameText = [] {
    std::array<char, recordDomain.size() + recordFileExtension.size()> text{};
    std::copy(recordFileExtension.begin(), recordFileExtension.end(),
              std::copy(recordDomain.begin(), recordDomain.end(), text.begin()));
    return text;
}();
inline constexpr std::string_view recordFileName(recordFileNameText.data(),
                                                 recordFileNameText.size());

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

    // Only the value under lastRunKey changes. No JSON object, a FIFO, a device or no file is
    // replaced whole; what cannot be read otherwise, or would grow too large, is not written.
    Status setLastRunDate(std::int64_t milliseconds) override;

private:
    StateFile file_;
};

// The date of a record file in the canonical form, read with a few system calls and nothing
// allocated; nothing for any other file, which RecordFile::readLastRunDate is left to judge.
std::optional<std::int64_t> canonicalRecordFileLastRun(std::optional<std::string_view> xdgStateHome,
                                                       std::optional<std::string_view> home);
// The same in the process's own environment.
std::optional<std::int64_t> canonicalRecordFileLastRun();

}  // namespace platform
