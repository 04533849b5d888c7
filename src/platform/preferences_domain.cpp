#include "platform/preferences_domain.h"

#include <CoreFoundation/CoreFoundation.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/absolute_time.h"

#if !defined(TOVALINE_TEST_DOMAINS)
#error "TOVALINE_TEST_DOMAINS comes with tovaline_platform (src/platform/CMakeLists.txt)"
#endif

namespace platform {

namespace {

// CFSTR takes a literal: these are record_store.h's names.
static_assert(recordDomain == "tovaline" && lastRunKey == "lastRunDate");
CFStringRef keyName() { return CFSTR("lastRunDate"); }

// A domain's name as CoreFoundation takes it, for as long as this lives: recordDomain's constant
// string, so that the start on a day already run makes none, or one made for another name.
// Nothing without a name.
class DomainName {
public:
    explicit DomainName(const std::optional<std::string>& name) {
        if (!name) return;
        if (*name == recordDomain) {
            string_ = CFSTR("tovaline");
            return;
        }
        string_ =
            CFStringCreateWithCString(kCFAllocatorDefault, name->c_str(), kCFStringEncodingUTF8);
        made_ = string_ != nullptr;
    }
    ~DomainName() {
        if (made_) CFRelease(string_);
    }
    DomainName(const DomainName&) = delete;
    DomainName& operator=(const DomainName&) = delete;
    CFStringRef get() const { return string_; }

private:
    CFStringRef string_ = nullptr;
    bool made_ = false;
};

std::optional<std::int64_t> dateIn(CFStringRef domain) {
    const CFPropertyListRef value = CFPreferencesCopyAppValue(keyName(), domain);
    if (value == nullptr) return std::nullopt;
    std::optional<std::int64_t> date;
    if (CFGetTypeID(value) == CFDateGetTypeID()) {
        date = millisecondsOfAbsoluteTime(CFDateGetAbsoluteTime(static_cast<CFDateRef>(value)));
    }
    CFRelease(value);
    return date;
}

#if TOVALINE_TEST_DOMAINS
bool isTestDomain(std::string_view name) {
    if (!name.starts_with(testDomainPrefix)) return false;
    const std::string_view rest = name.substr(testDomainPrefix.size());
    return !rest.empty() && rest.size() <= 64 && std::all_of(rest.begin(), rest.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-';
    });
}
#endif

}  // namespace

std::optional<std::string> recordDomainOf([[maybe_unused]] const Environment& environment) {
#if TOVALINE_TEST_DOMAINS
    if (auto named = environment.get(testDomainVariable)) {
        if (!isTestDomain(*named)) return std::nullopt;
        return named;
    }
#endif
    return std::string(recordDomain);
}

PreferencesDomain::PreferencesDomain(std::optional<std::string> name) : name_(std::move(name)) {}

std::optional<std::int64_t> PreferencesDomain::readLastRunDate() {
    const DomainName domain(name_);
    if (domain.get() == nullptr) return std::nullopt;
    return dateIn(domain.get());
}

std::optional<std::int64_t> PreferencesDomain::synchronizeAndReadLastRunDate() {
    const DomainName domain(name_);
    if (domain.get() == nullptr) return std::nullopt;
    // This process has changed nothing, so the synchronize only reads: what another process
    // stored since this one first looked replaces the copy CoreFoundation kept. A failed one
    // leaves the copy, which is then all there is to read.
    static_cast<void>(CFPreferencesAppSynchronize(domain.get()));
    return dateIn(domain.get());
}

Status PreferencesDomain::setLastRunDate(std::int64_t milliseconds) {
    // The error names no variable: a build without the tests holds no trace of theirs.
    if (!name_) return SystemError{"CFPreferencesSetAppValue", "", EINVAL};
    const std::string& where = *name_;
    const DomainName domain(name_);
    if (domain.get() == nullptr) return SystemError{"CFStringCreateWithCString", where, 0};
    const CFDateRef date = CFDateCreate(kCFAllocatorDefault, absoluteTimeOf(milliseconds));
    if (date == nullptr) return SystemError{"CFDateCreate", where, 0};
    CFPreferencesSetAppValue(keyName(), date, domain.get());
    CFRelease(date);
    // Written out before the process ends, rather than whenever the preferences daemon would.
    if (!CFPreferencesAppSynchronize(domain.get())) {
        return SystemError{"CFPreferencesAppSynchronize", where, 0};
    }
    return {};
}

}  // namespace platform
