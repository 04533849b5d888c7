# Applies to every target of the build, dependencies compiled here included. A static build is
# turned off with it (options.cmake): sanitizers need a dynamic runtime.
if(TOVALINE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
