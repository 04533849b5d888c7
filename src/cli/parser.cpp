#include "cli/parser.h"

#include <algorithm>
#include <utility>

#include "cli/model_queries.h"

namespace cli {

bool ParsedValues::has(std::string_view key) const {
    return std::any_of(uses.begin(), uses.end(),
                       [&](const ParsedValue& use) { return use.definition->key == key; });
}

bool ParsedValues::has(const ArgumentDefinition& definition) const {
    return std::any_of(uses.begin(), uses.end(),
                       [&](const ParsedValue& use) { return use.definition == &definition; });
}

bool isImplementedStrategy(ParsingStrategy strategy) {
    switch (strategy) {
        case ParsingStrategy::Default:
        case ParsingStrategy::ScanningForValue:
        case ParsingStrategy::Unconditional:
        case ParsingStrategy::PostTerminator:
            return true;
        case ParsingStrategy::UpToNextOption:
        case ParsingStrategy::AllRemainingInput:
        case ParsingStrategy::AllUnrecognized:
            return false;
    }
    return false;
}

namespace {

bool isGroupMember(const Element& element) { return element.position.offset.has_value(); }

// A copy of the name, for what outlives the command line's text: a parsed value, an error.
std::optional<Name> owned(std::optional<NameView> name) {
    if (!name) return std::nullopt;
    return Name(*name);
}

// The parse state: the elements, which of them are used, and what they were used for.
class Parser {
public:
    Parser(const CommandPath& path, std::vector<Element> elements)
        : path_(path),
          command_(*path.back()),
          elements_(std::move(elements)),
          used_(elements_.size(), false) {}

    ParseResult parse() {
        if (!implementsEveryStrategy()) return InternalUnimplemented{};
        if (auto error = parseOwnArguments()) return std::move(*error);
        if (auto request = builtinRequest()) return *request;
        if (auto error = leftovers()) return std::move(*error);
        if (auto error = missingRequiredValue()) return std::move(*error);
        // Positional values are handed out last; put every use back in command-line order. The
        // uses mostly are in that order already, and a check costs less than a sort.
        const auto before = [](const ParsedValue& a, const ParsedValue& b) {
            return a.where.index < b.where.index ||
                   (a.where.index == b.where.index &&
                    a.where.offset.value_or(0) < b.where.offset.value_or(0));
        };
        if (!std::is_sorted(values_.uses.begin(), values_.uses.end(), before)) {
            std::stable_sort(values_.uses.begin(), values_.uses.end(), before);
        }
        return std::move(values_);
    }

private:
    bool implementsEveryStrategy() const {
        return std::all_of(command_.arguments.begin(), command_.arguments.end(),
                           [](const ArgumentDefinition& argument) {
                               return isImplementedStrategy(argument.parsingStrategy);
                           });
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

    void record(const ArgumentDefinition& definition, std::optional<NameView> name, Position where,
                std::optional<std::string> value) {
        values_.uses.push_back(ParsedValue{&definition, owned(name), where, std::move(value)});
    }

    // Takes the value of an option given without "=", from the elements at and after `next`.
    // Returns nothing when its parsing strategy finds none.
    std::optional<std::string> takeValue(const ArgumentDefinition& definition, std::size_t next) {
        switch (definition.parsingStrategy) {
            case ParsingStrategy::ScanningForValue:
                for (std::size_t i = next; i < elements_.size(); ++i) {
                    if (elements_[i].kind == Element::Kind::Terminator) break;
                    if (!used_[i] && elements_[i].kind == Element::Kind::Value) {
                        used_[i] = true;
                        return std::string(elements_[i].typed);
                    }
                }
                return std::nullopt;
            case ParsingStrategy::Unconditional: {
                if (next >= elements_.size() || used_[next]) return std::nullopt;
                const Element& element = elements_[next];
                const std::size_t end = element.isOption() ? groupEnd(next) : next + 1;
                markUsed(next, end);
                return std::string(element.typed);
            }
            case ParsingStrategy::Default:
            case ParsingStrategy::PostTerminator:
            case ParsingStrategy::UpToNextOption:
            case ParsingStrategy::AllRemainingInput:
            case ParsingStrategy::AllUnrecognized:
                // The last three never come here: parse() refuses a command that uses them.
                if (next < elements_.size() && !used_[next] &&
                    elements_[next].kind == Element::Kind::Value) {
                    used_[next] = true;
                    return std::string(elements_[next].typed);
                }
                return std::nullopt;
        }
        return std::nullopt;
    }

    std::optional<ParseError> checkAllowed(const ArgumentDefinition& definition,
                                           std::optional<NameView> name,
                                           std::optional<Position> where,
                                           const std::string& value) const {
        const auto& allowed = definition.allowedValues;
        if (allowed.empty() || std::find(allowed.begin(), allowed.end(), value) != allowed.end()) {
            return std::nullopt;
        }
        return UnableToParseValue{where, owned(name), value, definition.key, std::nullopt};
    }

    // One named use: a flag must not carry a value, an option must find one.
    std::optional<ParseError> useNamed(const ArgumentDefinition& definition, const Element& element,
                                       std::size_t next) {
        if (!definition.takesValue()) {
            if (element.attachedValue) {
                return UnexpectedValueForOption{element.position, Name(element.name),
                                                std::string(*element.attachedValue)};
            }
            record(definition, element.name, element.position, std::nullopt);
            return std::nullopt;
        }
        std::optional<std::string> value = element.attachedValue
                                               ? std::string(*element.attachedValue)
                                               : takeValue(definition, next);
        if (!value) return MissingValueForOption{element.position, Name(element.name)};
        if (auto error = checkAllowed(definition, element.name, element.position, *value)) {
            return error;
        }
        record(definition, element.name, element.position, std::move(value));
        return std::nullopt;
    }

    // The letters of a single-dash group that no definition takes as a whole. The group is
    // used up only when every letter is; otherwise it stays and is reported by its whole name.
    std::optional<ParseError> useGroupMembers(std::size_t group, std::size_t end) {
        bool allUsed = true;
        for (std::size_t i = group + 1; i < end; ++i) {
            const Element& member = elements_[i];
            const ArgumentDefinition* definition = argumentNamed(command_, member.name);
            if (definition == nullptr) {
                allUsed = false;
                continue;
            }
            used_[i] = true;
            if (!definition->takesValue()) {
                record(*definition, member.name, member.position, std::nullopt);
                continue;
            }
            // Only the last letter can take a value, and only from the next argument.
            std::optional<std::string> value;
            if (i + 1 == end) value = takeValue(*definition, end);
            if (!value) {
                return MissingValueOrUnknownCompositeOption{member.position, Name(member.name),
                                                            Name(elements_[group].name)};
            }
            if (auto error = checkAllowed(*definition, member.name, member.position, *value)) {
                return error;
            }
            record(*definition, member.name, member.position, std::move(value));
        }
        if (allUsed) used_[group] = true;
        return std::nullopt;
    }

    // Visits the named elements in order; the first error met ends the parse at once, so that
    // it wins over help requests and unknown options anywhere on the line.
    std::optional<ParseError> parseOwnArguments() {
        for (std::size_t i = 0; i < elements_.size(); ++i) {
            const Element& element = elements_[i];
            if (used_[i] || !element.isOption() || isGroupMember(element)) continue;
            const std::size_t end = groupEnd(i);
            if (const ArgumentDefinition* definition = argumentNamed(command_, element.name)) {
                markUsed(i, end);
                if (auto error = useNamed(*definition, element, end)) return error;
            } else if (end > i + 1) {
                if (auto error = useGroupMembers(i, end)) return error;
            }
        }
        return assignPositionals();
    }

    // Hands the plain values that no option took to the positional arguments, in order.
    std::optional<ParseError> assignPositionals() {
        const std::vector<const ArgumentDefinition*> positionals = positionalArguments();
        if (positionals.empty()) return std::nullopt;
        ValuePools pools = valuePools(positionals);
        for (const ArgumentDefinition* definition : positionals) {
            ValuePool& pool =
                definition->takesValuesAfterTerminator() ? pools.terminated : pools.plain;
            if (auto error = assignValues(*definition, pool)) return error;
        }
        return std::nullopt;
    }

    std::vector<const ArgumentDefinition*> positionalArguments() const {
        std::vector<const ArgumentDefinition*> positionals;
        for (const ArgumentDefinition& argument : command_.arguments) {
            if (!argument.isNamed()) positionals.push_back(&argument);
        }
        return positionals;
    }

    // The unused plain values in command-line order, and how far they have been handed out.
    struct ValuePool {
        std::vector<std::size_t> elements;
        std::size_t next = 0;
    };
    struct ValuePools {
        ValuePool plain;
        ValuePool terminated;  // after "--", when a positional argument takes those
    };

    ValuePools valuePools(const std::vector<const ArgumentDefinition*>& positionals) const {
        const bool reserveTerminated = std::any_of(
            positionals.begin(), positionals.end(),
            [](const ArgumentDefinition* a) { return a->takesValuesAfterTerminator(); });
        ValuePools pools;
        bool afterTerminator = false;
        for (std::size_t i = 0; i < elements_.size(); ++i) {
            if (elements_[i].kind == Element::Kind::Terminator) afterTerminator = true;
            if (used_[i] || elements_[i].kind != Element::Kind::Value) continue;
            (afterTerminator && reserveTerminated ? pools.terminated : pools.plain)
                .elements.push_back(i);
        }
        return pools;
    }

    // The next value of the pool, or all that are left for a repeating argument.
    std::optional<ParseError> assignValues(const ArgumentDefinition& definition, ValuePool& pool) {
        while (pool.next < pool.elements.size()) {
            const std::size_t index = pool.elements[pool.next++];
            used_[index] = true;
            const Element& element = elements_[index];
            std::string value(element.typed);
            if (auto error = checkAllowed(definition, std::nullopt, element.position, value)) {
                return error;
            }
            record(definition, std::nullopt, element.position, std::move(value));
            if (!definition.repeating) break;
        }
        return std::nullopt;
    }

    bool remainingOptionNamed(NameView name) const {
        for (std::size_t i = 0; i < elements_.size(); ++i) {
            if (!used_[i] && elements_[i].isOption() && elements_[i].name == name) return true;
        }
        return false;
    }

    // The built-in requests looked for after the command's own arguments, in the table's order;
    // only options count, so nothing after the terminator is a request.
    std::optional<BuiltinRequest> builtinRequest() const {
        bool anyOption = false;
        for (std::size_t i = 0; i < elements_.size(); ++i) {
            anyOption = anyOption || (!used_[i] && elements_[i].isOption());
        }
        if (!anyOption) return std::nullopt;

        const BuiltinNamesInForce names(path_);
        for (const Builtin& builtin : builtins) {
            if (builtin.recognition != Recognition::AfterOwnArguments) continue;
            if (names.any(builtin, [this](NameView name) { return remainingOptionNamed(name); })) {
                return builtin.request;
            }
        }
        return std::nullopt;
    }

    // Options are reported before values; a whole single-dash group precedes its letters.
    std::optional<ParseError> leftovers() const {
        for (std::size_t i = 0; i < elements_.size(); ++i) {
            if (!used_[i] && elements_[i].isOption()) {
                return UnknownOption{elements_[i].position, Name(elements_[i].name)};
            }
        }
        UnexpectedExtraValues extra;
        for (std::size_t i = 0; i < elements_.size(); ++i) {
            if (!used_[i] && elements_[i].kind == Element::Kind::Value) {
                extra.values.push_back(
                    LeftoverValue{elements_[i].position, std::string(elements_[i].typed)});
            }
        }
        if (extra.values.empty()) return std::nullopt;
        return extra;
    }

    std::optional<ParseError> missingRequiredValue() const {
        for (const ArgumentDefinition& definition : command_.arguments) {
            if (definition.optional || values_.has(definition.key)) continue;
            return NoValue{definition.key};
        }
        return std::nullopt;
    }

    const CommandPath& path_;
    const CommandDefinition& command_;
    std::vector<Element> elements_;
    std::vector<bool> used_;
    ParsedValues values_;
};

}  // namespace

ParseResult parseCommandLine(const CommandPath& path, std::vector<Element> elements) {
    return Parser(path, std::move(elements)).parse();
}

}  // namespace cli
