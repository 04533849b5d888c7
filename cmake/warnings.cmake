# One INTERFACE target that every project target links, so the warning set lives in one place.
add_library(tovaline_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(tovaline_warnings INTERFACE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
        # C++ only: casts say which conversion they mean, a class with virtual functions is
        # destroyed through its base safely, and an overload does not hide a virtual one.
        $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual>)
    if(TOVALINE_WERROR)
        target_compile_options(tovaline_warnings INTERFACE -Werror)
    endif()
endif()
