// Links only when boost_json_parser.cpp holds every function that Boost.JSON's streaming parser
// calls out of line in the Boost of this build (dependencies.cmake tries it at configure time).
#include <boost/json/basic_parser_impl.hpp>
#include <cstring>

#include "platform/json_events.h"

int main(int, char** argv) {
    boost::json::basic_parser<platform::JsonEvents> parser(platform::parseOptions(8));
    boost::json::error_code ec;
    parser.write_some(false, argv[0], std::strlen(argv[0]), ec);
    return ec ? 1 : 0;
}
