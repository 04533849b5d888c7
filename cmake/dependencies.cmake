# Every dependency comes from the system (Debian packages, Homebrew formulae): nothing is
# downloaded at build time.
if(TOVALINE_STATIC)
    set(Boost_USE_STATIC_LIBS ON)
endif()

# Debian builds its Boost.JSON library and GoogleTest against libstdc++, so neither links into a
# build against another C++ library (LLVM's libc++, the one macOS has). This option compiles both
# here, with the project's own compiler and flags: Boost.JSON header-only, GoogleTest from the
# sources that Debian's googletest package ships. Homebrew's boost and googletest are built with
# libc++ already, so a Mac needs neither: there the option is ignored, and the libcxx preset,
# which sets it, builds as the clang preset does.
option(TOVALINE_DEPS_FROM_SOURCE
       "Compile Boost.JSON header-only and GoogleTest from its sources, for a C++ library the system's builds of them do not use (ignored on Apple systems)"
       OFF)
set(TOVALINE_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest's sources, built when TOVALINE_DEPS_FROM_SOURCE is on (Debian's googletest package)")
if(TOVALINE_DEPS_FROM_SOURCE AND APPLE)
    message(STATUS "TOVALINE_DEPS_FROM_SOURCE is not needed on Apple systems, whose Boost and "
                   "GoogleTest (Homebrew's) are built against libc++ already: using them")
    set(TOVALINE_DEPS_FROM_SOURCE OFF)
endif()

if(TOVALINE_DEPS_FROM_SOURCE)
    find_package(Boost 1.81 CONFIG REQUIRED)
    # The library's sources in one translation unit of this build; its code is Boost's, so the
    # project's warnings are not applied to it.
    add_library(tovaline_boost_json STATIC ${CMAKE_CURRENT_LIST_DIR}/boost_json.cpp)
    target_link_libraries(tovaline_boost_json PUBLIC Boost::headers)
    add_library(Boost::json ALIAS tovaline_boost_json)
else()
    find_package(Boost 1.81 CONFIG REQUIRED COMPONENTS json)
endif()

# Boost.JSON as the program links it. The libraries of src/ use only the streaming parser, a
# template in the headers, and compile against the headers alone; each executable brings the few
# functions that the parser calls out of line: the program through tovaline_json_parser, which
# compiles just those (boost_json_parser.cpp), and the tests and fuzzers, which build documents
# too, through the whole Boost::json. (Linking both into one executable would define those
# functions twice.) A Boost whose parser needs more of its library than that unit holds fails
# the check below, built with this build's options (the sanitizers' included), and the program
# then links the whole library.
get_directory_property(_tovaline_compile_options COMPILE_OPTIONS)
get_directory_property(_tovaline_link_options LINK_OPTIONS)
try_compile(TOVALINE_JSON_PARSER_UNIT_SUFFICES
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/boost_json_parser.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/boost_json_parser_check.cpp
            CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}/src"
            COMPILE_DEFINITIONS ${_tovaline_compile_options}
            LINK_OPTIONS ${_tovaline_link_options}
            LINK_LIBRARIES Boost::headers
            CXX_STANDARD 20)
if(TOVALINE_JSON_PARSER_UNIT_SUFFICES)
    add_library(tovaline_json_parser STATIC ${CMAKE_CURRENT_LIST_DIR}/boost_json_parser.cpp)
    target_link_libraries(tovaline_json_parser PUBLIC Boost::headers)
else()
    message(STATUS "Boost.JSON's parser needs more of its library here: the program links all of it")
    add_library(tovaline_json_parser INTERFACE)
    target_link_libraries(tovaline_json_parser INTERFACE Boost::json)
endif()

# utf8proc ships a pkg-config file on some systems and nothing on others; look for it directly.
# It is C, so it links whatever the C++ library.
find_path(UTF8PROC_INCLUDE_DIR utf8proc.h REQUIRED)
if(TOVALINE_STATIC)
    find_library(UTF8PROC_LIBRARY NAMES libutf8proc.a utf8proc REQUIRED)
else()
    find_library(UTF8PROC_LIBRARY NAMES utf8proc REQUIRED)
endif()
add_library(utf8proc::utf8proc UNKNOWN IMPORTED)
set_target_properties(utf8proc::utf8proc PROPERTIES
    IMPORTED_LOCATION "${UTF8PROC_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${UTF8PROC_INCLUDE_DIR}")
if(UTF8PROC_LIBRARY MATCHES "\\.a$")
    # The static archive needs this define so its declarations are not marked dllimport-style.
    set_property(TARGET utf8proc::utf8proc APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS UTF8PROC_STATIC)
endif()

# GoogleTest, for the tests: the targets GTest::gtest and GTest::gtest_main either way.
function(_tovaline_googletest_from_source)
    if(NOT EXISTS ${TOVALINE_GOOGLETEST_SOURCE_DIR}/googletest/CMakeLists.txt)
        message(FATAL_ERROR "No GoogleTest sources in ${TOVALINE_GOOGLETEST_SOURCE_DIR} "
                            "(Debian: apt-get install googletest; or set TOVALINE_GOOGLETEST_SOURCE_DIR)")
    endif()
    # Set in this function's scope only, which the subdirectory sees: no GoogleMock (the tests
    # do not use it), nothing of GoogleTest installed with tovaline.
    set(BUILD_GMOCK OFF)
    set(INSTALL_GTEST OFF)
    add_subdirectory(${TOVALINE_GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest
                     EXCLUDE_FROM_ALL SYSTEM)
endfunction()

if(TOVALINE_BUILD_TESTS)
    if(TOVALINE_DEPS_FROM_SOURCE)
        _tovaline_googletest_from_source()
    else()
        find_package(GTest REQUIRED)
    endif()
endif()
