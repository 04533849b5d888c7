#include "support/unprivileged.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace testing_support {

std::optional<std::string> runUnprivileged(const std::function<void()>& body) {
    if (geteuid() != 0) {
        body();
        return std::nullopt;
    }
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr || nobody->pw_uid == 0) {
        return "running as root, and there is no user nobody to run as";
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    // Output still buffered at the fork would be printed by both processes.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return std::nullopt;
    }
    // Groups go first and the user last, since after setuid the process may no longer change its
    // groups.
    if (pid == 0) {
        // The child ends here whatever happens, so that it never goes on with the other tests.
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0 || geteuid() == 0) {
            std::fprintf(stderr, "cannot become the user nobody\n");
            _exit(3);
        }
        int status = 0;
        try {
            body();
            status = testing::Test::HasFailure() ? 1 : 0;
        } catch (...) {
            std::fprintf(stderr, "an exception ended the part run as nobody\n");
            status = 2;
        }
        std::fflush(nullptr);
        _exit(status);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the part run as the user nobody failed (status " << status << ")";
    return std::nullopt;
}

::testing::AssertionResult isTheirs(const std::string& path, const passwd& user, unsigned mode) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
        return ::testing::AssertionFailure() << path << ": " << std::strerror(errno);
    }
    const auto octal = [](unsigned bits) {
        char text[16];
        std::snprintf(text, sizeof text, "%04o", bits);
        return std::string(text);
    };
    const unsigned bits = status.st_mode & 07777;
    if (status.st_uid != user.pw_uid || status.st_gid != user.pw_gid || bits != mode) {
        return ::testing::AssertionFailure()
               << path << " is " << status.st_uid << ":" << status.st_gid << " " << octal(bits)
               << ", not " << user.pw_uid << ":" << user.pw_gid << " " << octal(mode);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace testing_support
