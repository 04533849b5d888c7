// reference.c's job in a program linked as tovaline is: fully statically, with C++'s standard
// library and Boost.JSON's streaming parser, whose few out-of-line functions come from the same
// unit as tovaline's (cmake/boost_json_parser.cpp). Every such program pays their start-up
// before main (static constructors, the exit handlers they register) whatever it then does; the
// difference between this program and reference.c linked statically on its own is that share.
#include <boost/json/basic_parser_impl.hpp>
#include <cstring>

#include "platform/json_events.h"

extern "C" int referenceMain(void);

int main(int argc, char** argv) {
    // Never taken in the benchmark: it only makes the parser part of the program.
    if (argc > 1) {
        boost::json::basic_parser<platform::JsonEvents> parser(platform::parseOptions(64));
        boost::json::error_code error;
        parser.write_some(false, argv[1], std::strlen(argv[1]), error);
        return error ? 1 : 0;
    }
    return referenceMain();
}
