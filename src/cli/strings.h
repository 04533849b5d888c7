#pragma once

// Small string helpers of the interface.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// A whole decimal integer: an optional sign, then one or more ASCII digits, within int64.
// Nothing else is allowed around it, no blank either. A leading "+" is a sign only where the
// caller says so: users write COLUMNS=+90, but no completion script writes one.
enum class LeadingPlus { Allowed, Refused };
std::optional<std::int64_t> parseDecimal(std::string_view text, LeadingPlus plus);

// The parts with `separator` between each two.
std::string join(const std::vector<std::string>& parts, std::string_view separator);

// The parts one after another, in one string. Used where a literal meets a temporary string:
// GCC 12 at -O3 warns falsely (-Wrestrict) about "'" + escaped(word) + "'".
std::string concat(std::initializer_list<std::string_view> parts);

}  // namespace cli
