#include "cli/screen_size.h"

#include <optional>
#include <string>
#include <string_view>

#include "cli/strings.h"

namespace cli {

namespace {

std::optional<std::int64_t> readDimension(const Environment& environment, std::string_view name) {
    const std::optional<std::string> value = environment.get(name);
    if (!value) return std::nullopt;
    return parseDecimal(*value, LeadingPlus::Allowed);
}

}  // namespace

ScreenSize queryScreenSize(const Environment& environment, const Screen& screen) {
    const std::optional<std::int64_t> userWidth = readDimension(environment, "COLUMNS");
    const std::optional<std::int64_t> userHeight = readDimension(environment, "LINES");
    std::optional<std::int64_t> reportedWidth;
    std::optional<std::int64_t> reportedHeight;
    if (!userWidth || !userHeight) {
        if (const std::optional<WindowSize> size = screen.windowSize()) {
            if (size->columns != 0) reportedWidth = size->columns;
            if (size->rows != 0) reportedHeight = size->rows;
        }
    }
    ScreenSize result;
    result.width = userWidth.value_or(reportedWidth.value_or(defaultScreenWidth));
    result.height = userHeight.value_or(reportedHeight.value_or(defaultScreenHeight));
    return result;
}

}  // namespace cli
