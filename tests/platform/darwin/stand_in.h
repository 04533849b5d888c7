#pragma once

// What the tests see of the Darwin stand-in: the few calls of Darwin that the Mac's parts make,
// which its headers (include/unistd.h, include/fcntl.h) route here from the system's, as Apple
// documents them:
//
// - confstr(_CS_DARWIN_USER_TEMP_DIR) gives the user's own temporary directory with its last
//   slash, made (0700) when missing, whatever TMPDIR, HOME or any other variable says. Here it is
//   a directory of the build, apart from the CoreFoundation stand-in's user directory, as
//   /var/folders is apart from the home.
// - fcntl(F_FULLFSYNC) flushes the file (here with fsync) and counts; it fails with ENOTSUP, as on
//   a file system that cannot, for anything but a regular file or a directory, and for every file
//   while a test refuses it.

#include <string>

namespace darwin_stand_in {

// Without its last slash.
const std::string& userTemporaryDirectory();

// The F_FULLFSYNC calls of this process that succeeded.
int fullFsyncs();
void refuseFullFsync(bool refused);

}  // namespace darwin_stand_in
