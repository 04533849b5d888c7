#include "platform/state_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// An empty value counts as unset, so an empty XDG_STATE_HOME falls through to HOME.
bool isAbsolute(std::optional<std::string_view> path) {
    return path && !path->empty() && path->front() == '/';
}

bool isDirectory(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The view borrows the string's bytes, so the optional passed in must outlive it.
std::optional<std::string_view> viewOf(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    return std::string_view(*value);
}

// A directory just made goes to the owner of the one it was made in, where that is another user
// than root; one that cannot be given is removed again, rather than left in their way.
Status giveToTheParentsOwner(const std::string& made) {
    if (geteuid() != 0) return {};
    const std::size_t slash = made.rfind('/');
    const std::string parent = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : made.substr(0, slash);
    struct stat status {};
    if (stat(parent.c_str(), &status) == 0) {
        const auto owner = ownerOfWhatIsMadeIn(status);
        if (!owner || lchown(made.c_str(), owner->user, owner->group) == 0) return {};
    }
    const SystemError failed{"lchown", made, errno};
    rmdir(made.c_str());
    return failed;
}

}  // namespace

std::optional<Owner> ownerOfWhatIsMadeIn(const struct stat& directory) {
    if (geteuid() != 0 || directory.st_uid == 0) return std::nullopt;
    return Owner{directory.st_uid, directory.st_gid};
}

std::optional<StateDirectoryPath> stateDirectoryPath(std::optional<std::string_view> xdgStateHome,
                                                     std::optional<std::string_view> home) {
    if (isAbsolute(xdgStateHome)) return StateDirectoryPath{*xdgStateHome, {}};
    if (!isAbsolute(home)) return std::nullopt;
    constexpr std::string_view below = "/.local/state";
    // A HOME that ends in a slash takes the suffix without its own: "/" gives "/.local/state", not
    // "//.local/state".
    return StateDirectoryPath{*home, home->back() == '/' ? below.substr(1) : below};
}

std::optional<std::string> stateDirectory(const Environment& environment) {
    const auto xdg = environment.get("XDG_STATE_HOME");
    // HOME counts only where XDG_STATE_HOME gives no directory.
    const auto home =
        stateDirectoryPath(viewOf(xdg), std::nullopt) ? std::nullopt : environment.get("HOME");
    // The views point into xdg and home, which must stay alive until the append below copies them.
    const auto path = stateDirectoryPath(viewOf(xdg), viewOf(home));
    if (!path) return std::nullopt;
    std::string directory;
    directory.reserve(path->base.size() + path->below.size());
    return directory.append(path->base).append(path->below);
}

Status makeDirectories(std::string_view path, MakeDirectory make) {
    std::string prefix;
    prefix.reserve(path.size());
    std::size_t position = 0;
    while (position < path.size()) {
        std::size_t next = path.find('/', position + 1);
        if (next == std::string_view::npos) next = path.size();
        prefix.assign(path.substr(0, next));
        position = next;
        if (prefix.empty() || prefix == "/") continue;
        if (make(prefix.c_str(), 0700) == 0) {
            if (const auto given = giveToTheParentsOwner(prefix); !given) return given;
            continue;
        }
        const int failure = errno;
        if (failure == EEXIST || isDirectory(prefix)) continue;
        return SystemError{"mkdir", prefix, failure};
    }
    struct stat status {};
    if (stat(std::string(path).c_str(), &status) != 0)
        return SystemError{"stat", std::string(path), errno};
    if (!S_ISDIR(status.st_mode)) return SystemError{"mkdir", std::string(path), ENOTDIR};
    return {};
}

}  // namespace platform
