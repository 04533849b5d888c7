# Applies to every target of the build, dependencies compiled here included.
if(TOVALINE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    if(TOVALINE_STATIC)
        message(STATUS "TOVALINE_SANITIZE turns TOVALINE_STATIC off: sanitizers need a dynamic runtime")
        set(TOVALINE_STATIC OFF CACHE BOOL "" FORCE)
    endif()
endif()
