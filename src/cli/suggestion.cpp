#include "cli/suggestion.h"

#include <algorithm>
#include <vector>

#include "cli/unicode.h"

namespace cli {

namespace {

constexpr std::size_t mostSuggestedDistance = 3;

}  // namespace

std::optional<Name> suggestName(const Name& unknown, const CommandDefinition& command) {
    if (unknown.kind == NameKind::Short) return std::nullopt;
    const std::string written = unknown.written();
    std::optional<Name> best;
    std::size_t bestDistance = 0;
    for (const ArgumentDefinition& argument : command.arguments) {
        if (argument.visibility != Visibility::Default) continue;
        for (const Name& candidate : argument.names) {
            if (candidate.kind == NameKind::Short) continue;
            const std::size_t distance = editDistance(candidate.written(), written);
            if (distance > mostSuggestedDistance) continue;
            if (!best || distance < bestDistance) {
                best = candidate;
                bestDistance = distance;
            }
        }
    }
    return best;
}

std::size_t editDistance(std::string_view a, std::string_view b) {
    // Characters are grapheme clusters, compared byte for byte.
    const std::vector<std::string_view> left = graphemeClusters(a);
    const std::vector<std::string_view> right = graphemeClusters(b);
    if (left.empty() || right.empty()) return std::max(left.size(), right.size());

    // Shared ends add nothing to the distance. For "--colour" and "--color" the prefix takes six
    // clusters and the suffix one, which leaves "u" against nothing: distance 1, without a table.
    std::size_t prefix = 0;
    while (prefix < left.size() && prefix < right.size() && left[prefix] == right[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    // The prefix is subtracted so that no cluster is counted at both ends, as could happen with
    // "aa" and "aaa".
    while (suffix < left.size() - prefix && suffix < right.size() - prefix &&
           left[left.size() - 1 - suffix] == right[right.size() - 1 - suffix]) {
        ++suffix;
    }
    const std::size_t n = left.size() - prefix - suffix;
    const std::size_t m = right.size() - prefix - suffix;
    if (n == 0 || m == 0) return std::max(n, m);

    std::vector<std::size_t> previous(m + 1);
    std::vector<std::size_t> current(m + 1);
    // Row zero: reaching the first j clusters of the right side from nothing takes j insertions.
    for (std::size_t j = 0; j <= m; ++j) previous[j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= m; ++j) {
            if (left[prefix + i - 1] == right[prefix + j - 1]) {
                current[j] = previous[j - 1];
            } else {
                // The three neighbours stand for a deletion, an insertion and a substitution, in
                // this order.
                current[j] = 1 + std::min({previous[j], current[j - 1], previous[j - 1]});
            }
        }
        // The finished row becomes the previous one, which is why the result is read from there
        // after the loop.
        std::swap(previous, current);
    }
    return previous[m];
}

}  // namespace cli
