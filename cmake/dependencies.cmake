# Every dependency comes from the system (Debian packages, Homebrew formulae): nothing is
# downloaded at build time.
if(TOVALINE_STATIC)
    set(Boost_USE_STATIC_LIBS ON)
endif()

# Boost.JSON. The program links no library of Boost: what it uses of Boost.JSON is compiled into
# it from Boost's headers, so that an installed tovaline needs Boost only to be built. The tests
# and fuzzers, which build documents too, link the whole library (Boost::json): the system's, or
# one compiled here from the headers when TOVALINE_DEPS_FROM_SOURCE is on.
if((TOVALINE_BUILD_TESTS OR TOVALINE_FUZZ) AND NOT TOVALINE_DEPS_FROM_SOURCE)
    find_package(Boost 1.81 CONFIG REQUIRED COMPONENTS json)
else()
    find_package(Boost 1.81 CONFIG REQUIRED)
endif()

# The whole of Boost.JSON's library in one translation unit of this build, made once for
# whichever needs it; its code is Boost's, so the project's warnings are not applied to it.
function(_tovaline_boost_json_from_headers)
    if(NOT TARGET tovaline_boost_json)
        add_library(tovaline_boost_json STATIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/boost_json.cpp)
        target_link_libraries(tovaline_boost_json PUBLIC Boost::headers)
    endif()
endfunction()

if(TOVALINE_DEPS_FROM_SOURCE)
    _tovaline_boost_json_from_headers()
    add_library(Boost::json ALIAS tovaline_boost_json)
endif()

# Boost.JSON as the program links it. The libraries of src/ use only the streaming parser, a
# template in the headers, and compile against the headers alone; each executable brings the few
# functions that the parser calls out of line: the program through tovaline_json_parser, which
# compiles just those (boost_json_parser.cpp), and the tests and fuzzers, which build documents
# too, through the whole Boost::json. (Linking both into one executable would define those
# functions twice.) A Boost whose parser needs more of its library than that unit holds fails
# the check below, built with this build's options (the sanitizers' included), and the program
# then compiles the whole library from the headers instead: never a Boost library linked.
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
    message(STATUS "Boost.JSON's parser needs more of its library here: the program compiles all "
                   "of it from the headers")
    _tovaline_boost_json_from_headers()
    add_library(tovaline_json_parser INTERFACE)
    target_link_libraries(tovaline_json_parser INTERFACE tovaline_boost_json)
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
        find_package(GTest)
        if(NOT GTest_FOUND)
            message(FATAL_ERROR
                    "The tests need GoogleTest, which is not installed here (Debian: apt-get "
                    "install libgtest-dev, as tools/install-deps.sh does; Homebrew: brew install "
                    "googletest). To build without the tests, configure with "
                    "-DTOVALINE_BUILD_TESTS=OFF (a new build directory also takes CTest's "
                    "-DBUILD_TESTING=OFF).")
        endif()
    endif()
endif()

# What the Mac's parts link: Apple's CoreFoundation framework, and Darwin's calls, which are the
# C library's there. Elsewhere the tests' stand-ins give these targets their libraries
# (tests/platform/corefoundation, tests/platform/darwin), in a build for testing only
# (options.cmake).
if(TOVALINE_MAC_PARTS)
    add_library(tovaline_corefoundation INTERFACE)
    add_library(tovaline_darwin INTERFACE)
    if(APPLE)
        target_link_libraries(tovaline_corefoundation INTERFACE "-framework CoreFoundation")
    endif()
endif()
