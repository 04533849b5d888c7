#pragma once

// JSON text for documents that people and tools both read: pretty-printed, with the keys of
// every object in ascending order, so that the same value always gives the same text.

#include <boost/json/value.hpp>
#include <optional>
#include <string>

namespace cli {

// Two-space indentation, one member or element per line, `"key" : value`, empty containers as
// "{}" and "[]". Keys are sorted by their UTF-8 bytes, which is the order of their code points.
// Nothing when a string or key is not valid UTF-8: such a document could not be read back.
std::optional<std::string> prettyJson(const boost::json::value& value);

}  // namespace cli
