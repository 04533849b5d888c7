#pragma once

// Property lists of the CoreFoundation stand-in's domains, for the stand-in `defaults` and
// `plutil`: XML as plutil -convert xml1 writes it (support/property_list_xml.h: a tab a level,
// <dict/> when empty, base64 data on a line of its own, whole numbers as integers, dates in whole
// seconds), and in place of Apple's binary form, which keeps a date's every bit, the stand-in's
// domain file, which does too.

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
