#pragma once

// Property lists as the stand-in `defaults` and `plutil` read and write them, over the
// CoreFoundation stand-in's domains. XML as plutil -convert xml1 writes it: a tab for each level,
// <dict/> for an empty dictionary, data in base64 on lines of its own, a number as an integer
// when it is whole, dates in whole seconds (rounded down). In place of Apple's binary form, which
// `defaults export` writes to a file and keeps a date's every bit, the stand-in's own domain file
// (domain_file.h), which keeps them too.

#include <optional>
#include <string>
#include <string_view>

#include "platform/corefoundation/domain_file.h"

namespace darwin_stand_in {

using corefoundation_stand_in::Domain;

// Nothing for a date out of the calendar's reach (NaN, the infinities, beyond year 9999).
std::optional<std::string> xmlPropertyList(const Domain& domain);
std::string binaryPropertyList(const Domain& domain);

// Either form, a dictionary at the top. Nothing for anything else, a value that no domain holds
// (an array) among it.
std::optional<Domain> parsePropertyList(std::string_view text);

}  // namespace darwin_stand_in
