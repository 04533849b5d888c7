#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "platform/interfaces/result.h"

namespace testing_support {

// Whether a platform operation succeeded, for EXPECT_TRUE and ASSERT_TRUE: a failure names the
// operation, the path and the error, which a bare truth would not.
template <class T>
::testing::AssertionResult succeeded(const platform::Result<T>& result) {
    if (result) return ::testing::AssertionSuccess();
    const platform::SystemError& error = result.error();
    return ::testing::AssertionFailure() << error.operation << " " << error.path << ": "
                                         << std::strerror(error.code) << " (" << error.code << ")";
}

}  // namespace testing_support
