#include "update/brew_client.h"

#include <charconv>
#include <vector>

namespace update {

namespace {

class ReportSink final : public platform::OutputSink {
public:
    void consume(std::string_view chunk) override { reader.feed(chunk); }
    OutdatedReportReader reader;
};

// The child's exit status is not looked at: only the bytes it wrote decide.
std::optional<BrewOutdated> runBrewOutdated(platform::ProcessRunner& processes) {
    ReportSink sink;
    if (!processes.runCapturingOutput({"/usr/bin/env", "brew", "outdated", "--json=v2"}, sink)) {
        return std::nullopt;
    }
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

std::optional<Summary> getOutdated(platform::ProcessRunner& processes, platform::Console& console) {
    const auto outdated = runBrewOutdated(processes);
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
