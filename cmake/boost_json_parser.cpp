// The functions of Boost.JSON's library that its streaming parser calls out of line: the parser's
// stack, the default memory resource behind it and the library's error category, and the type
// of the shared memory resource, whose type information UndefinedBehaviorSanitizer's checks of
// the parser's storage refer to. The parser itself (basic_parser) is a template in the headers,
// and the program uses nothing else of Boost.JSON. Linking the whole library for these instead
// brought in its one object, which refers to std::ios_base::failure and so to C++'s static
// constructors of four locale facets, run at every start. The code is Boost's, so the project's
// warnings are not applied to it.
#ifndef BOOST_JSON_SOURCE
#define BOOST_JSON_SOURCE
#endif
// The parser's declarations first: the sources below expect them.
#include <boost/json/basic_parser.hpp>
#include <boost/json/detail/impl/default_resource.ipp>
#include <boost/json/detail/impl/shared_resource.ipp>
#include <boost/json/detail/impl/stack.ipp>
#include <boost/json/impl/error.ipp>
