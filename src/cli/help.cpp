#include "cli/help.h"

#include <algorithm>
#include <string_view>

#include "cli/builtins.h"
#include "cli/command_name.h"
#include "cli/model_queries.h"
#include "cli/strings.h"
#include "cli/unicode.h"
#include "cli/wrapping.h"

namespace cli {

namespace {

constexpr std::int64_t labelColumn = 26;      // where a row's text starts
constexpr std::int64_t discussionIndent = 8;  // discussions, and the values of a value list
constexpr std::int64_t valueTextIndent = 28;  // "- " at the label column, then the text
constexpr std::size_t mostListedArguments = 12;
constexpr std::int64_t usagePrefixLength = 7;  // "USAGE: " and "Usage: "

struct HelpRow {
    std::string label;
    std::string text;
    const Discussion* discussion = nullptr;
};

struct Section {
    std::string name;  // shown upper-cased
    std::vector<HelpRow> rows;
};

// Removes up to `count` leading spaces. The wrapped texts that rows are cut from begin with
// their indent, so this takes back exactly the columns that the label already fills; it
// never eats into the text itself.
std::string_view dropIndent(std::string_view wrapped, std::int64_t count) {
    std::size_t dropped = 0;
    while (dropped < wrapped.size() && static_cast<std::int64_t>(dropped) < count &&
           wrapped[dropped] == ' ') {
        ++dropped;
    }
    return wrapped.substr(dropped);
}

// ---------------------------------------------------------------------------------------------
// Rows from argument definitions

std::string labelOf(const ArgumentDefinition& argument) {
    if (!argument.isNamed()) return concat({"<", valueNameOf(argument), ">"});
    std::string label;
    bool first = true;
    for (const bool shortPass : {true, false}) {
        for (const Name& name : argument.names) {
            if ((name.kind == NameKind::Short) != shortPass) continue;
            if (!first) label += ", ";
            first = false;
            label += name.written();
        }
    }
    if (argument.takesValue()) label += concat({" <", valueNameOf(argument), ">"});
    return label;
}

std::string valueSuffix(const ArgumentDefinition& argument) {
    std::vector<std::string> allowed;
    if (argument.discussion.kind != Discussion::Kind::ValueList) {
        for (const std::string& value : argument.allowedValues) {
            if (!value.empty()) allowed.push_back(value);
        }
    }
    const std::string_view defaultValue =
        argument.defaultValue ? std::string_view(*argument.defaultValue) : std::string_view();
    if (allowed.empty() && defaultValue.empty()) return {};
    std::string suffix;
    if (!allowed.empty()) {
        suffix = "(values: ";
        suffix += join(allowed, ", ");
        if (!defaultValue.empty()) {
            suffix += "; default: ";
            suffix += defaultValue;
        }
    } else {
        suffix = "(default: ";
        suffix += defaultValue;
    }
    suffix += ")";
    return suffix;
}

// One row for a definition, or for a composite field's consecutive definitions together.
HelpRow rowOf(const std::vector<const ArgumentDefinition*>& members) {
    const ArgumentDefinition& first = *members.front();
    HelpRow row;
    std::string help;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i != 0) row.label += "/";
        row.label += labelOf(*members[i]);
        if (help.empty()) help = members[i]->help;
    }
    const std::string suffix = valueSuffix(first);
    row.text = help;
    if (!help.empty() && !suffix.empty()) row.text += " ";
    row.text += suffix;
    row.discussion = &first.discussion;
    return row;
}

// A listed built-in request has a help text and nothing else: no suffix, no discussion.
HelpRow builtinRow(const ArgumentDefinition& flag) {
    HelpRow row;
    row.label = labelOf(flag);
    row.text = flag.help;
    return row;
}

Section& customSection(std::vector<Section>& sections, const std::string& title) {
    for (Section& section : sections) {
        if (section.name == title) return section;
    }
    sections.push_back({title, {}});
    return sections.back();
}

// ---------------------------------------------------------------------------------------------
// Rendering

// A label and its text, wrapped behind `textIndent` blanks: the first line goes on the label's line
// when the label ends before the label column, else on a line of its own. A text indent beyond the
// label column leaves room for a marker that begins the text ("- " before a value's description)
// and stands at the label column.
void renderLabelled(std::string& out, const std::string& label, std::string_view text,
                    std::int64_t textIndent, std::int64_t width) {
    out += label;
    if (!text.empty()) {
        const std::string wrapped = wrapText(text, width, textIndent);
        const std::int64_t labelLength = graphemeCount(label);
        const std::int64_t markerLength = textIndent - labelColumn;
        if (labelLength < labelColumn) {
            out += dropIndent(wrapped, labelLength + markerLength);
        } else {
            out += '\n';
            out += dropIndent(wrapped, markerLength);
        }
    }
    out += '\n';
}

// A discussion below its row: its text, then each listed value with its description.
void renderDiscussion(std::string& out, const Discussion& discussion, std::int64_t width) {
    if (discussion.kind == Discussion::Kind::None) return;
    if (!discussion.text.empty()) {
        out += wrapText(discussion.text, width, discussionIndent);
        out += '\n';
    }
    if (discussion.kind != Discussion::Kind::ValueList) return;
    for (const ValueDescription& value : discussion.values) {
        const std::string label =
            std::string(static_cast<std::size_t>(discussionIndent), ' ') + value.value;
        renderLabelled(out, label, "- " + value.description, valueTextIndent, width);
    }
}

void renderRow(std::string& out, const HelpRow& row, std::int64_t width) {
    renderLabelled(out, "  " + row.label, row.text, labelColumn, width);
    if (row.discussion != nullptr) renderDiscussion(out, *row.discussion, width);
}

std::string renderSection(const Section& section, std::int64_t width) {
    if (section.rows.empty()) return {};
    std::string out = toUpper(section.name);
    out += ":\n";
    for (const HelpRow& row : section.rows) renderRow(out, row, width);
    return out;
}

std::vector<HelpRow> subcommandRows(const std::vector<CommandDefinition>& subcommands,
                                    const std::optional<std::string>& defaultSubcommand) {
    std::vector<HelpRow> rows;
    for (const CommandDefinition& subcommand : subcommands) {
        if (!subcommand.shouldDisplay) continue;
        HelpRow row;
        row.label = commandName(subcommand);
        const bool isDefault = defaultSubcommand && *defaultSubcommand == row.label;
        for (const std::string& alias : subcommand.aliases) row.label += ", " + alias;
        if (isDefault) row.label += " (default)";
        row.text = subcommand.abstract;
        rows.push_back(std::move(row));
    }
    return rows;
}

// The abstract and the discussion, wrapped behind "OVERVIEW: "; nothing when both are empty.
std::string renderOverview(const CommandDefinition& command, std::int64_t width) {
    std::string overview = command.abstract;
    if (!command.discussion.empty()) {
        if (!overview.empty()) overview += '\n';
        overview += '\n';
        overview += command.discussion;
    }
    if (overview.empty()) return {};
    return wrapText("OVERVIEW: " + overview, width) + "\n\n";
}

// The shown definitions in rows: the positional arguments, the sections of their own titles in
// the order they first appear, then the options, the listed built-in requests last. The definitions
// that one composite field produces share one row.
std::vector<Section> argumentSections(const CommandPath& path, Visibility visibility) {
    Section arguments{"Arguments", {}};
    std::vector<Section> custom;
    Section options{"Options", {}};
    std::vector<const ArgumentDefinition*> shown;
    for (const ArgumentDefinition& argument : path.back()->arguments) {
        if (isShownAt(argument, visibility)) shown.push_back(&argument);
    }
    for (std::size_t i = 0; i < shown.size();) {
        std::vector<const ArgumentDefinition*> members{shown[i]};
        std::size_t next = i + 1;
        if (shown[i]->composite) {
            while (next < shown.size() && shown[next]->composite &&
                   shown[next]->key == shown[i]->key) {
                members.push_back(shown[next++]);
            }
        }
        const ArgumentDefinition& first = *shown[i];
        HelpRow row = rowOf(members);
        if (!first.sectionTitle.empty()) {
            customSection(custom, first.sectionTitle).rows.push_back(std::move(row));
        } else if (!first.isNamed()) {
            arguments.rows.push_back(std::move(row));
        } else {
            options.rows.push_back(std::move(row));
        }
        i = next;
    }
    forEachListedBuiltin(path, [&](const ArgumentDefinition& listed) {
        options.rows.push_back(builtinRow(listed));
    });

    std::vector<Section> sections;
    sections.push_back(std::move(arguments));
    for (Section& section : custom) sections.push_back(std::move(section));
    sections.push_back(std::move(options));
    return sections;
}

// The ungrouped subcommands, then one section per named group.
std::vector<Section> subcommandSections(const CommandDefinition& command) {
    std::vector<Section> sections;
    if (!hasSubcommands(command)) return sections;
    sections.push_back(
        {"Subcommands", subcommandRows(command.subcommands, command.defaultSubcommand)});
    for (const SubcommandGroup& group : command.groups) {
        sections.push_back({group.title + " Subcommands",
                            subcommandRows(group.subcommands, command.defaultSubcommand)});
    }
    return sections;
}

// The sections that have rows, an empty line between each two.
std::string renderSections(const std::vector<Section>& sections, std::int64_t width) {
    std::string out;
    for (const Section& section : sections) {
        const std::string rendered = renderSection(section, width);
        if (rendered.empty()) continue;
        if (!out.empty()) out += '\n';
        out += rendered;
    }
    return out;
}

// "See 'tool help <subcommand>' ...", with the help command after the root's name.
std::string subcommandHint(const CommandPath& path) {
    std::vector<std::string> names = commandPathNames(path);
    names.insert(names.begin() + (names.empty() ? 0 : 1), std::string(helpWord));
    return concat({"\n  See '", join(names, " "), " <subcommand>' for detailed help."});
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::string argumentSynopsis(const ArgumentDefinition& argument) {
    std::string synopsis;
    if (!argument.isNamed()) {
        synopsis = concat({"<", valueNameOf(argument), ">"});
    } else {
        if (const std::optional<Name> name = preferredName(argument.names)) {
            synopsis = name->written();
        }
        if (argument.takesValue()) synopsis += concat({" <", valueNameOf(argument), ">"});
    }
    if (argument.repeating) synopsis += " ...";
    if (argument.optional) synopsis = "[" + synopsis + "]";
    if (argument.takesValuesAfterTerminator()) synopsis = "-- " + synopsis;
    return synopsis;
}

std::string buildUsageLine(const CommandPath& path, Visibility visibility) {
    if (path.empty()) return {};
    const CommandDefinition& command = *path.back();
    if (command.usage) return *command.usage;

    std::string line;
    line += join(commandPathNames(path), " ");

    std::vector<const ArgumentDefinition*> shown;
    for (const ArgumentDefinition& argument : command.arguments) {
        if (isShownAt(argument, visibility)) shown.push_back(&argument);
    }
    if (shown.size() > mostListedArguments) {
        std::vector<const ArgumentDefinition*> required;
        for (const ArgumentDefinition* argument : shown) {
            if (!argument->isNamed() || !argument->optional) required.push_back(argument);
        }
        if (required.empty() || required.size() > mostListedArguments) {
            line += " <options>";
            shown.clear();
        } else {
            line += " [<options>]";
            shown = std::move(required);
        }
    }
    for (const ArgumentDefinition* argument : shown) {
        line += ' ';
        line += argumentSynopsis(*argument);
    }

    if (hasSubcommands(command)) {
        if (line.empty() || line.back() != ' ') line += ' ';
        line += "<subcommand>";
    }
    return line;
}

std::string renderUsageMessage(const CommandPath& path) {
    const std::string usage = buildUsageLine(path, Visibility::Default);
    if (usage.empty()) return {};
    return "Usage: " + indentContinuationLines(usage, usagePrefixLength);
}

std::string renderHelpScreen(const CommandPath& path, Visibility visibility,
                             std::int64_t screenWidth) {
    if (path.empty()) return {};
    const CommandDefinition& command = *path.back();
    std::string out = renderOverview(command, screenWidth);
    const std::string usage = buildUsageLine(path, visibility);
    if (!usage.empty()) {
        out += "USAGE: ";
        out += indentContinuationLines(usage, usagePrefixLength);
        out += "\n\n";
    }

    std::vector<Section> sections = argumentSections(path, visibility);
    const std::vector<Section> subcommands = subcommandSections(command);
    sections.insert(sections.end(), subcommands.begin(), subcommands.end());
    out += renderSections(sections, screenWidth);

    const bool listsSubcommands = std::any_of(subcommands.begin(), subcommands.end(),
                                              [](const Section& s) { return !s.rows.empty(); });
    if (listsSubcommands) out += subcommandHint(path);
    return out;
}

}  // namespace cli
