#include "cli/completion/zsh_session.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string_view>

#include "support/golden.h"
#include "support/run_program.h"

namespace testing_support {

namespace {

// Run inside the interactive zsh before the line is typed. compadd is wrapped so that each call
// that really adds candidates logs the words that match what is on the line (computed by
// compadd itself, through -O) and the listing lines handed over with -d; calls that only
// compute (-O, -A or -D) pass straight through. Tab runs the completion, with what it writes to
// standard error kept apart, and then logs its end.
constexpr std::string_view setUpStart = R"zsh(bindkey -e
fpath=("$ZSH_TEST_DIR/functions" $fpath)
autoload -Uz compinit
compinit -u -D
unsetopt autolist automenu listbeep beep
)zsh";

constexpr std::string_view setUpEnd = R"zsh(
compadd() {
    local word
    for word in "$@"; do
        [[ $word == (-|--) ]] && break
        if [[ $word == -[OAD] ]]; then
            builtin compadd "$@"
            return
        fi
    done
    local -a zsh_test_matches
    builtin compadd -O zsh_test_matches "$@"
    for word in "${zsh_test_matches[@]}"; do
        print -r -- "match:${word}" >> "$ZSH_TEST_LOG"
    done
    local -i i
    for (( i = 1; i < $#; i++ )); do
        [[ ${@[i]} == (-|--) ]] && break
        if [[ ${@[i]} == -d ]]; then
            for word in "${(@P)${@[i+1]}}"; do
                print -r -- "display:${word}" >> "$ZSH_TEST_LOG"
            done
        fi
    done
    builtin compadd "$@"
}

zsh_test_complete() {
    zle complete-word 2>>"$ZSH_TEST_DIR/errors"
    print -r -- "buffer:${BUFFER}" >> "$ZSH_TEST_LOG"
    print -r -- "::done" >> "$ZSH_TEST_LOG"
}
zle -N zsh_test_complete
bindkey '^I' zsh_test_complete
print -r -- "::ready" >> "$ZSH_TEST_LOG"
)zsh";

// Starts the interactive zsh on a pseudo-terminal, waits for the set-up, types the line and
// Tab, and waits for the end of the completion. Every wait has a deadline, and a watchdog
// ends the driver should anything else hang.
constexpr std::string_view driver = R"zsh(zmodload zsh/zpty zsh/zselect || exit 3
typeset -F SECONDS
( zselect -t 6000; kill -TERM $$ ) >/dev/null 2>&1 </dev/null &!
integer watchdog=$!
trap 'kill $watchdog 2>/dev/null; zpty -d session 2>/dev/null' EXIT

wait_for() {
    local -F deadline=$(( SECONDS + $2 ))
    local chunk
    while (( SECONDS < deadline )); do
        while zpty -r -t session chunk; do
            print -rn -- "$chunk" >> "$ZSH_TEST_DIR/screen"
        done
        [[ -f $ZSH_TEST_LOG ]] && grep -qx -- "$1" "$ZSH_TEST_LOG" && return 0
        zselect -t 2
    done
    print -r -- "timed out waiting for $1"
    return 1
}

: >| "$ZSH_TEST_LOG"
zpty session zsh -f -i || exit 4
zpty -w session "source ${(q)ZSH_TEST_DIR}/setup.zsh"
wait_for ::ready 20 || exit 5
zpty -w -n session "$1"$'\t'
wait_for ::done 20 || exit 6
exit 0
)zsh";

std::string joinPath(const std::vector<std::string>& directories) {
    std::string path;
    for (const auto& directory : directories) path.append(directory).push_back(':');
    const char* inherited = std::getenv("PATH");
    path.append(inherited != nullptr ? inherited : "/usr/bin:/bin");
    return path;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

ZshCompletion completeInZsh(const ZshCompletionRequest& request) {
    TemporaryDirectory directory;
    const std::string& dir = directory.path();
    writeFile(dir + "/functions/_" + request.commandName, request.script);
    std::string setUp(setUpStart);
    for (const auto& line : request.setUpLines) setUp.append(line).push_back('\n');
    setUp.append(setUpEnd);
    writeFile(dir + "/setup.zsh", setUp);
    writeFile(dir + "/driver.zsh", std::string(driver));
    writeFile(dir + "/work/.keep", "");

    const std::string log = dir + "/log";
    ProgramRun run;
    run.program = "/usr/bin/env";
    run.arguments = {"zsh", "-f", dir + "/driver.zsh", request.line};
    run.environment = std::map<std::string, std::string>{
        {"PATH", joinPath(request.pathDirectories)},
        {"HOME", dir},
        {"ZDOTDIR", dir},
        {"TERM", "xterm"},
        {"LANG", "C.UTF-8"},
        {"ZSH_TEST_DIR", dir},
        {"ZSH_TEST_LOG", log},
    };
    run.workingDirectory =
        request.workingDirectory.empty() ? dir + "/work" : request.workingDirectory;
    const ProgramResult result = runProgram(run);

    ZshCompletion completion;
    const std::string logText = readFile(log);
    const auto contentOf = [](const std::string& path) {
        return std::filesystem::exists(path) ? readFile(path) : std::string();
    };
    const std::string screen = contentOf(dir + "/screen");
    completion.errors = contentOf(dir + "/errors");
    for (const auto& line : splitLines(logText)) {
        if (line == "::done") completion.finished = true;
        if (line.starts_with("match:")) completion.matches.push_back(line.substr(6));
        if (line.starts_with("display:")) completion.displays.push_back(line.substr(8));
        if (line.starts_with("buffer:")) completion.buffer = line.substr(7);
    }
    completion.finished = completion.finished && result.status == 0;
    std::sort(completion.matches.begin(), completion.matches.end());
    completion.matches.erase(std::unique(completion.matches.begin(), completion.matches.end()),
                             completion.matches.end());
    completion.diagnostics = "driver status " + std::to_string(result.status) + "\n" + result.out +
                             result.err + "--- session log ---\n" + logText + "--- terminal ---\n" +
                             screen;
    return completion;
}

std::string zshSyntaxErrors(const std::string& script) {
    TemporaryDirectory directory;
    const std::string file = directory.path() + "/script.zsh";
    writeFile(file, script);
    ProgramRun run;
    run.program = "/usr/bin/env";
    run.arguments = {"zsh", "-f", "-n", file};
    const ProgramResult result = runProgram(run);
    if (result.status == 0 && result.err.empty()) return {};
    return "zsh -n status " + std::to_string(result.status) + ": " + result.err;
}

}  // namespace testing_support
