#pragma once

#include <string>

namespace testing_support {

// Compares `actual` with the golden file tests/golden/<name> byte for byte. With UPDATE_GOLDEN=1 in
// the environment the file is rewritten instead. On a mismatch both texts are printed in full.
void expectGolden(const std::string& name, const std::string& actual);

// Reads a whole file; fails the test when it cannot be read.
std::string readFile(const std::string& path);

// The golden file tests/golden/<name>, read whole.
std::string readGolden(const std::string& name);

}  // namespace testing_support
