/*
 * Picks a command's name: a configured name wins, otherwise the type name becomes lowercase,
 * hyphenated words in one left-to-right pass.
 */
#include "cli/command_name.h"

namespace cli {

namespace {
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
char toLower(char c) { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

// Type names are identifiers, so ASCII case is all there is to map here.
std::string commandNameFromTypeName(std::string_view typeName) {
    std::string result;
    bool wordStartsAtNextCapital = true;
    for (std::size_t i = 0; i < typeName.size(); ++i) {
        const char c = typeName[i];
        if (isUpper(c)) {
            if (wordStartsAtNextCapital && !result.empty()) result.push_back('-');
            // A capital right after a capital opens a word only if a lowercase letter follows it.
            // In "XMLReader", L sees R and e ahead, so R gets the hyphen; X and M see no such
            // pair.
            wordStartsAtNextCapital =
                i + 2 < typeName.size() && isUpper(typeName[i + 1]) && isLower(typeName[i + 2]);
        } else {
            wordStartsAtNextCapital = c != '-';
        }
        result.push_back(toLower(c));
    }
    return result;
}

std::string commandName(const CommandDefinition& command) {
    if (!command.name.empty()) return command.name;
    return commandNameFromTypeName(command.typeName);
}

}  // namespace cli
