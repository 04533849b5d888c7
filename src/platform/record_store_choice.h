#pragma once

// The record's store of this build, chosen by the cache option TOVALINE_RECORD_STORE, which
// src/platform/CMakeLists.txt turns into TOVALINE_RECORD_IS_A_FILE for every user of
// tovaline_platform: 1 when the record is a file in the user's state directory (record_file.h),
// 0 when it is the user-defaults domain (preferences_domain.h). Code that depends on the choice
// tests that one macro, with #if or through recordIsAFile below, so that it cannot disagree with
// the store the build uses.

#if !defined(TOVALINE_RECORD_IS_A_FILE)
#error "TOVALINE_RECORD_IS_A_FILE comes with tovaline_platform (src/platform/CMakeLists.txt)"
#endif

namespace platform {

inline constexpr bool recordIsAFile = TOVALINE_RECORD_IS_A_FILE != 0;

}  // namespace platform
