#include "cli/json_text.h"

#include <algorithm>
#include <boost/json.hpp>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cli/text.h"

namespace cli {

namespace {

class Printer {
public:
    bool print(const boost::json::value& value, int depth) {
        switch (value.kind()) {
            case boost::json::kind::null:
                out_ += "null";
                return true;
            case boost::json::kind::bool_:
                out_ += value.get_bool() ? "true" : "false";
                return true;
            case boost::json::kind::int64:
                appendNumber(value.get_int64());
                return true;
            case boost::json::kind::uint64:
                appendNumber(value.get_uint64());
                return true;
            case boost::json::kind::double_:
                // The shortest text that reads back as the same number.
                out_ += boost::json::serialize(value);
                return true;
            case boost::json::kind::string:
                return printString(value.get_string());
            case boost::json::kind::array:
                return printArray(value.get_array(), depth);
            case boost::json::kind::object:
                return printObject(value.get_object(), depth);
        }
        return false;
    }

    std::string take() { return std::move(out_); }

private:
    template <typename Number>
    void appendNumber(Number number) {
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        out_.append(buffer, result.ptr);
    }

    void newline(int depth) {
        out_ += '\n';
        out_.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    bool printString(std::string_view text) {
        if (!isValidUtf8(text)) return false;
        out_ += '"';
        for (char c : text) {
            switch (c) {
                case '"':
                    out_ += "\\\"";
                    break;
                case '\\':
                    out_ += "\\\\";
                    break;
                case '\b':
                    out_ += "\\b";
                    break;
                case '\f':
                    out_ += "\\f";
                    break;
                case '\n':
                    out_ += "\\n";
                    break;
                case '\r':
                    out_ += "\\r";
                    break;
                case '\t':
                    out_ += "\\t";
                    break;
                default:
                    if (static_cast<unsigned char>(c) < 0x20) {
                        constexpr char hex[] = "0123456789abcdef";
                        out_ += "\\u00";
                        out_ += hex[(static_cast<unsigned char>(c) >> 4) & 0xF];
                        out_ += hex[static_cast<unsigned char>(c) & 0xF];
                    } else {
                        out_ += c;
                    }
            }
        }
        out_ += '"';
        return true;
    }

    bool printArray(const boost::json::array& array, int depth) {
        if (array.empty()) {
            out_ += "[]";
            return true;
        }
        out_ += '[';
        bool first = true;
        for (const auto& element : array) {
            if (!first) out_ += ',';
            first = false;
            newline(depth + 1);
            if (!print(element, depth + 1)) return false;
        }
        newline(depth);
        out_ += ']';
        return true;
    }

    bool printObject(const boost::json::object& object, int depth) {
        if (object.empty()) {
            out_ += "{}";
            return true;
        }
        std::vector<const boost::json::key_value_pair*> members;
        members.reserve(object.size());
        for (const auto& member : object) members.push_back(&member);
        std::sort(members.begin(), members.end(), [](const auto* a, const auto* b) {
            return std::string_view(a->key()) < std::string_view(b->key());
        });
        out_ += '{';
        bool first = true;
        for (const auto* member : members) {
            if (!first) out_ += ',';
            first = false;
            newline(depth + 1);
            if (!printString(member->key())) return false;
            out_ += " : ";
            if (!print(member->value(), depth + 1)) return false;
        }
        newline(depth);
        out_ += '}';
        return true;
    }

    std::string out_;
};

}  // namespace

std::optional<std::string> prettyJson(const boost::json::value& value) {
    Printer printer;
    if (!printer.print(value, 0)) return std::nullopt;
    return printer.take();
}

}  // namespace cli
