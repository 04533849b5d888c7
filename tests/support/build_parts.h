#pragma once

// The parts of the system that the build has, as CMake tells the tests (tests/CMakeLists.txt).

#if !defined(TOVALINE_MAC_PARTS)
#error "TOVALINE_MAC_PARTS comes with tovaline_test_support (tests/CMakeLists.txt)"
#endif

namespace testing_support {

// The Mac's: the record in the user defaults, its lock in the user's own temporary directory.
// Without them the record is a file, and the lock lies beside it.
inline constexpr bool macParts = TOVALINE_MAC_PARTS != 0;

}  // namespace testing_support
