#pragma once

// The XML form of a property list, written and read in one place for the tests' sandbox, which
// plants and reads a user-defaults domain in it (support/sandbox_record.h), and for the Darwin
// stand-in's `defaults` and `plutil`, which convert the CoreFoundation stand-in's domains to it and
// back (platform/darwin/property_list.h). A document is a tree of elements, each side's values
// mapped to and from it by that side.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace property_list_xml {

struct Member;

// An element of the document: its name (dict, array, string, date, integer, real, true, false,
// data); a leaf's character data, entities resolved (a date's text, data's base64); a dict's
// members in order, or an array's, whose keys are empty.
struct Element {
    std::string tag;
    std::string text;
    std::vector<Member> members;
};

struct Member {
    std::string key;
    Element element;
};

// Where data's base64 stands.
enum class DataLayout {
    Inline,          // <data>dG92YQ==</data>
    OnALineOfItsOwn  // between the tags, on a line of its own, as plutil -convert xml1 writes it
};

// The document of the dict `root`, as plutil -convert xml1 writes one: the XML declaration and
// doctype, a tab a level, <dict/> for an empty dict, <true/> and <false/>.
std::string document(const Element& root, DataLayout data);
// The root dict of a document: any indentation, empty elements, character references; nothing
// for anything else, a dict not at the top among it.
std::optional<Element> parseDocument(std::string_view text);

std::string base64(std::string_view bytes);
// Nothing for what is no base64; white space among it is passed over.
std::optional<std::string> fromBase64(std::string_view text);

// A date's text, "2026-12-22T07:14:03Z", of whole seconds since the epoch; nothing beyond the
// years 0 to 9999. And the seconds of such a text.
std::optional<std::string> dateText(std::int64_t seconds);
std::optional<std::int64_t> secondsOfDateText(const std::string& text);

// The number of an integer's text or a real's; nothing for what is no such number.
std::optional<double> numberOfText(const std::string& text, bool integer);

}  // namespace property_list_xml
