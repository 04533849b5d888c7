// The stand-in `defaults`: the commands of Apple's that the tests run, over the CoreFoundation
// stand-in's domains, read and written as the preferences daemon keeps them, for every process of
// the user at once. As `man defaults` documents them:
//
//     defaults import DOMAIN PATH|-    the domain becomes the property list's dictionary
//     defaults export DOMAIN PATH|-    the domain as a property list: into a file in the binary
//                                      form (property_list.h), to standard output in XML
//     defaults delete DOMAIN [KEY]     the domain, or the one key, removed
//
// Where Apple's documentation leaves the answer open, the stand-in gives the one a test can least
// rely on: a domain that does not exist is exported as an empty dictionary, with status 0.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "platform/darwin/property_list.h"

namespace {

namespace standIn = corefoundation_stand_in;

int fail(const std::string& message) {
    std::cerr << message << '\n';
    return 1;
}

std::optional<std::string> contentsOf(const std::string& path) {
    if (path == "-") {
        return std::string(std::istreambuf_iterator<char>(std::cin), {});
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

int importDomain(const std::string& file, const std::string& path) {
    const auto text = contentsOf(path);
    if (!text) return fail("Could not read data from " + path);
    const auto domain = darwin_stand_in::parsePropertyList(*text);
    if (!domain) return fail("Could not parse: " + path + ". Try single-quoting it.");
    if (!standIn::changeDomainFile(file, [&](standIn::Domain& stored) { stored = *domain; })) {
        return fail("Could not write domain");
    }
    return 0;
}

int exportDomain(const std::string& name, const std::string& file, const std::string& path) {
    const auto read = standIn::readDomainFile(file);
    if (read.state == standIn::DomainFile::State::Unreadable) {
        return fail("Could not export domain " + name);
    }
    if (path == "-") {
        const auto xml = darwin_stand_in::xmlPropertyList(read.domain);
        if (!xml) return fail("Could not export domain " + name);
        std::cout << *xml;
        return std::cout.flush() ? 0 : 1;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << darwin_stand_in::binaryPropertyList(read.domain);
    out.close();
    return out ? 0 : fail("Could not write " + path);
}

int deleteFromDomain(const std::string& name, const std::string& file,
                     const std::optional<std::string>& key) {
    const auto read = standIn::readDomainFile(file);
    if (read.state == standIn::DomainFile::State::Missing ||
        (key && read.domain.count(*key) == 0)) {
        return fail("Domain (" + name + ") not found.\nDefaults have not been changed.");
    }
    if (!key) {
        standIn::removeDomainFile(file);
        return 0;
    }
    if (!standIn::changeDomainFile(file, [&](standIn::Domain& stored) { stored.erase(*key); })) {
        return fail("Could not write domain");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string usage =
        "usage: defaults import DOMAIN PATH|-, export DOMAIN PATH|-, delete DOMAIN [KEY]";
    if (argc < 3 || argc > 4) return fail(usage);
    const std::string command = argv[1];
    const std::string name = argv[2];
    const auto user = standIn::userDirectoryOfThisProcess();
    const auto file = user ? standIn::domainFilePath(*user, name) : std::nullopt;
    if (!file) return fail("No domain " + name + " for this process");
    if (command == "import" && argc == 4) return importDomain(*file, argv[3]);
    if (command == "export" && argc == 4) return exportDomain(name, *file, argv[3]);
    if (command == "delete") {
        return deleteFromDomain(name, *file,
                                argc == 4 ? std::optional<std::string>(argv[3]) : std::nullopt);
    }
    return fail(usage);
}
