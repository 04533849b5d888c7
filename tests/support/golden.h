#pragma once

#include <string>

namespace testing_support {

// Compares `actual` with the golden file tests/golden/<name> byte for byte; on a mismatch the
// test fails with goldenDifference's report. With UPDATE_GOLDEN=1 in the environment the file is
// rewritten instead, and left as it is when it already holds `actual`. Each golden file has one
// writer: another test that needs the same text compares with what that writer compares, never
// with the file, so that a run that rewrites the files passes as a whole.
void expectGolden(const std::string& name, const std::string& actual);

// How `actual` differs from `golden`: the line of the first difference, then a unified diff of
// the lines with three lines of context, the golden file's lines marked "-" and the output's
// "+". A last line without a line feed is followed by "\ No newline at end of file", as diff
// shows it.
std::string goldenDifference(const std::string& golden, const std::string& actual);

// Reads a whole file; fails the test when it cannot be read.
std::string readFile(const std::string& path);

}  // namespace testing_support
