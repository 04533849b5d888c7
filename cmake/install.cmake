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
    set(_completions_dir ${PROJECT_BINARY_DIR}/completions)
    # shell, file name the shell looks for, directory below the data directory
    set(_completion_scripts
        "bash|tovaline|bash-completion/completions"
        "zsh|_tovaline|zsh/site-functions"
        "fish|tovaline.fish|fish/vendor_completions.d")
    set(_completion_outputs)
    foreach(_entry IN LISTS _completion_scripts)
        string(REPLACE "|" ";" _entry "${_entry}")
        list(GET _entry 0 _shell)
        list(GET _entry 1 _file)
        list(GET _entry 2 _destination)
        set(_output ${_completions_dir}/${_shell}/${_file})
        add_custom_command(
            OUTPUT ${_output}
            COMMAND ${CMAKE_COMMAND}
                    "-DTOVALINE=$<TARGET_FILE:tovaline>"
                    "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                    -DSHELL_NAME=${_shell}
                    -DOUTPUT=${_output}
                    -P ${PROJECT_SOURCE_DIR}/cmake/generate_completion.cmake
            DEPENDS tovaline ${PROJECT_SOURCE_DIR}/cmake/generate_completion.cmake
            COMMENT "Generating the ${_shell} completion script"
            VERBATIM)
        list(APPEND _completion_outputs ${_output})
        install(FILES ${_output} DESTINATION ${CMAKE_INSTALL_DATADIR}/${_destination})
    endforeach()
    add_custom_target(tovaline_completions ALL DEPENDS ${_completion_outputs})
endif()
