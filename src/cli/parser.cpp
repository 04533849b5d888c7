#include "cli/parser.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

#include "cli/command_name.h"
#include "cli/model_queries.h"

namespace cli {

// ---------------------------------------------------------------------------------------------
// Reading the values

bool CommandValues::isUseOf(const ParsedValue& use, std::size_t argument) const {
    return use.command == depth_ && use.argument == argument;
}

bool CommandValues::flag(const FlagHandle& flag) const {
    return std::any_of(line_->uses.begin(), line_->uses.end(),
                       [&](const ParsedValue& use) { return isUseOf(use, flag.index); });
}

std::size_t CommandValues::count(const FlagHandle& flag) const {
    return static_cast<std::size_t>(
        std::count_if(line_->uses.begin(), line_->uses.end(),
                      [&](const ParsedValue& use) { return isUseOf(use, flag.index); }));
}

std::optional<std::string> CommandValues::value(const ValueHandle& argument) const {
    for (auto use = line_->uses.rbegin(); use != line_->uses.rend(); ++use) {
        if (isUseOf(*use, argument.index) && use->value) return use->value;
    }
    return std::nullopt;
}

std::vector<std::string> CommandValues::values(const ValueHandle& argument) const {
    std::vector<std::string> values;
    for (const ParsedValue& use : line_->uses) {
        if (isUseOf(use, argument.index) && use.value) values.push_back(*use.value);
    }
    return values;
}

std::optional<CommandValues> CommandValues::subcommand(const SubcommandHandle& subcommand) const {
    if (depth_ >= line_->subcommands.size() || line_->subcommands[depth_] != subcommand.name) {
        return std::nullopt;
    }
    return CommandValues(*line_, depth_ + 1);
}

namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);

bool isGroupMember(const Element& element) { return element.position.offset.has_value(); }

// The help command as a command of a parsed path, which outlives the parse.
const CommandDefinition& helpCommand() {
    // Never destroyed, as a destructor at exit would cost every request (bench/startup.sh).
    static const CommandDefinition& help = *new CommandDefinition(builtInHelpCommand());
    return help;
}

// A copy of the name, for what outlives the command line's text: a parsed value, an error.
std::optional<Name> owned(std::optional<NameView> name) {
    if (!name) return std::nullopt;
    return Name(*name);
}

bool before(const ParsedValue& a, const ParsedValue& b) {
    return a.where.index < b.where.index ||
           (a.where.index == b.where.index &&
            a.where.offset.value_or(0) < b.where.offset.value_or(0));
}

// Whether an option of this strategy, given once, takes more than one value.
bool takesSeveral(ParsingStrategy strategy) {
    return strategy == ParsingStrategy::UpToNextOption ||
           strategy == ParsingStrategy::AllRemainingInput ||
           strategy == ParsingStrategy::PostTerminator;
}

// The positional arguments of a command as the values come: those that take the plain values
// in turn, and those that take the values after "--".
struct Positionals {
    std::vector<std::size_t> plain;
    std::vector<std::size_t> terminated;
    std::size_t nextPlain = 0;
    std::size_t nextTerminated = 0;
    std::size_t takenByNext = 0;  // values that the next plain one has taken
    // How many plain values the command takes before a word names a subcommand; none when a
    // positional argument repeats, as the completion scripts count too, or without subcommands.
    std::optional<std::size_t> beforeSubcommand = 0;
};

// The parse state: the elements, which of them are used, and what they were used for.
class Parser {
public:
    Parser(const CommandDefinition& root, std::vector<Element> elements)
        : elements_(std::move(elements)), used_(elements_.size(), false), path_{&root} {
        for (std::size_t i = 0; i < elements_.size(); ++i) {
            if (elements_[i].kind == Element::Kind::Terminator) {
                terminator_ = i;
                break;
            }
        }
    }

    Result<ParsedLine, ParseFailure> parse() {
        for (std::size_t depth = 0;; ++depth) {
            const CommandDefinition* subcommand = nullptr;
            std::size_t word = none;
            if (auto error = parseLevel(depth, subcommand, word))
                return fail(std::move(*error), depth);
            if (subcommand != nullptr) {
                used_[word] = true;
                path_.push_back(subcommand);
                starts_.push_back(word + 1);
                continue;
            }
            const CommandDefinition& command = *path_[depth];
            if (!command.defaultSubcommand) break;
            const CommandDefinition* byDefault =
                subcommandNamed(command, *command.defaultSubcommand);
            if (byDefault == nullptr) break;
            path_.push_back(byDefault);
            starts_.push_back(start(depth));
            // It reads its parent's part of the line again, after the parent.
            outOfOrder_ = true;
        }
        if (outOfOrder_) std::stable_sort(values_.uses.begin(), values_.uses.end(), before);
        for (std::size_t depth = 1; depth < path_.size(); ++depth) {
            values_.subcommands.push_back(commandName(*path_[depth]));
        }

        ParsedLine line;
        if (auto request = builtinRequest()) {
            path_.resize(request->second + 1);
            line.path = std::move(path_);
            line.request = request->first;
            return line;
        }
        if (auto error = collectUnrecognized()) return fail(std::move(error->first), error->second);
        if (auto error = leftovers()) return fail(std::move(error->first), error->second);
        for (std::size_t depth = 0; depth < path_.size(); ++depth) {
            if (auto error = missingRequiredValue(depth)) return fail(std::move(*error), depth);
        }
        if (hasSubcommands(*path_.back())) {
            return fail(MissingRequiredSubcommand{}, path_.size() - 1);
        }
        if (isHelpCommand(1)) return helpRequested();
        line.path = std::move(path_);
        line.values = std::move(values_);
        return line;
    }

private:
    ParseFailure fail(ParseError error, std::size_t depth) {
        path_.resize(depth + 1);
        return {std::move(error), std::move(path_)};
    }

    // Where the part of the line of the command at `depth` starts.
    std::size_t start(std::size_t depth) const { return depth == 0 ? 0 : starts_[depth - 1]; }

    bool isHelpCommand(std::size_t depth) const {
        return depth < path_.size() && path_[depth] == &helpCommand();
    }

    // The root answers `help` when it has subcommands and none of its own is named so.
    const CommandDefinition* subcommandNamedBy(std::size_t depth, std::string_view word) const {
        const CommandDefinition& command = *path_[depth];
        if (const CommandDefinition* subcommand = subcommandNamed(command, word)) return subcommand;
        if (depth == 0 && word == helpWord && hasSubcommands(command)) {
            return &helpCommand();
        }
        return nullptr;
    }

    // The deepest command whose part of the line holds the element; of a parent and the default
    // subcommand that shares its part, the parent.
    std::size_t owner(std::size_t element) const {
        std::size_t depth = 0;
        for (std::size_t d = 1; d < path_.size(); ++d) {
            if (start(d) <= element && start(d) > start(depth)) depth = d;
        }
        return depth;
    }

    // The members of the single-dash group at `index`: the elements right after it that came
    // from the same argument.
    std::size_t groupEnd(std::size_t index) const {
        std::size_t end = index + 1;
        while (end < elements_.size() && isGroupMember(elements_[end]) &&
               elements_[end].position.index == elements_[index].position.index) {
            ++end;
        }
        return end;
    }

    void markUsed(std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) used_[i] = true;
    }

    // Records one use. A use of an exclusive field after one of another of its definitions is
    // an error.
    std::optional<ParseError> record(std::size_t depth, std::size_t argument,
                                     std::optional<NameView> name, Position where,
                                     std::optional<std::string> value, std::string_view typed) {
        const CommandDefinition& command = *path_[depth];
        const ArgumentDefinition& definition = command.arguments[argument];
        if (definition.exclusive) {
            const auto field = std::find_if(
                exclusive_.begin(), exclusive_.end(), [&](const FirstExclusiveUse& use) {
                    return use.depth == depth &&
                           command.arguments[use.argument].key == definition.key;
                });
            if (field == exclusive_.end()) {
                exclusive_.push_back({depth, argument, where, typed});
            } else if (field->argument != argument) {
                return DuplicateExclusiveValues{{field->where, std::string(field->typed)},
                                                {where, std::string(typed)}};
            }
        }
        values_.uses.push_back(ParsedValue{depth, argument, owned(name), where, std::move(value)});
        return std::nullopt;
    }

    std::optional<ParseError> checkAllowed(const ArgumentDefinition& definition,
                                           std::optional<NameView> name, Position where,
                                           const std::string& value) const {
        const auto& allowed = definition.allowedValues;
        if (allowed.empty() || std::find(allowed.begin(), allowed.end(), value) != allowed.end()) {
            return std::nullopt;
        }
        return UnableToParseValue{where, owned(name), value, definition.key, std::nullopt};
    }

    // The text of the element at `index` as a value, and the elements it takes: a whole group.
    std::string takeElement(std::size_t index) {
        const std::size_t end = elements_[index].isOption() ? groupEnd(index) : index + 1;
        markUsed(index, end);
        return std::string(elements_[index].typed);
    }

    // The values of an option from the elements at and after `next`, as its parsing strategy finds
    // them; they are used up. None when the strategy finds none.
    std::vector<std::string> takeValues(const ArgumentDefinition& definition, std::size_t next) {
        std::vector<std::string> values;
        const auto freeValue = [&](std::size_t i) {
            return !used_[i] && elements_[i].kind == Element::Kind::Value;
        };
        switch (definition.parsingStrategy) {
            case ParsingStrategy::Default:
                if (next < elements_.size() && freeValue(next)) values.push_back(takeElement(next));
                break;
            case ParsingStrategy::ScanningForValue:
                for (std::size_t i = next; i < elements_.size() && i < terminator_; ++i) {
                    if (!freeValue(i)) continue;
                    values.push_back(takeElement(i));
                    break;
                }
                break;
            case ParsingStrategy::Unconditional:
                if (next < elements_.size() && !used_[next]) values.push_back(takeElement(next));
                break;
            case ParsingStrategy::UpToNextOption:
                for (std::size_t i = next; i < elements_.size(); ++i) {
                    if (elements_[i].kind != Element::Kind::Value) break;
                    if (freeValue(i)) values.push_back(takeElement(i));
                }
                break;
            case ParsingStrategy::AllRemainingInput:
                for (std::size_t i = next; i < elements_.size(); ++i) {
                    if (!used_[i]) values.push_back(takeElement(i));
                }
                lineEnded_ = true;
                break;
            case ParsingStrategy::PostTerminator:
                for (std::size_t i = terminator_ == none ? elements_.size() : terminator_ + 1;
                     i < elements_.size(); ++i) {
                    if (freeValue(i)) values.push_back(takeElement(i));
                }
                break;
            case ParsingStrategy::AllUnrecognized:
                // What nothing else takes is known only once the whole line is parsed.
                break;
        }
        return values;
    }

    // The values given to an option: the attached one, then what its strategy takes. Each is one
    // use under the option's name and place.
    std::optional<ParseError> useValues(std::size_t depth, std::size_t argument, NameView name,
                                        Position where, std::string_view typed,
                                        std::vector<std::string> values) {
        const ArgumentDefinition& definition = path_[depth]->arguments[argument];
        if (values.empty()) {
            // An option that collects what nothing else takes may find nothing.
            return record(depth, argument, name, where, std::nullopt, typed);
        }
        for (std::string& value : values) {
            if (auto error = checkAllowed(definition, name, where, value)) return error;
            if (auto error = record(depth, argument, name, where, std::move(value), typed)) {
                return error;
            }
        }
        return std::nullopt;
    }

    // One named use: a flag must not carry a value, an option must find one.
    std::optional<ParseError> useNamed(std::size_t depth, std::size_t argument, std::size_t index,
                                       std::size_t next) {
        const ArgumentDefinition& definition = path_[depth]->arguments[argument];
        const Element& element = elements_[index];
        if (!definition.takesValue()) {
            if (element.attachedValue) {
                return UnexpectedValueForOption{element.position, Name(element.name),
                                                std::string(*element.attachedValue)};
            }
            return record(depth, argument, element.name, element.position, std::nullopt,
                          element.typed);
        }
        std::vector<std::string> values;
        if (element.attachedValue) values.emplace_back(*element.attachedValue);
        if (!element.attachedValue || takesSeveral(definition.parsingStrategy)) {
            std::vector<std::string> taken = takeValues(definition, next);
            values.insert(values.end(), std::make_move_iterator(taken.begin()),
                          std::make_move_iterator(taken.end()));
        }
        if (values.empty() && definition.parsingStrategy != ParsingStrategy::AllUnrecognized) {
            return MissingValueForOption{element.position, Name(element.name)};
        }
        collectorGiven(depth, argument);
        return useValues(depth, argument, element.name, element.position, element.typed,
                         std::move(values));
    }

    // The letters of a single-dash group that no definition takes as a whole. The group is
    // used up only when every letter is; otherwise it stays and is reported by its whole name.
    std::optional<ParseError> useGroupMembers(std::size_t depth, std::size_t group,
                                              std::size_t end) {
        const CommandDefinition& command = *path_[depth];
        bool allUsed = true;
        for (std::size_t i = group + 1; i < end; ++i) {
            const Element& member = elements_[i];
            const ArgumentDefinition* definition = argumentNamed(command, member.name);
            if (definition == nullptr) {
                allUsed = false;
                continue;
            }
            used_[i] = true;
            const std::size_t argument = indexOf(command, *definition);
            if (!definition->takesValue()) {
                if (auto error = record(depth, argument, member.name, member.position, std::nullopt,
                                        member.typed)) {
                    return error;
                }
                continue;
            }
            // Only the last letter can take a value, and only from what follows the group.
            std::vector<std::string> values;
            if (i + 1 == end) values = takeValues(*definition, end);
            if (values.empty() &&
                (i + 1 != end || definition->parsingStrategy != ParsingStrategy::AllUnrecognized)) {
                return MissingValueOrUnknownCompositeOption{member.position, Name(member.name),
                                                            Name(elements_[group].name)};
            }
            collectorGiven(depth, argument);
            if (auto error = useValues(depth, argument, member.name, member.position, member.typed,
                                       std::move(values))) {
                return error;
            }
        }
        if (allUsed) used_[group] = true;
        return std::nullopt;
    }

    static std::size_t indexOf(const CommandDefinition& command,
                               const ArgumentDefinition& definition) {
        return static_cast<std::size_t>(&definition - command.arguments.data());
    }

    static Positionals positionalsOf(const CommandDefinition& command) {
        Positionals positionals;
        std::size_t count = 0;
        bool repeats = false;
        for (std::size_t i = 0; i < command.arguments.size(); ++i) {
            const ArgumentDefinition& argument = command.arguments[i];
            if (argument.isNamed()) continue;
            ++count;
            repeats = repeats || argument.repeating;
            (argument.takesValuesAfterTerminator() ? positionals.terminated : positionals.plain)
                .push_back(i);
        }
        // A command without subcommands has no word that names one.
        const bool named = hasSubcommands(command);
        positionals.beforeSubcommand =
            repeats || !named ? std::nullopt : std::optional<std::size_t>(count);
        return positionals;
    }

    // The positional argument that takes a plain value now, if any: those of the values after
    // "--" when the command has such, else the next one that takes it. One that collects what
    // nothing else takes is passed over, and so is one that scans for a value once past "--".
    std::optional<std::size_t> positionalFor(const CommandDefinition& command,
                                             Positionals& positionals, bool afterTerminator) {
        if (afterTerminator && !positionals.terminated.empty()) {
            if (positionals.nextTerminated >= positionals.terminated.size()) return std::nullopt;
            const std::size_t argument = positionals.terminated[positionals.nextTerminated];
            if (!command.arguments[argument].repeating) ++positionals.nextTerminated;
            return argument;
        }
        while (positionals.nextPlain < positionals.plain.size()) {
            const std::size_t argument = positionals.plain[positionals.nextPlain];
            const ParsingStrategy strategy = command.arguments[argument].parsingStrategy;
            if (strategy == ParsingStrategy::AllUnrecognized ||
                (strategy == ParsingStrategy::ScanningForValue && afterTerminator)) {
                nextPositional(positionals);
                continue;
            }
            if (!command.arguments[argument].repeating) {
                nextPositional(positionals);
            } else {
                ++positionals.takenByNext;
            }
            return argument;
        }
        return std::nullopt;
    }

    static void nextPositional(Positionals& positionals) {
        ++positionals.nextPlain;
        positionals.takenByNext = 0;
    }

    // A repeating positional argument that takes values up to the next option is done with them
    // at an option or "--".
    static void optionMet(const CommandDefinition& command, Positionals& positionals) {
        if (positionals.nextPlain < positionals.plain.size() && positionals.takenByNext > 0 &&
            command.arguments[positionals.plain[positionals.nextPlain]].parsingStrategy ==
                ParsingStrategy::UpToNextOption) {
            nextPositional(positionals);
        }
    }

    // The positional argument that takes an option that no definition names: one that takes the
    // next argument whatever it is.
    std::optional<std::size_t> unconditionalPositional(const CommandDefinition& command,
                                                       Positionals& positionals) {
        if (positionals.nextPlain >= positionals.plain.size()) return std::nullopt;
        const std::size_t argument = positionals.plain[positionals.nextPlain];
        if (command.arguments[argument].parsingStrategy != ParsingStrategy::Unconditional) {
            return std::nullopt;
        }
        if (!command.arguments[argument].repeating) nextPositional(positionals);
        return argument;
    }

    // Visits the command's part of the line in order: its named elements, which may take the
    // values after them, and its plain values, which go to its positional arguments as they come.
    // The first error of a named element ends the parse at once, so that it wins over help
    // requests and unknown options anywhere on the line; a disallowed positional value is found
    // once the part has been read. The part ends at a word that names a subcommand, or where an
    // argument takes all that remains.
    std::optional<ParseError> parseLevel(std::size_t depth, const CommandDefinition*& subcommand,
                                         std::size_t& word) {
        const CommandDefinition& command = *path_[depth];
        Positionals positionals = positionalsOf(command);
        const std::size_t firstPositionalUse = values_.uses.size();
        std::size_t plainValues = 0;
        lineEnded_ = false;
        for (std::size_t i = start(depth); i < elements_.size() && !lineEnded_; ++i) {
            const Element& element = elements_[i];
            if (element.kind == Element::Kind::Terminator) {
                optionMet(command, positionals);
                continue;
            }
            if (used_[i] || isGroupMember(element)) continue;
            const bool afterTerminator = i > terminator_;
            if (element.isOption()) {
                optionMet(command, positionals);
                const std::size_t end = groupEnd(i);
                if (const ArgumentDefinition* definition = argumentNamed(command, element.name)) {
                    markUsed(i, end);
                    if (auto error = useNamed(depth, indexOf(command, *definition), i, end)) {
                        return error;
                    }
                } else if (end > i + 1) {
                    if (auto error = useGroupMembers(depth, i, end)) return error;
                }
                if (used_[i]) continue;
                if (auto argument = unconditionalPositional(command, positionals)) {
                    const Position where = element.position;
                    const std::string_view typed = element.typed;
                    if (auto error =
                            record(depth, *argument, std::nullopt, where, takeElement(i), typed)) {
                        return error;
                    }
                }
                continue;
            }

            if (!afterTerminator) {
                if (positionals.beforeSubcommand && plainValues >= *positionals.beforeSubcommand) {
                    if (const CommandDefinition* named = subcommandNamedBy(depth, element.typed)) {
                        subcommand = named;
                        word = i;
                        break;
                    }
                }
                ++plainValues;
            }
            const std::optional<std::size_t> argument =
                positionalFor(command, positionals, afterTerminator);
            if (!argument) continue;
            if (command.arguments[*argument].parsingStrategy ==
                ParsingStrategy::AllRemainingInput) {
                for (std::size_t rest = i; rest < elements_.size(); ++rest) {
                    if (used_[rest]) continue;
                    const Position where = elements_[rest].position;
                    const std::string_view typed = elements_[rest].typed;
                    if (auto error = record(depth, *argument, std::nullopt, where,
                                            takeElement(rest), typed)) {
                        return error;
                    }
                }
                break;
            }
            if (auto error = record(depth, *argument, std::nullopt, element.position,
                                    takeElement(i), element.typed)) {
                return error;
            }
        }
        for (std::size_t use = firstPositionalUse; use < values_.uses.size(); ++use) {
            const ParsedValue& parsed = values_.uses[use];
            if (parsed.name || !parsed.value) continue;
            if (auto error = checkAllowed(command.arguments[parsed.argument], std::nullopt,
                                          parsed.where, *parsed.value)) {
                return error;
            }
        }
        return std::nullopt;
    }

    // A named argument that collects what nothing else takes, once the line has given it.
    void collectorGiven(std::size_t depth, std::size_t argument) {
        const ArgumentDefinition& definition = path_[depth]->arguments[argument];
        if (definition.parsingStrategy != ParsingStrategy::AllUnrecognized) return;
        if (std::none_of(collectors_.begin(), collectors_.end(),
                         [&](const auto& collector) { return collector.first == depth; })) {
            collectors_.emplace_back(depth, argument);
        }
    }

    bool freeOptionNamed(NameView name) const {
        for (std::size_t i = 0; i < elements_.size(); ++i) {
            if (!used_[i] && elements_[i].isOption() && elements_[i].name == name) return true;
        }
        return false;
    }

    // The built-in requests looked for after the commands' own arguments, in the table's order;
    // only options count, so nothing after the terminator is a request. A request is answered
    // for the command whose part of the line it stands in.
    std::optional<std::pair<BuiltinRequest, std::size_t>> builtinRequest() const {
        const auto freeOption = [&](std::size_t i) { return !used_[i] && elements_[i].isOption(); };
        bool anyOption = false;
        for (std::size_t i = 0; i < elements_.size() && !anyOption; ++i) anyOption = freeOption(i);
        if (!anyOption) return std::nullopt;
        const BuiltinNamesInForce atRoot(std::span<const CommandDefinition* const>(path_).first(1));
        std::vector<BuiltinNamesInForce> below;
        for (std::size_t depth = 1; depth < path_.size(); ++depth) {
            below.emplace_back(std::span(path_).first(depth + 1));
        }
        for (const Builtin& builtin : builtins) {
            if (builtin.recognition != Recognition::AfterOwnArguments) continue;
            // On the root's line each name is looked for once along it, as a long line of options
            // needs (bench/arguments.sh); below it, each option by the names of its command's part.
            if (path_.size() == 1) {
                if (atRoot.any(builtin, [&](NameView name) { return freeOptionNamed(name); })) {
                    return std::make_pair(builtin.request, std::size_t{0});
                }
                continue;
            }
            for (std::size_t i = 0; i < elements_.size(); ++i) {
                if (!freeOption(i)) continue;
                const std::size_t depth = owner(i);
                const BuiltinNamesInForce& names = depth == 0 ? atRoot : below[depth - 1];
                if (names.any(builtin, [&](NameView name) { return name == elements_[i].name; })) {
                    return std::make_pair(builtin.request, depth);
                }
            }
        }
        return std::nullopt;
    }

    // The argument of the level that takes every element that nothing else took: its first
    // positional argument of that strategy, or a named one that the line gave.
    std::optional<std::size_t> collectorOf(std::size_t depth) const {
        const CommandDefinition& command = *path_[depth];
        for (std::size_t i = 0; i < command.arguments.size(); ++i) {
            const ArgumentDefinition& argument = command.arguments[i];
            if (argument.parsingStrategy != ParsingStrategy::AllUnrecognized) continue;
            if (!argument.isNamed()) return i;
            for (const auto& collector : collectors_) {
                if (collector.first == depth && collector.second == i) return i;
            }
        }
        return std::nullopt;
    }

    // Hands what nothing took to the deepest command of its part of the line that collects it.
    std::optional<std::pair<ParseError, std::size_t>> collectUnrecognized() {
        bool any = false;
        for (std::size_t depth = 0; depth < path_.size() && !any; ++depth) {
            any = collectorOf(depth).has_value();
        }
        if (!any) return std::nullopt;
        std::vector<std::optional<std::size_t>> collectors;
        for (std::size_t depth = 0; depth < path_.size(); ++depth) {
            collectors.push_back(collectorOf(depth));
        }
        const std::size_t firstUse = values_.uses.size();
        for (std::size_t i = 0; i < elements_.size(); ++i) {
            if (used_[i] || isGroupMember(elements_[i]) ||
                elements_[i].kind == Element::Kind::Terminator) {
                continue;
            }
            std::optional<std::size_t> depth;
            for (std::size_t d = owner(i); d < path_.size(); ++d) {
                if (d != owner(i) && start(d) != start(owner(i))) break;
                if (collectors[d]) depth = d;
            }
            if (!depth) continue;
            const ArgumentDefinition& argument = path_[*depth]->arguments[*collectors[*depth]];
            const Position where = elements_[i].position;
            const std::string_view typed = elements_[i].typed;
            std::string value = takeElement(i);
            if (auto error = checkAllowed(argument, std::nullopt, where, value)) {
                return std::make_pair(*error, *depth);
            }
            if (auto error = record(*depth, *collectors[*depth], std::nullopt, where,
                                    std::move(value), typed)) {
                return std::make_pair(*error, *depth);
            }
        }
        // Collected last, from anywhere on the line.
        if (values_.uses.size() != firstUse) {
            std::stable_sort(values_.uses.begin(), values_.uses.end(), before);
        }
        return std::nullopt;
    }

    // Options are reported before values; a whole single-dash group precedes its letters.
    std::optional<std::pair<ParseError, std::size_t>> leftovers() const {
        for (std::size_t i = 0; i < elements_.size(); ++i) {
            if (!used_[i] && elements_[i].isOption()) {
                return std::make_pair(
                    ParseError(UnknownOption{elements_[i].position, Name(elements_[i].name)}),
                    owner(i));
            }
        }
        UnexpectedExtraValues extra;
        std::size_t depth = 0;
        for (std::size_t i = 0; i < elements_.size(); ++i) {
            if (!used_[i] && elements_[i].kind == Element::Kind::Value) {
                if (extra.values.empty()) depth = owner(i);
                extra.values.push_back(
                    LeftoverValue{elements_[i].position, std::string(elements_[i].typed)});
            }
        }
        if (extra.values.empty()) return std::nullopt;
        return std::make_pair(ParseError(std::move(extra)), depth);
    }

    std::optional<ParseError> missingRequiredValue(std::size_t depth) const {
        const CommandDefinition& command = *path_[depth];
        for (const ArgumentDefinition& definition : command.arguments) {
            if (definition.optional) continue;
            const bool given =
                std::any_of(values_.uses.begin(), values_.uses.end(), [&](const ParsedValue& use) {
                    return use.command == depth &&
                           command.arguments[use.argument].key == definition.key;
                });
            if (!given) return NoValue{definition.key};
        }
        return std::nullopt;
    }

    // `help` and the subcommands it names: their help screen, each named subcommand a
    // subcommand of the one before it.
    Result<ParsedLine, ParseFailure> helpRequested() {
        ParsedLine line;
        line.path = {path_.front()};
        for (const ParsedValue& use : values_.uses) {
            if (use.command != 1 || use.name || !use.value) continue;
            const CommandDefinition* next = subcommandNamed(*line.path.back(), *use.value);
            if (next == nullptr) return fail(NotParentCommand{*use.value}, 1);
            line.path.push_back(next);
        }
        line.request = BuiltinRequest::Help;
        return line;
    }

    // The first use of an exclusive field on its command.
    struct FirstExclusiveUse {
        std::size_t depth;
        std::size_t argument;
        Position where;
        std::string_view typed;
    };

    std::vector<Element> elements_;
    std::vector<bool> used_;
    CommandPath path_;  // the commands that the line has chosen so far
    // Where each subcommand's part of the line starts; a default subcommand's is its parent's.
    std::vector<std::size_t> starts_;
    std::size_t terminator_ = none;
    bool lineEnded_ = false;  // an option took all that remains
    // The uses come in command-line order, but for a default subcommand's.
    bool outOfOrder_ = false;
    std::vector<FirstExclusiveUse> exclusive_;
    std::vector<std::pair<std::size_t, std::size_t>> collectors_;  // depth, argument
    ParsedValues values_;
};

// The option taking one value: attached after "=", or the plain value that follows. An
// occurrence without a value fails the parse; of several, the last value counts.
template <typename Named>
std::optional<std::string> trialOptionValue(const std::vector<Element>& elements, Named&& named) {
    std::optional<std::string> value;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!named(elements[i])) continue;
        if (elements[i].attachedValue) {
            value = std::string(*elements[i].attachedValue);
        } else if (i + 1 < elements.size() && elements[i + 1].kind == Element::Kind::Value) {
            value = std::string(elements[i + 1].typed);
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return value;
}

// The flag: present, and never with an attached value.
template <typename Named>
bool trialFlagPresent(const std::vector<Element>& elements, Named&& named) {
    bool present = false;
    for (const Element& element : elements) {
        if (!named(element)) continue;
        if (element.attachedValue) return false;
        present = true;
    }
    return present;
}

}  // namespace

Result<ParsedLine, ParseFailure> parseCommandLine(const CommandDefinition& root,
                                                  std::vector<Element> elements) {
    return Parser(root, std::move(elements)).parse();
}

std::optional<RequestFound> requestBeforeOwnArguments(
    std::span<const CommandDefinition* const> path, const std::vector<Element>& elements) {
    if (std::none_of(elements.begin(), elements.end(),
                     [](const Element& element) { return element.isOption(); })) {
        return std::nullopt;
    }
    const BuiltinNamesInForce names(path);
    for (const Builtin& builtin : builtins) {
        if (builtin.recognition != Recognition::BeforeOwnArguments) continue;
        const auto named = [&](const Element& element) {
            return element.isOption() &&
                   names.any(builtin, [&](NameView name) { return name == element.name; });
        };
        if (!builtin.valueName.empty()) {
            if (auto value = trialOptionValue(elements, named)) {
                return RequestFound{builtin.request, std::move(value)};
            }
        }
        if (trialFlagPresent(elements, named)) return RequestFound{builtin.request, std::nullopt};
    }
    return std::nullopt;
}

}  // namespace cli
