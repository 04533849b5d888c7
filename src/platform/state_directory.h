#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/interfaces/environment.h"
#include "platform/interfaces/result.h"

namespace platform {

// Where per-user state lives: $XDG_STATE_HOME when it is an absolute path, otherwise
// $HOME/.local/state. Nothing when neither gives an absolute path: there is then no place that
// surely belongs to this user, and nothing is kept.
std::optional<std::string> stateDirectory(const Environment& environment);

// The same rule for a caller that holds the two variables' values itself and builds the path
// where it likes, without allocating: the directory is `base` followed by `below`.
struct StateDirectoryPath {
    std::string_view base;   // the value of XDG_STATE_HOME or of HOME
    std::string_view below;  // what follows it: nothing, or the way down to .local/state
};
std::optional<StateDirectoryPath> stateDirectoryPath(std::optional<std::string_view> xdgStateHome,
                                                     std::optional<std::string_view> home);

// The user and group that a file is given to.
struct Owner {
    uid_t user;
    gid_t group;
};

// For a process as root, the owner and group of a directory that another user owns: what a run
// under sudo makes in that user's home must stay theirs to read, replace and remove. Nothing
// otherwise, which leaves what is made the process's own.
std::optional<Owner> ownerOfWhatIsMadeIn(const struct stat& directory);

// The call that makes one directory, as mkdir(2).
using MakeDirectory = int (*)(const char* path, mode_t mode);

// Creates `path` and its missing parents, 0700 and given to ownerOfWhatIsMadeIn the one above.
// An existing directory counts whatever error making it gives (EEXIST, or EACCES and EROFS under
// a parent that cannot be written, as POSIX allows). `make` stands in for mkdir(2) in tests.
Status makeDirectories(std::string_view path, MakeDirectory make = ::mkdir);

}  // namespace platform
