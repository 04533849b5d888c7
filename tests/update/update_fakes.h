#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/process.h"
#include "platform/record_store.h"
#include "platform/run_lock.h"
#include "support/fake_clock.h"
#include "support/fake_console.h"
#include "update/services.h"

namespace update_fakes {

using testing_support::FakeClock;
using testing_support::FakeConsole;

// A record store in memory, which serves this process the date it found at its first look until
// the latest is asked for (or this process writes), as the user defaults do: `stored` is what the
// store holds, which a test changes as another process would. An unavailable one holds nothing and
// takes nothing, as a store that cannot be opened.
class FakeRecordStore final : public platform::RecordStore {
public:
    FakeRecordStore() = default;
    explicit FakeRecordStore(std::optional<std::int64_t> date) : stored(date) {}
    std::optional<std::int64_t> readLastRunDate() override {
        ++readCount;
        if (!served_) served_ = stored;
        return available ? *served_ : std::nullopt;
    }
    std::optional<std::int64_t> synchronizeAndReadLastRunDate() override {
        ++synchronizedReadCount;
        served_ = stored;
        return available ? stored : std::nullopt;
    }
    platform::Status setLastRunDate(std::int64_t milliseconds) override {
        ++writeCount;
        if (onWrite) onWrite();
        if (!available) return platform::SystemError{"open", "tovaline.json", EACCES};
        stored = milliseconds;
        served_ = stored;
        return {};
    }

    std::optional<std::int64_t> stored;
    bool available = true;
    int readCount = 0;
    int synchronizedReadCount = 0;
    int writeCount = 0;
    std::function<void()> onWrite;

private:
    std::optional<std::optional<std::int64_t>> served_;  // nothing before the first look
};

class FakeLock final : public platform::RunLock {
public:
    Attempt tryAcquire() override {
        ++attempts;
        held = answer == Attempt::Acquired;
        if (onAcquire) onAcquire();
        return answer;
    }
    void release() override { held = false; }

    Attempt answer = Attempt::Acquired;
    int attempts = 0;
    bool held = false;
    std::function<void()> onAcquire;  // lets a test act as the other process
};

// Plays brew: `outdated` writes `report` in chunks of `chunkSize` bytes, and stops where the
// reader finds the report unusable; a slow one takes longer than the delay of a notice after its
// first chunk.
class FakeProcessRunner final : public platform::ProcessRunner {
public:
    platform::Status runCapturingOutput(const std::vector<std::string>& arguments,
                                        platform::OutputSink& sink,
                                        const platform::WaitNotices& notices) override {
        captured.push_back(arguments);
        noticeDelays.push_back(notices.stillWaiting ? std::optional(notices.delay) : std::nullopt);
        if (!startable) return notStarted(arguments);
        std::string_view rest = report;
        bool first = true;
        do {
            const auto size = std::min(chunkSize, rest.size());
            if (size != 0) progress.push_back(sink.consume(rest.substr(0, size)));
            rest.remove_prefix(size);
            if (first && slow && notices.stillWaiting) {
                notices.stillWaiting();
                if (whileSlow) whileSlow();
            }
            first = false;
        } while (!rest.empty() &&
                 (progress.empty() || progress.back() != platform::OutputSink::Progress::Unusable));
        if (stoppedWhileSlow && notices.suspending) {
            notices.suspending();
            if (console != nullptr) outWhileStopped = console->out;
            notices.resumed();
        }
        if (endsBySignal && notices.interrupted) {
            notices.interrupted();
            if (console != nullptr && !console->flushes.empty()) {
                flushedAtSignalEnd = console->flushes.back();
            }
        }
        return {};
    }
    platform::Status runAttached(const std::vector<std::string>& arguments) override {
        attached.push_back(arguments);
        attachedWhileLocked.push_back(lock != nullptr && lock->held);
        if (!startable) return notStarted(arguments);
        return {};
    }

    bool startable = true;
    bool slow = false;
    std::string report;
    std::size_t chunkSize = 4096;
    std::function<void()> whileSlow;  // after the notice of a slow report, before its end
    // A Ctrl-Z stops the process after the report, and it is continued: what had been written
    // while it was stopped.
    bool stoppedWhileSlow = false;
    std::string outWhileStopped;
    // A signal comes that is to end the process once brew has ended: the process would end by
    // it after the notice, here only given; what was flushed by then.
    bool endsBySignal = false;
    const FakeConsole* console = nullptr;
    std::string flushedAtSignalEnd;  // everything written, as of the last flush
    std::vector<platform::OutputSink::Progress> progress;  // the sink's, at each chunk
    std::vector<std::vector<std::string>> captured;
    // The delay of the notice asked for at each query; nothing where none was.
    std::vector<std::optional<std::chrono::milliseconds>> noticeDelays;
    std::vector<std::vector<std::string>> attached;
    const FakeLock* lock = nullptr;
    std::vector<bool> attachedWhileLocked;

private:
    // As a system without the program answers.
    static platform::SystemError notStarted(const std::vector<std::string>& arguments) {
        return {"posix_spawn", arguments.empty() ? "" : arguments.front(), ENOENT};
    }
};

}  // namespace update_fakes
