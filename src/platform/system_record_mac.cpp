#include <unistd.h>

#include "platform/preferences_domain.h"
#include "platform/system_record.h"

namespace platform {

namespace {

// The user's own temporary directory, under /var/folders, that the system gives whatever the
// environment says: private to the user, always there, and on the local disk, where flock works
// even for a home on a network volume. Without its last slash.
std::optional<std::string> userTemporaryDirectory() {
    char buffer[1024];
    const std::size_t length = confstr(_CS_DARWIN_USER_TEMP_DIR, buffer, sizeof buffer);
    if (length == 0 || length > sizeof buffer) return std::nullopt;
    std::string directory(buffer, length - 1);
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    if (directory.empty() || directory.front() != '/') return std::nullopt;
    return directory;
}

}  // namespace

std::unique_ptr<RecordStore> systemRecordStore(const Environment& environment) {
    return std::make_unique<PreferencesDomain>(recordDomainOf(environment));
}

// The domain is read through CoreFoundation alone.
std::optional<std::int64_t> quickLookAtSystemRecord() { return std::nullopt; }

// The user defaults have no room for a file: the lock is named after the domain. TMPDIR has no
// part in its place: anyone can point it at a directory that others may write, where they could
// hold the lock and keep every start from checking.
RunLockPlace systemRunLockPlace(const Environment& environment) {
    auto domain = recordDomainOf(environment);
    if (!domain) return {std::nullopt, {}};
    return {userTemporaryDirectory(), domain->append(lockFileExtension)};
}

}  // namespace platform
