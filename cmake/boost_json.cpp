// Boost.JSON compiled into this build instead of linked from the system's library, for builds
// against a C++ library that the system's build of it does not use (see dependencies.cmake).
#include <boost/json/src.hpp>
