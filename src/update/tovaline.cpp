#include "update/tovaline.h"

#include "update/brew_client.h"
#include "update/daily_run_record.h"
#include "update/exit_status.h"
#include "update/services.h"

namespace update {

namespace {

constexpr std::string_view prompt = "\nInstall updates? [Y/N] ";
// Only a one-letter answer can be a yes: two bytes tell it from a longer line.
constexpr std::size_t answerBytesKept = 2;

// Releases the run lock when the run ends, however it ends.
class LockHold {
public:
    explicit LockHold(platform::RunLock& lock) : lock_(lock) {}
    ~LockHold() { lock_.release(); }
    LockHold(const LockHold&) = delete;
    LockHold& operator=(const LockHold&) = delete;

private:
    platform::RunLock& lock_;
};

bool isYes(const std::string& answer) {
    return answer.size() == 1 && (answer[0] == 'y' || answer[0] == 'Y');
}

}  // namespace

int Tovaline::run(Services& services) const {
    // The day already run is by far the most frequent case (every shell start): it reads the
    // record and nothing else, and takes no lock.
    if (!force && hasRunToday(services.record, services.clock)) return runCompleted;

    // Several terminals opened together start several runs at once; only the one that gets the
    // lock asks brew. The others do what a run on a day already run does: nothing. A forced run
    // takes the lock when it is free and runs regardless when it is not.
    LockHold hold(services.lock);
    const auto attempt = services.lock.tryAcquire();
    if (!force) {
        if (attempt == platform::RunLock::Attempt::Busy) return runCompleted;
        // The lock holder may have finished between our first look and the lock. Its date is
        // read as stored now: the user defaults may still serve this process the first answer.
        if (attempt == platform::RunLock::Attempt::Acquired &&
            hasRunTodayAsStoredNow(services.record, services.clock)) {
            return runCompleted;
        }
    }

    const auto summary =
        getOutdated(services.processes, services.console, services.terminal, services.environment);
    if (!summary) return reportUnavailable;
    markRunToday(services.record, services.clock);
    // The day is recorded, so the lock's work is done: a start from now on finds today's date.
    // Held through the question or the upgrade, a terminal left at the prompt overnight would
    // keep every later start from checking, the next day's too.
    services.lock.release();
    services.console.writeOut(summary->message);
    services.console.writeOut("\n");
    if (!summary->shouldUpdate) return runCompleted;

    services.console.writeOut(prompt);
    // An answer to a question that could not be shown is no answer: where the summary or the
    // question did not reach standard output, nothing is read and nothing upgraded. The exit step
    // reports the failure.
    if (services.console.flushOut().state != platform::OutputState::State::Delivered) {
        return runCompleted;
    }
    // Keys pressed before the question was there to read answer nothing: a yes typed ahead during
    // the wait, or a command meant for the shell.
    services.console.discardTypedAhead();
    const auto answer = services.console.readLine(answerBytesKept);
    if (answer && isYes(*answer)) brewUpgrade(services.processes);
    return runCompleted;
}

}  // namespace update
