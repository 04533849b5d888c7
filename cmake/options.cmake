# Every option of the build, declared here and nowhere else, and the checks of how they combine: a
# combination that cannot work stops the configuration here, with a sentence saying what to set,
# before anything is looked for or compiled. Included first, right after project(), which has
# told what system the build is for.

# What is built.

# CTest's switch, which packagers set (Homebrew's std_cmake_args pass -DBUILD_TESTING=OFF), is
# the default of the project's own; a project that includes tovaline builds none of its tests.
if(NOT PROJECT_IS_TOP_LEVEL)
    set(_tovaline_tests_default OFF)
elseif(DEFINED BUILD_TESTING)
    set(_tovaline_tests_default ${BUILD_TESTING})
else()
    set(_tovaline_tests_default ON)
endif()
option(TOVALINE_BUILD_TESTS "Build the tests (by default as CTest's BUILD_TESTING says, else on)"
       ${_tovaline_tests_default})
option(TOVALINE_FUZZ "Build the libFuzzer targets in fuzz/ (clang, with TOVALINE_SANITIZE)" OFF)
# The scripts are the output of the binary just built, which a cross build cannot run without an
# emulator.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(_tovaline_completions_default OFF)
else()
    set(_tovaline_completions_default ON)
endif()
option(TOVALINE_COMPLETIONS
       "Generate and install the shell completion scripts by running the built binary (turn off when cross-compiling without an emulator)"
       ${_tovaline_completions_default})
# The time limit of every test, far above what any takes (the slowest some ten seconds, a few
# times that under the sanitizers): a fault that makes a run block fails the test that met it,
# by its name, instead of holding up the whole suite.
set(TOVALINE_TEST_TIMEOUT 180 CACHE STRING "Seconds that one test may take before it fails")

# How it is built.

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(_tovaline_static_default ON)
else()
    set(_tovaline_static_default OFF)
endif()
option(TOVALINE_STATIC "Link the tovaline binary fully statically (Linux only)"
       ${_tovaline_static_default})
option(TOVALINE_WERROR "Treat compiler warnings as errors" OFF)
option(TOVALINE_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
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
# The Mac's parts: the record in the user-defaults domain through CoreFoundation, where `defaults`
# and every Mac program see it, the run lock in the user's own temporary directory, and fsync
# through fcntl(F_FULLFSYNC). Off, the POSIX parts: the record in a JSON file in the state
# directory, the lock beside it, fsync alone.
option(TOVALINE_MAC_PARTS
       "Build the Mac's parts: the record in the user defaults, the lock in the user's temporary directory, F_FULLFSYNC (on by default on Apple systems)"
       ${APPLE})

# How they combine.

# The option that chose the record's store before the Mac's parts did: a build directory that has
# it cached keeps working where it agrees with them, and one that asks for the other store stops.
if(DEFINED TOVALINE_RECORD_STORE)
    if((TOVALINE_RECORD_STORE STREQUAL "preferences") AND NOT TOVALINE_MAC_PARTS OR
       (TOVALINE_RECORD_STORE STREQUAL "file") AND TOVALINE_MAC_PARTS OR
       NOT TOVALINE_RECORD_STORE MATCHES "^(preferences|file)$")
        message(FATAL_ERROR
                "TOVALINE_RECORD_STORE is gone: the record is kept in the user defaults with the "
                "Mac's parts (TOVALINE_MAC_PARTS=ON, the default on Apple systems) and in a file "
                "without them. Configure with -UTOVALINE_RECORD_STORE and, for the record in the "
                "user defaults, -DTOVALINE_MAC_PARTS=ON.")
    endif()
    unset(TOVALINE_RECORD_STORE CACHE)
endif()

# Apple's systems have no static C library (libSystem) to link a binary fully statically with:
# such a build would fail only at its last step, the link.
if(APPLE AND TOVALINE_STATIC)
    message(FATAL_ERROR
            "TOVALINE_STATIC=ON links the binary fully statically, which Apple systems cannot: "
            "their C library and frameworks come only as dynamic libraries. Configure with "
            "-DTOVALINE_STATIC=OFF, the default there.")
endif()

if(TOVALINE_SANITIZE AND TOVALINE_STATIC)
    message(STATUS "TOVALINE_SANITIZE turns TOVALINE_STATIC off: sanitizers need a dynamic runtime")
    set(TOVALINE_STATIC OFF CACHE BOOL "Link the tovaline binary fully statically (Linux only)"
        FORCE)
endif()

if(TOVALINE_DEPS_FROM_SOURCE AND APPLE)
    message(STATUS "TOVALINE_DEPS_FROM_SOURCE is not needed on Apple systems, whose Boost and "
                   "GoogleTest (Homebrew's) are built against libc++ already: using them")
    set(TOVALINE_DEPS_FROM_SOURCE OFF)
endif()

# Outside Apple systems the Mac's parts are built against the tests' stand-ins for CoreFoundation
# and for the few calls of Darwin they make (tests/platform/corefoundation, tests/platform/darwin),
# which keep the user's domains and temporary directory in the build: a build to test the Mac's
# parts on any machine. It is never one to ship or use: without the tests it cannot be installed.
set(TOVALINE_MAC_STAND_INS OFF)
if(TOVALINE_MAC_PARTS AND NOT APPLE)
    set(TOVALINE_MAC_STAND_INS ON)
    message(STATUS "The Mac's parts are built against the tests' stand-ins for CoreFoundation and "
                   "Darwin: this build is for testing only")
    if(NOT TOVALINE_BUILD_TESTS)
        # First of all the rules, so that the installation stops before it writes anything.
        string(CONCAT _tovaline_refusal
               "This build has the Mac's parts against the tests' stand-ins for CoreFoundation "
               "and Darwin (TOVALINE_MAC_PARTS outside Apple systems): it is for testing only, "
               "and not to be installed.")
        install(CODE "message(FATAL_ERROR \"${_tovaline_refusal}\")")
    endif()
endif()
