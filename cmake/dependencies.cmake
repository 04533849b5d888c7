# Every dependency comes from the system (Debian packages, Homebrew formulae): nothing is
# downloaded at build time.
if(TOVALINE_STATIC)
    set(Boost_USE_STATIC_LIBS ON)
endif()
find_package(Boost 1.81 CONFIG REQUIRED COMPONENTS json)

# utf8proc ships a pkg-config file on some systems and nothing on others; look for it directly.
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
