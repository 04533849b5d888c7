#pragma once

// The console of the tests: it keeps what is written to each stream, hands out the lines it was
// given as standard input, and reports standard output as faring as the test says. The library's
// tests use it as the library's output; the run's tests as the console with its flush and answer.

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interfaces/console.h"

namespace testing_support {

class FakeConsole final : public platform::Console {
public:
    // The library's output.
    void writeOut(std::string_view text) override { out += text; }
    void writeErr(std::string_view text) override { err += text; }
    cli::OutputState closeOut() override {
        ++closes;
        return state;
    }

    // What the run needs beyond it.
    cli::OutputState flushOut() override {
        flushedUpTo = out.size();
        flushes.push_back(out);
        return state;
    }
    std::optional<std::string> readLine(std::size_t keep) override {
        ++reads;
        outBeforeRead = out;
        flushedBeforeRead = flushedUpTo == out.size();
        if (onRead) onRead();
        if (input.empty()) return std::nullopt;
        auto line = input.front();
        input.pop_front();
        if (line) line->resize(std::min(line->size(), keep));
        return line;
    }
    void discardTypedAhead() override {
        ++discards;
        flushedBeforeDiscard = flushedUpTo == out.size();
        readsBeforeDiscard = reads;
    }

    std::string out;
    std::string err;
    cli::OutputState state;  // how standard output fares, at each flush and at its close
    int closes = 0;
    std::size_t flushedUpTo = 0;
    std::vector<std::string> flushes;  // what had been written at each flush
    std::deque<std::optional<std::string>> input;
    int reads = 0;
    std::string outBeforeRead;
    bool flushedBeforeRead = false;
    std::function<void()> onRead;  // lets a test look around while the answer is awaited
    int discards = 0;              // of what was typed ahead
    bool flushedBeforeDiscard = false;
    int readsBeforeDiscard = 0;
};

}  // namespace testing_support
