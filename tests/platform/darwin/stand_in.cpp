#include "stand_in.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>

// From here on, the system's own calls.
#undef confstr
#undef fcntl

namespace darwin_stand_in {

namespace {

struct State {
    int fullFsyncs = 0;
    bool refused = false;
};

State& state() {
    static State instance;
    return instance;
}

void makeDirectories(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
    }
    mkdir(path.c_str(), 0700);
}

}  // namespace

const std::string& userTemporaryDirectory() {
    static const std::string directory = TOVALINE_STAND_IN_TEMPORARY_DIRECTORY;
    return directory;
}

int fullFsyncs() { return state().fullFsyncs; }
void refuseFullFsync(bool refused) { state().refused = refused; }

}  // namespace darwin_stand_in

extern "C" {

size_t standInConfstr(int name, char* buffer, size_t length) {
    if (name != _CS_DARWIN_USER_TEMP_DIR) return confstr(name, buffer, length);
    darwin_stand_in::makeDirectories(darwin_stand_in::userTemporaryDirectory());
    const std::string value = darwin_stand_in::userTemporaryDirectory() + "/";
    if (buffer != nullptr && length > 0) {
        const std::size_t copied = std::min(length - 1, value.size());
        std::copy_n(value.data(), copied, buffer);
        buffer[copied] = '\0';
    }
    return value.size() + 1;
}

int standInFcntl(int fd, int command, ...) {
    // Read as the C library reads it: a word, whatever the command takes.
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (command != F_FULLFSYNC) return fcntl(fd, command, argument);
    struct stat status {};
    if (fstat(fd, &status) != 0) return -1;
    if (darwin_stand_in::state().refused || !(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))) {
        errno = ENOTSUP;
        return -1;
    }
    if (fsync(fd) != 0) return -1;
    ++darwin_stand_in::state().fullFsyncs;
    return 0;
}

}  // extern "C"
