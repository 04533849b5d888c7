#pragma once

// What the tests see of the Darwin stand-in, whose headers (include/) route the calls of Darwin
// that the Mac's parts make here, answered as Apple documents them:
// confstr(_CS_DARWIN_USER_TEMP_DIR) gives the user's own temporary directory with its last slash,
// made (0700) when missing, whatever the environment says; fcntl(F_FULLFSYNC) flushes with fsync,
// and fails with ENOTSUP, as a file system that cannot, on what is no regular file or directory and
// while a test refuses it.

#include <string>

namespace darwin_stand_in {

// A directory of the build, apart from the CoreFoundation stand-in's user directory as
// /var/folders is apart from the home; without its last slash.
const std::string& userTemporaryDirectory();

// The F_FULLFSYNC calls of this process that succeeded.
int fullFsyncs();
void refuseFullFsync(bool refused);

}  // namespace darwin_stand_in
