#pragma once

#include <string>

namespace testing_support {

// Scans JSON text as written (a parsed value does not keep the writer's key order) and fails
// the test where an object's keys do not come out in ascending order or a null is written.
void expectKeysSortedAndNoNull(const std::string& text);

}  // namespace testing_support
