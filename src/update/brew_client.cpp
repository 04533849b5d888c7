#include "update/brew_client.h"

#include <charconv>
#include <vector>

#include "update/waiting_line.h"

namespace update {

namespace {

class ReportSink final : public platform::OutputSink {
public:
    void consume(std::string_view chunk) override { reader.feed(chunk); }
    OutdatedReportReader reader;
};

// The waiting line of one query: asked for only on a terminal, fitted to the terminal's width
// when it is shown, and taken off again once the query is over.
class WaitingLine {
public:
    WaitingLine(platform::Console& console, const platform::Terminal& terminal)
        : console_(console), terminal_(terminal) {}

    platform::SlowOutput notice() {
        if (!terminal_.isTerminal()) return {};
        return {waitingLineDelay, [this] { show(); }};
    }
    // At the width in force now: the terminal may have been resized under the line.
    void erase() {
        if (shown_.empty()) return;
        const auto size = terminal_.windowSize();
        console_.writeOut(erasure(shown_, size ? size->columns : 0));
        shown_.clear();
    }

private:
    void show() {
        const auto size = terminal_.windowSize();
        shown_ = waitingLine(size ? size->columns : 0);
        if (shown_.empty()) return;
        console_.writeOut(shown_);
        // A failure here is the console's to remember: the question will not be asked.
        (void)console_.flushOut();
    }

    platform::Console& console_;
    const platform::Terminal& terminal_;
    std::string shown_;
};

// The child's exit status is not looked at: only the bytes it wrote decide.
std::optional<BrewOutdated> runBrewOutdated(platform::ProcessRunner& processes,
                                            WaitingLine& waiting) {
    ReportSink sink;
    const bool started = processes.runCapturingOutput(
        {"/usr/bin/env", "brew", "outdated", "--json=v2"}, sink, waiting.notice());
    waiting.erase();
    if (!started) return std::nullopt;
    return sink.reader.finish();
}

void appendCount(std::string& out, std::size_t count, std::string_view noun) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
    out.append(digits, end);
    out.push_back(' ');
    out.append(noun);
    if (count != 1) out.push_back('s');
}

}  // namespace

Summary summarize(const BrewOutdated& outdated) {
    if (outdated.formulae == 0 && outdated.casks == 0) return {"No updates available", false};
    std::string message;
    if (outdated.formulae != 0) appendCount(message, outdated.formulae, "formula update");
    if (outdated.casks != 0) {
        if (!message.empty()) message.push_back('\n');
        appendCount(message, outdated.casks, "cask update");
    }
    return {std::move(message), true};
}

std::optional<Summary> getOutdated(platform::ProcessRunner& processes, platform::Console& console,
                                   const platform::Terminal& terminal) {
    WaitingLine waiting(console, terminal);
    const auto outdated = runBrewOutdated(processes, waiting);
    if (!outdated) {
        console.writeOut(brewFailedMessage);
        return std::nullopt;
    }
    return summarize(*outdated);
}

void brewUpgrade(platform::ProcessRunner& processes) {
    (void)processes.runAttached({"/usr/bin/env", "brew", "upgrade"});
}

}  // namespace update
