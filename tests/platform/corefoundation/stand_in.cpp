// The CoreFoundation stand-in: reference-counted objects and preferences domains in memory.
// Misuse that CoreFoundation would punish with a crash (a release too many, an object used after
// its last release, a value of the wrong type) stops the test at once with a message.

#include "stand_in.h"

#include <CoreFoundation/CoreFoundation.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace corefoundation_stand_in {

namespace {

constexpr CFTypeID stringType = 7;
constexpr CFTypeID numberType = 22;
constexpr CFTypeID dictionaryType = 18;
constexpr CFTypeID dateType = 42;

struct Object {
    CFTypeID type = 0;
    long references = 1;
    bool constant = false;
    Value value;
};

struct World {
    std::vector<std::unique_ptr<Object>> objects;  // every one handed out since the last reset
    std::map<std::string, Domain> seen;
    std::map<std::string, Domain> stored;
    int synchronizations = 0;
    bool failSynchronizing = false;
};

World& world() {
    static World instance;
    return instance;
}

// Constant strings outlive every reset, as literals do.
std::map<std::string, Object>& constantStrings() {
    static std::map<std::string, Object> strings;
    return strings;
}

[[noreturn]] void misuse(const char* what) {
    std::fprintf(stderr, "CoreFoundation stand-in: %s\n", what);
    std::abort();
}

const Object& objectOf(CFTypeRef cf) {
    if (cf == nullptr) misuse("NULL passed for an object");
    const auto* object = static_cast<const Object*>(cf);
    if (!object->constant && object->references <= 0) misuse("object used after its last release");
    return *object;
}

CFTypeID typeOf(Value::Kind kind) {
    switch (kind) {
        case Value::Kind::date:
            return dateType;
        case Value::Kind::number:
            return numberType;
        case Value::Kind::dictionary:
            return dictionaryType;
        case Value::Kind::string:
            break;
    }
    return stringType;
}

const void* make(Value value) {
    auto object = std::make_unique<Object>();
    object->type = typeOf(value.kind);
    object->value = std::move(value);
    world().objects.push_back(std::move(object));
    return world().objects.back().get();
}

const std::string& textOf(CFStringRef string) {
    const Object& object = objectOf(string);
    if (object.type != stringType) misuse("a string was expected");
    return object.value.text;
}

}  // namespace

Value date(double absoluteTime) { return {Value::Kind::date, absoluteTime, {}}; }
Value string(std::string text) { return {Value::Kind::string, 0, std::move(text)}; }
Value number(double value) { return {Value::Kind::number, value, {}}; }
Value dictionary() { return {Value::Kind::dictionary, 0, {}}; }

void reset() { world() = World(); }

void plant(const std::string& applicationID, const std::string& key, Value value) {
    world().seen[applicationID][key] = value;
    world().stored[applicationID][key] = std::move(value);
}

const Domain& seen(const std::string& applicationID) { return world().seen[applicationID]; }
const Domain& stored(const std::string& applicationID) { return world().stored[applicationID]; }
int synchronizations() { return world().synchronizations; }
void failSynchronizing() { world().failSynchronizing = true; }

long liveObjects() {
    long live = 0;
    for (const auto& object : world().objects) live += object->references > 0 ? 1 : 0;
    return live;
}

}  // namespace corefoundation_stand_in

namespace standIn = corefoundation_stand_in;

extern "C" {

const CFAllocatorRef kCFAllocatorDefault = nullptr;

CFTypeID CFGetTypeID(CFTypeRef cf) { return standIn::objectOf(cf).type; }

void CFRelease(CFTypeRef cf) {
    const auto& object = standIn::objectOf(cf);
    if (object.constant) return;
    --const_cast<standIn::Object&>(object).references;
}

CFTypeID CFDateGetTypeID(void) { return standIn::dateType; }

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at) {
    return static_cast<CFDateRef>(standIn::make(standIn::date(at)));
}

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate) {
    const auto& object = standIn::objectOf(theDate);
    if (object.type != standIn::dateType) standIn::misuse("a date was expected");
    return object.value.number;
}

// Returns a new reference, which the caller releases (the Copy rule).
CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID) {
    const auto& domain = standIn::world().seen[standIn::textOf(applicationID)];
    const auto found = domain.find(standIn::textOf(key));
    if (found == domain.end()) return nullptr;
    return standIn::make(found->second);
}

// NULL removes the key. Seen by this process at once, stored at the next synchronize.
void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID) {
    auto& domain = standIn::world().seen[standIn::textOf(applicationID)];
    if (value == nullptr) {
        domain.erase(standIn::textOf(key));
        return;
    }
    domain[standIn::textOf(key)] = standIn::objectOf(value).value;
}

Boolean CFPreferencesAppSynchronize(CFStringRef applicationID) {
    auto& stand = standIn::world();
    ++stand.synchronizations;
    if (stand.failSynchronizing) return false;
    const std::string& name = standIn::textOf(applicationID);
    stand.stored[name] = stand.seen[name];
    return true;
}

CFStringRef StandInConstantString(const char* text) {
    auto [entry, added] = standIn::constantStrings().try_emplace(text);
    if (added) {
        entry->second.type = standIn::stringType;
        entry->second.constant = true;
        entry->second.value = standIn::string(text);
    }
    return static_cast<CFStringRef>(static_cast<const void*>(&entry->second));
}

}  // extern "C"
