#include "cli/messages.h"

#include <string_view>
#include <type_traits>

#include "cli/builtins.h"
#include "cli/help.h"
#include "cli/model_queries.h"
#include "cli/strings.h"
#include "cli/suggestion.h"
#include "cli/unicode.h"

namespace cli {

namespace {

constexpr std::size_t mostQuotedValues = 5;

// An empty path gives null rather than undefined behaviour from back(), so the helpers that
// receive this pointer must accept null.
const CommandDefinition* commandOf(const CommandPath& path) {
    return path.empty() ? nullptr : path.back();
}

const ArgumentDefinition* definitionWithName(const CommandDefinition* command, const Name& name) {
    return command == nullptr ? nullptr : argumentNamed(*command, name);
}

// Definitions that one field produces together share a key, and the first declared one wins here.
// The pointer refers into the command's own vector, so it is valid only while that vector is
// unchanged.
const ArgumentDefinition* definitionWithKey(const CommandDefinition* command,
                                            std::string_view key) {
    if (command == nullptr) return nullptr;
    for (const ArgumentDefinition& argument : command->arguments) {
        if (argument.key == key) return &argument;
    }
    return nullptr;
}

// "<name> <value>" for a named argument, "<value>" alone for a positional one, followed by
// two spaces and the abstract when there is one.
std::string helpLineFor(const std::optional<Name>& name, const ArgumentDefinition& argument) {
    std::string line;
    if (name) line = name->written() + " ";
    line += concat({"<", valueNameOf(argument), ">"});
    if (!argument.help.empty()) {
        line += "  ";
        line += argument.help;
    }
    return line;
}

// The second and third lines of both shell messages: how to name a shell, and the shells.
std::string shellAdvice(const std::vector<std::string>& supported) {
    const Builtin& request = builtin(BuiltinRequest::CompletionScript);
    return concat({"Please use ", longName(std::string(request.word)).written(), "=<",
                   request.valueName, "> with one of:\n    ", join(supported, " ")});
}

// The suggestion needs a command to search, so a null command gives only the first part. The text
// ends without a full stop unless a suggestion adds its question mark.
std::string unknownOptionMessage(const Name& name, const CommandDefinition* command) {
    std::string message = "Unknown option '" + name.written() + "'";
    if (command != nullptr) {
        if (const std::optional<Name> suggestion = suggestName(name, *command)) {
            message += ". Did you mean '" + suggestion->written() + "'?";
        }
    }
    return message;
}

std::string missingValueMessage(const Name& name, const CommandDefinition* command) {
    const ArgumentDefinition* argument = definitionWithName(command, name);
    if (argument == nullptr) return "Missing value for '" + name.written() + "'";
    return concat({"Missing value for '", name.written(), " <", valueNameOf(*argument), ">'"});
}

// The n-th character (grapheme cluster) of `text`, empty when there is none.
std::string_view clusterAt(std::string_view text, std::size_t index) {
    GraphemeCursor cursor(text);
    // Steps over `index` clusters, so the index counts from zero: for "abc" and 1 it passes "a"
    // and the call below yields "b". The atEnd test stops the loop early when the index lies
    // beyond the text.
    for (std::size_t i = 0; i < index && !cursor.atEnd(); ++i) cursor.next();
    return cursor.next();
}

// "flag '--fast'", or for a letter of a group "flag 's' in '-sv'".
std::string describeElement(const ExclusiveUse& use) {
    if (!use.where.offset) return "flag '" + use.typed + "'";
    // The offset counts the group's characters after its one leading dash.
    const std::string_view group = std::string_view(use.typed).substr(use.typed.empty() ? 0 : 1);
    return "flag '" + std::string(clusterAt(group, *use.where.offset)) + "' in '" + use.typed + "'";
}

std::string allowedValuesDetail(const std::vector<std::string>& values) {
    if (values.empty()) return {};
    std::string detail;
    if (values.size() > mostQuotedValues) {
        detail = ". Please provide one of the following:";
        for (const std::string& value : values) detail += "\n  - " + value;
        return detail;
    }
    detail = ". Please provide one of ";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0) {
            if (values.size() <= 2) {
                detail += " and ";
            } else {
                detail += i + 1 == values.size() ? " or " : ", ";
            }
        }
        detail += "'" + values[i] + "'";
    }
    detail += ".";
    return detail;
}

std::string unableToParseMessage(const UnableToParseValue& error,
                                 const CommandDefinition* command) {
    const ArgumentDefinition* argument = definitionWithKey(command, error.key);
    const std::string valueName = argument != nullptr ? valueNameOf(*argument) : std::string();
    std::string detail;
    if (error.underlying) {
        detail = ": " + *error.underlying;
    } else if (argument != nullptr) {
        detail = allowedValuesDetail(argument->allowedValues);
    }
    std::string message = "The value '" + error.value + "' is invalid";
    if (error.name) {
        message += " for '" + error.name->written();
        if (!valueName.empty()) message += " <" + valueName + ">";
        message += "'";
    } else if (!valueName.empty()) {
        message += " for '<" + valueName + ">'";
    } else {
        message += ".";
    }
    return message + detail;
}

// Collects a synopsis for every definition with the error's key, since a flag and its negated form
// can share one. Those visible at the default level are kept apart from the rest, which are used
// only when no visible one exists.
std::string noValueMessage(const NoValue& error, const CommandDefinition* command) {
    std::vector<std::string> synopses;
    std::vector<std::string> hiddenSynopses;
    if (command != nullptr) {
        for (const ArgumentDefinition& argument : command->arguments) {
            if (argument.key != error.key) continue;
            // The synopsis puts brackets around an optional argument, which would contradict a
            // message saying it is required. A copy is changed because the model is const and
            // shared.
            ArgumentDefinition required = argument;
            required.optional = false;
            (isShownAt(argument, Visibility::Default) ? synopses : hiddenSynopses)
                .push_back(argumentSynopsis(required));
        }
    }
    // Only hidden definitions want the value: still name one rather than nothing.
    if (synopses.empty()) synopses = std::move(hiddenSynopses);
    if (synopses.size() > 1) {
        // The separator closes one quote and opens the next, so two synopses come out as "'--on',
        // '--off'".
        return concat({"Missing one of: '", join(synopses, "', '"), "'"});
    }
    // When no definition has the key, the key itself is named so that the message still points at
    // something.
    return "Missing expected argument '" + (synopses.empty() ? error.key : synopses.front()) + "'";
}

std::string extraValuesMessage(const UnexpectedExtraValues& error) {
    if (error.values.size() == 1) return "Unexpected argument '" + error.values.front().text + "'";
    std::vector<std::string> texts;
    for (const LeftoverValue& value : error.values) texts.push_back(value.text);
    return concat({std::to_string(error.values.size()), " unexpected arguments: '",
                   join(texts, "', '"), "'"});
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::string errorMessage(const ParseError& error, const CommandPath& path) {
    const CommandDefinition* command = commandOf(path);
    return std::visit(
        [&](const auto& e) -> std::string {
            using Kind = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<Kind, UnknownOption>) {
                return unknownOptionMessage(e.name, command);
            } else if constexpr (std::is_same_v<Kind, InvalidOption>) {
                return "Invalid option: " + e.text;
            } else if constexpr (std::is_same_v<Kind, MissingValueForOption>) {
                return missingValueMessage(e.name, command);
            } else if constexpr (std::is_same_v<Kind, MissingValueOrUnknownCompositeOption>) {
                return unknownOptionMessage(e.group, command) +
                       "\n   or: " + missingValueMessage(e.letter, command) + " in '" +
                       e.group.written() + "'";
            } else if constexpr (std::is_same_v<Kind, UnexpectedValueForOption>) {
                return "The option '" + e.name.written() + "' does not take any value, but '" +
                       e.value + "' was specified.";
            } else if constexpr (std::is_same_v<Kind, UnexpectedExtraValues>) {
                return extraValuesMessage(e);
            } else if constexpr (std::is_same_v<Kind, DuplicateExclusiveValues>) {
                return "Value to be set with " + describeElement(e.later) +
                       " had already been set with " + describeElement(e.earlier);
            } else if constexpr (std::is_same_v<Kind, NoValue>) {
                return noValueMessage(e, command);
            } else if constexpr (std::is_same_v<Kind, UnableToParseValue>) {
                return unableToParseMessage(e, command);
            } else if constexpr (std::is_same_v<Kind, ValidationFailure>) {
                return e.message;
            } else if constexpr (std::is_same_v<Kind, NotParentCommand>) {
                return "Command '" + e.name + "' is not a parent of the current command.";
            } else if constexpr (std::is_same_v<Kind, MissingRequiredSubcommand>) {
                return "Missing required subcommand.";
            } else if constexpr (std::is_same_v<Kind, UnsupportedShell>) {
                if (!e.name) {
                    return errorMessage(ParseError(UnsupportedAutodetectedShell{e.supported}),
                                        path);
                }
                return concat({"Can't generate completion scripts for '", *e.name, "'.\n",
                               shellAdvice(e.supported)});
            } else if constexpr (std::is_same_v<Kind, UnsupportedAutodetectedShell>) {
                return "Can't autodetect a supported shell.\n" + shellAdvice(e.supported);
            } else {
                static_assert(std::is_same_v<Kind, InternalInvalidState>);
                return "Internal error. Invalid state while parsing command-line arguments.";
            }
        },
        error);
}

std::string errorHelpLine(const ParseError& error, const CommandPath& path) {
    const CommandDefinition* command = commandOf(path);
    if (const auto* missing = std::get_if<MissingValueForOption>(&error)) {
        const ArgumentDefinition* argument = definitionWithName(command, missing->name);
        return argument != nullptr ? helpLineFor(missing->name, *argument) : std::string();
    }
    if (const auto* noValue = std::get_if<NoValue>(&error)) {
        const ArgumentDefinition* argument = definitionWithKey(command, noValue->key);
        if (argument == nullptr) return {};
        // No name was typed for a missing value, so the first declared name stands in; a
        // positional argument has none and gets the "<value>" form.
        return helpLineFor(
            argument->names.empty() ? std::nullopt : std::optional<Name>(argument->names.front()),
            *argument);
    }
    if (const auto* unparsed = std::get_if<UnableToParseValue>(&error)) {
        const ArgumentDefinition* argument = definitionWithKey(command, unparsed->key);
        // Uses the name carried by the error, so the reminder repeats the spelling in the message
        // even when the definition has several names.
        return argument != nullptr ? helpLineFor(unparsed->name, *argument) : std::string();
    }
    return {};
}

namespace {

// "Error: " and the message, and a line feed; nothing when the message is empty.
void appendErrorLine(std::string& report, const ParseError& error, const CommandPath& path) {
    const std::string message = errorMessage(error, path);
    if (message.empty()) return;
    report += "Error: ";
    report += message;
    report += '\n';
}

}  // namespace

Outcome composeReport(const ParseError& error, const CommandPath& path) {
    std::string report;
    appendErrorLine(report, error, path);
    const std::string helpLine = errorHelpLine(error, path);
    if (!helpLine.empty()) {
        report += "Help:  ";
        report += helpLine;
        report += '\n';
    }
    const std::string usage = renderUsageMessage(path);
    if (!usage.empty()) {
        report += usage;
        report += '\n';
    }
    const std::vector<Name> names = helpNames(path);
    if (const std::optional<Name> help = preferredName(names)) {
        std::vector<std::string> words = commandPathNames(path);
        words.push_back(help->written());
        report += concat({"  See '", join(words, " "), "' for more information."});
    }
    return Outcome::usageError(std::move(report));
}

Outcome composeEmptyLineReport(const ParseError& error, const CommandPath& path,
                               std::int64_t screenWidth) {
    // The help screen takes the place of the help line too.
    std::string report;
    appendErrorLine(report, error, path);
    report += '\n';
    report += renderHelpScreen(path, Visibility::Default, screenWidth);
    return Outcome::usageError(std::move(report));
}

}  // namespace cli
