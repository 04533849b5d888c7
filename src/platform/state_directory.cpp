#include "platform/state_directory.h"

#include <sys/stat.h>

#include <cerrno>

namespace platform {

namespace {

bool isAbsolute(const std::optional<std::string>& path) {
    return path && !path->empty() && path->front() == '/';
}

}  // namespace

std::optional<std::string> stateDirectory(const Environment& environment) {
    auto xdg = environment.get("XDG_STATE_HOME");
    if (isAbsolute(xdg)) return xdg;
    auto home = environment.get("HOME");
    if (!isAbsolute(home)) return std::nullopt;
    if (home->back() != '/') home->push_back('/');
    return *home + ".local/state";
}

std::optional<SystemError> makeDirectories(std::string_view path) {
    std::string prefix;
    prefix.reserve(path.size());
    std::size_t position = 0;
    while (position < path.size()) {
        std::size_t next = path.find('/', position + 1);
        if (next == std::string_view::npos) next = path.size();
        prefix.assign(path.substr(0, next));
        position = next;
        if (prefix.empty() || prefix == "/") continue;
        if (mkdir(prefix.c_str(), 0700) == 0 || errno == EEXIST) continue;
        return SystemError{"mkdir", prefix, errno};
    }
    struct stat status {};
    if (stat(std::string(path).c_str(), &status) != 0)
        return SystemError{"stat", std::string(path), errno};
    if (!S_ISDIR(status.st_mode)) return SystemError{"mkdir", std::string(path), ENOTDIR};
    return std::nullopt;
}

}  // namespace platform
