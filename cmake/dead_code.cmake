# The binary runs at every shell start, mostly to do next to nothing: whatever of the libraries it
# links that nothing calls is left out, so that there are fewer pages to map and fault in. Every
# object is compiled with a section per function and per datum, which the linker can then drop
# one by one; Apple's linker does the same with -dead_strip and needs no extra sections.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT APPLE)
    add_compile_options(-ffunction-sections -fdata-sections)
endif()

function(tovaline_strip_dead_code target)
    if(APPLE)
        target_link_options(${target} PRIVATE -Wl,-dead_strip)
    elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_link_options(${target} PRIVATE -Wl,--gc-sections)
    endif()
endfunction()
