#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/state_directory.h"

namespace platform {

struct FileContents {
    enum class Status {
        unavailable,  // there is no state directory, or the file cannot be read (permissions...)
        missing,      // no such file yet: writing it may still succeed
        present,      // bytes empty for what is no state file: a FIFO, a device, a huge file
    };
    Status status = Status::unavailable;
    std::string bytes;
};

// One small file of per-user state, read whole and replaced whole.
class StateFile {
public:
    virtual ~StateFile() = default;
    virtual FileContents read() = 0;
    // Replaces the file atomically: readers see either the old or the new contents, never a
    // mixture, also when the process dies halfway.
    virtual std::optional<SystemError> replace(std::string_view contents) = 0;
};

// The file `name` in a directory. With no directory the file is always unavailable.
class SystemStateFile final : public StateFile {
public:
    SystemStateFile(std::optional<std::string> directory, std::string_view name);
    FileContents read() override;
    // Writes a temporary file beside the old one, fsyncs it, gives it mode 0600 and renames it
    // over the old one; the directory is created (0700) when it is missing. Temporary files
    // that writers killed halfway left behind are removed once they are ten minutes old.
    std::optional<SystemError> replace(std::string_view contents) override;

private:
    std::optional<std::string> directory_;
    std::string name_;
    std::string path_;
};

}  // namespace platform
