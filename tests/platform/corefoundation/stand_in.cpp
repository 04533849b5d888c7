// The CoreFoundation stand-in: reference-counted objects, and preferences domains in files that
// every process of the user shares (domain_file.h), each read once in a process and kept in it
// until the process synchronizes the domain. Misuse that CoreFoundation would punish with
// a crash (a release too many, an object used after its last release, a value of the wrong type)
// stops the process at once with a message.

#include "stand_in.h"

#include <CoreFoundation/CoreFoundation.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace corefoundation_stand_in {

namespace {

constexpr CFTypeID stringType = 7;
constexpr CFTypeID booleanType = 21;
constexpr CFTypeID numberType = 22;
constexpr CFTypeID dictionaryType = 18;
constexpr CFTypeID dataType = 20;
constexpr CFTypeID dateType = 42;

struct Object {
    CFTypeID type = 0;
    long references = 1;
    bool constant = false;
    Value value;
};

// A key's change made by this process: a value, or nothing for a removal.
using Changes = std::map<std::string, std::optional<Value>>;

struct World {
    std::vector<std::unique_ptr<Object>> objects;   // every one handed out since the last reset
    std::map<std::string, Domain> copies;           // by domain: as read at the first look
    std::map<std::string, Changes> unsynchronized;  // by domain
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
        case Value::Kind::Date:
            return dateType;
        case Value::Kind::Number:
            return numberType;
        case Value::Kind::Boolean:
            return booleanType;
        case Value::Kind::Data:
            return dataType;
        case Value::Kind::Dictionary:
            return dictionaryType;
        case Value::Kind::String:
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
    return object.value.bytes;
}

std::optional<std::string> fileOf(const std::string& applicationID) {
    const auto user = userDirectoryOfThisProcess();
    if (!user) return std::nullopt;
    return domainFilePath(*user, applicationID);
}

Domain storedDomain(const std::string& applicationID) {
    const auto path = fileOf(applicationID);
    if (!path) return {};
    return readDomainFile(*path).domain;
}

// This process's copy of the domain, read from its file at the first look.
const Domain& copyOf(const std::string& applicationID) {
    auto& copies = world().copies;
    auto found = copies.find(applicationID);
    if (found == copies.end()) {
        found = copies.emplace(applicationID, storedDomain(applicationID)).first;
    }
    return found->second;
}

void applyChanges(const Changes& changes, Domain& domain) {
    for (const auto& [key, value] : changes) {
        if (value) {
            domain[key] = *value;
        } else {
            domain.erase(key);
        }
    }
}

}  // namespace

void reset() { world() = World(); }

void plant(const std::string& applicationID, const std::string& key, Value value) {
    const auto path = fileOf(applicationID);
    if (!path || !changeDomainFile(*path, [&](Domain& domain) { domain[key] = value; })) {
        misuse("a value could not be planted: no home, or the domain's file is unusable");
    }
}

Domain seen(const std::string& applicationID) {
    Domain domain = copyOf(applicationID);
    applyChanges(world().unsynchronized[applicationID], domain);
    return domain;
}

Domain stored(const std::string& applicationID) { return storedDomain(applicationID); }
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

// Returns a new reference, which the caller releases (the Copy rule). This process's changes not
// yet synchronized first, then its copy of the domain: read from the file at the first look, and
// only at the next synchronize again.
CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID) {
    const auto& name = standIn::textOf(key);
    const auto& changes = standIn::world().unsynchronized[standIn::textOf(applicationID)];
    if (const auto changed = changes.find(name); changed != changes.end()) {
        return changed->second ? standIn::make(*changed->second) : nullptr;
    }
    const auto& domain = standIn::copyOf(standIn::textOf(applicationID));
    const auto found = domain.find(name);
    if (found == domain.end()) return nullptr;
    return standIn::make(found->second);
}

// NULL removes the key. Seen by this process at once, stored at the next synchronize.
void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID) {
    auto& changes = standIn::world().unsynchronized[standIn::textOf(applicationID)];
    if (value == nullptr) {
        changes[standIn::textOf(key)] = std::nullopt;
    } else {
        changes[standIn::textOf(key)] = standIn::objectOf(value).value;
    }
}

// Writes this process's changes into the domain's file, over what it holds now (which another
// process may have changed meanwhile), then reads the domain afresh into this process's copy: as
// Apple documents it, a synchronize writes the pending changes to permanent storage and reads the
// latest values from it. False, with the changes and the copy kept, when there is no home or the
// file cannot be written.
Boolean CFPreferencesAppSynchronize(CFStringRef applicationID) {
    auto& stand = standIn::world();
    ++stand.synchronizations;
    if (stand.failSynchronizing) return false;
    const std::string& name = standIn::textOf(applicationID);
    const auto path = standIn::fileOf(name);
    if (!path) return false;
    auto& changes = stand.unsynchronized[name];
    if (!changes.empty()) {
        if (!standIn::changeDomainFile(
                *path, [&](standIn::Domain& domain) { standIn::applyChanges(changes, domain); })) {
            return false;
        }
        changes.clear();
    }
    stand.copies[name] = standIn::storedDomain(name);
    return true;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding) {
    if (cStr == nullptr) standIn::misuse("NULL passed for a C string");
    if (encoding != kCFStringEncodingUTF8) standIn::misuse("only UTF-8 is stood in for");
    return static_cast<CFStringRef>(standIn::make(standIn::string(cStr)));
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
