#include "platform/record_file.h"

#include "platform/record_json.h"

namespace platform {

RecordFile::RecordFile(std::optional<std::string> directory)
    : file_(std::move(directory), recordFileName) {}

std::optional<std::int64_t> RecordFile::lastRunDate() {
    const FileContents contents = file_.read();
    if (contents.status != FileContents::Status::present) return std::nullopt;
    return storedLastRun(contents.bytes);
}

std::optional<SystemError> RecordFile::setLastRunDate(std::int64_t milliseconds) {
    using Status = FileContents::Status;
    const FileContents contents = file_.read();
    switch (contents.status) {
        case Status::unavailable:
            return contents.error;
        case Status::missing:
        case Status::unreadable:
            return file_.replace(withLastRun({}, milliseconds));
        case Status::present:
            break;
    }
    return file_.replace(withLastRun(contents.bytes, milliseconds));
}

}  // namespace platform
