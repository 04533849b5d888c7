#include "update/brew_client.h"

#include "update/waiting_line.h"

namespace update {

namespace {

class ReportSink final : public platform::OutputSink {
public:
    Progress consume(std::string_view chunk) override { return reader.feed(chunk); }
    OutdatedReportReader reader;
};

// The child's exit status is not looked at: only the bytes it wrote decide.
std::optional<BrewOutdated> runBrewOutdated(platform::ProcessRunner& processes,
                                            WaitingLine& waiting) {
    ReportSink sink;
    const auto started = processes.runCapturingOutput(
        {"/usr/bin/env", "brew", "outdated", "--json=v2"}, sink, waiting.notices());
    waiting.erase();
    if (!started) return std::nullopt;
    return sink.reader.finish();
}

}  // namespace

std::optional<Summary> getOutdated(platform::ProcessRunner& processes, platform::Console& console,
                                   const platform::Terminal& terminal,
                                   const platform::Environment& environment) {
    WaitingLine waiting(console, terminal, environment);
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
