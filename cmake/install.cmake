# Installs what a user of tovaline gets besides the binary: the manual page, the three completion
# scripts and the licence, which every copy carries. The scripts are produced at build time by the
# built binary itself, so they always match the command line of the binary they are installed
# with.

# The manual page's header names the version, which is written only in project(); the page is
# filled in when the build is configured, so the copy in the build directory is the one to read.
set(TOVALINE_MANUAL_PAGE ${PROJECT_BINARY_DIR}/man/tovaline.1)
configure_file(${PROJECT_SOURCE_DIR}/docs/tovaline.1.in ${TOVALINE_MANUAL_PAGE} @ONLY)
install(FILES ${TOVALINE_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(TOVALINE_COMPLETIONS)
    # Where each shell looks for a command's script is the library's shell table's to say: a
    # helper prints it, and every script is generated there below the build's completions/.
    add_executable(tovaline_completion_places src/completion_places.cpp)
    target_link_libraries(tovaline_completion_places PRIVATE tovaline_update tovaline_cli
                                                             tovaline_platform tovaline_warnings)
    set(_completions_dir ${PROJECT_BINARY_DIR}/completions)
    set(_completions_stamp ${PROJECT_BINARY_DIR}/completions.stamp)
    add_custom_command(
        OUTPUT ${_completions_stamp}
        COMMAND ${CMAKE_COMMAND}
                "-DTOVALINE=$<TARGET_FILE:tovaline>"
                "-DPLACES=$<TARGET_FILE:tovaline_completion_places>"
                "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                -DDIRECTORY=${_completions_dir}
                -DSTAMP=${_completions_stamp}
                -P ${PROJECT_SOURCE_DIR}/cmake/generate_completion.cmake
        DEPENDS tovaline tovaline_completion_places
                ${PROJECT_SOURCE_DIR}/cmake/generate_completion.cmake
        COMMENT "Generating the completion scripts"
        VERBATIM)
    add_custom_target(tovaline_completions ALL DEPENDS ${_completions_stamp})
    install(DIRECTORY ${_completions_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR})
endif()
