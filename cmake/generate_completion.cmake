# Writes one completion script: the standard output of
#   TOVALINE --generate-completion-script SHELL_NAME
# into OUTPUT, byte for byte. Run with cmake -P from the build (see install.cmake).
# A failing binary fails the build instead of leaving an error message behind as a script.

foreach(_variable TOVALINE SHELL_NAME OUTPUT)
    if(NOT DEFINED ${_variable} OR "${${_variable}}" STREQUAL "")
        message(FATAL_ERROR "generate_completion.cmake needs -D${_variable}=...")
    endif()
endforeach()

get_filename_component(_directory "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${_directory}")
set(_partial "${OUTPUT}.partial")
execute_process(
    COMMAND ${EMULATOR} "${TOVALINE}" --generate-completion-script "${SHELL_NAME}"
    OUTPUT_FILE "${_partial}"
    ERROR_VARIABLE _errors
    RESULT_VARIABLE _result)
if(NOT _result STREQUAL "0")
    file(REMOVE "${_partial}")
    message(FATAL_ERROR
            "${TOVALINE} --generate-completion-script ${SHELL_NAME} failed (${_result}):\n${_errors}")
endif()
# Renamed only when complete, so an interrupted build never leaves a truncated script that
# looks up to date.
file(RENAME "${_partial}" "${OUTPUT}")
