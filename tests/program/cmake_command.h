#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "support/tools_on_path.h"

namespace testing_support {

// The build directory is where the binary is built.
inline std::string buildDirectory() {
    return std::filesystem::path(TOVALINE_BINARY).parent_path().string();
}

// The cmake that configured this build, as its cache names it.
inline std::string cmakeCommand() {
    std::ifstream cache(buildDirectory() + "/CMakeCache.txt");
    const std::string key = "CMAKE_COMMAND:INTERNAL=";
    for (std::string line; std::getline(cache, line);) {
        if (line.rfind(key, 0) == 0) return line.substr(key.size());
    }
    return findOnPath("cmake").value_or("cmake");
}

}  // namespace testing_support
