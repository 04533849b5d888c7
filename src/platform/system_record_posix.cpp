#include "platform/record_file.h"
#include "platform/state_directory.h"
#include "platform/system_record.h"

namespace platform {

std::unique_ptr<RecordStore> systemRecordStore(const Environment& environment) {
    return std::make_unique<RecordFile>(stateDirectory(environment));
}

std::optional<std::int64_t> quickLookAtSystemRecord() { return canonicalRecordFileLastRun(); }

// Beside the record, in the state directory.
RunLockPlace systemRunLockPlace(const Environment& environment) {
    return {stateDirectory(environment), std::string(recordDomain).append(lockFileExtension)};
}

}  // namespace platform
