// The stand-in `getconf`: `getconf DARWIN_USER_TEMP_DIR`, Darwin's confstr of that name, as a
// Mac's getconf prints it.

#include <unistd.h>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]) != "DARWIN_USER_TEMP_DIR") {
        std::cerr << "usage: getconf DARWIN_USER_TEMP_DIR (the stand-in knows no other name)\n";
        return 1;
    }
    char directory[1024];
    const std::size_t length = confstr(_CS_DARWIN_USER_TEMP_DIR, directory, sizeof directory);
    if (length == 0 || length > sizeof directory) return 1;
    std::cout << directory << '\n';
    return std::cout.flush() ? 0 : 1;
}
