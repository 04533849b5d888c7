// The stand-in `plutil`: `plutil -convert xml1|binary1 FILE...`, each file converted in place, as
// Apple's converts a property list in either form (property_list.h).

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/darwin/property_list.h"

int main(int argc, char** argv) {
    if (argc < 4 || std::string(argv[1]) != "-convert" ||
        (std::string(argv[2]) != "xml1" && std::string(argv[2]) != "binary1")) {
        std::cerr << "usage: plutil -convert xml1|binary1 FILE...\n";
        return 1;
    }
    const bool xml = std::string(argv[2]) == "xml1";
    int status = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string path = argv[i];
        std::ostringstream text;
        {
            std::ifstream file(path, std::ios::binary);
            if (file) text << file.rdbuf();
        }
        const auto domain = darwin_stand_in::parsePropertyList(text.str());
        const auto converted = !domain ? std::nullopt
                               : xml   ? darwin_stand_in::xmlPropertyList(*domain)
                                     : std::optional(darwin_stand_in::binaryPropertyList(*domain));
        if (!converted) {
            std::cerr << path << ": Property List error: no property list of a domain\n";
            status = 1;
            continue;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << *converted;
        out.close();
        if (!out) status = 1;
    }
    return status;
}
