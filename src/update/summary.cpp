#include "update/summary.h"

#include <charconv>

namespace update {

namespace {

// "1 formula update", "2 formula updates": English plurals of these nouns take an "s".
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

}  // namespace update
