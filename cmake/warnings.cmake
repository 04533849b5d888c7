# One INTERFACE target that every project target links, so the warning set lives in one place.
add_library(tovaline_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(tovaline_warnings INTERFACE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
    if(TOVALINE_WERROR)
        target_compile_options(tovaline_warnings INTERFACE -Werror)
    endif()
endif()
