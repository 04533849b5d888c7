/*
 * Walks the text once, keeping a stack with one frame for each open object or array, so nested
 * keys are compared only within their own object. It checks order and nulls, not whether the JSON
 * is well formed.
 */
#include "support/json_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace testing_support {

void expectKeysSortedAndNoNull(const std::string& text) {
    struct Frame {
        bool isObject;
        std::string lastKey;
        // Set after '{' and after a comma in an object; tells a key from a string value.
        bool expectKey;
    };
    std::vector<Frame> frames;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{' || c == '[') {
            frames.push_back({c == '{', {}, c == '{'});
        } else if (c == '}' || c == ']') {
            if (!frames.empty()) frames.pop_back();
        } else if (c == ',') {
            if (!frames.empty() && frames.back().isObject) frames.back().expectKey = true;
        } else if (c == '"') {
            std::string literal;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                // An escaped quote does not end the literal; the backslash itself is dropped.
                if (text[i] == '\\' && i + 1 < text.size()) ++i;
                literal += text[i];
            }
            if (!frames.empty() && frames.back().isObject && frames.back().expectKey) {
                // Strictly less, so a repeated key fails too.
                EXPECT_LT(frames.back().lastKey, literal) << "keys out of order near " << i;
                frames.back().lastKey = literal;
                frames.back().expectKey = false;
            }
        } else if (text.compare(i, 4, "null") == 0) {
            ADD_FAILURE() << "null written at " << i;
        }
    }
}

}  // namespace testing_support
