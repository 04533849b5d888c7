# Writes every completion script where its shell looks for it: for each line "SHELL DIRECTORY
# FILE" that PLACES prints, the standard output of
#   TOVALINE --generate-completion-script SHELL
# into DIRECTORY/DIRECTORY-OF-THE-LINE/FILE, byte for byte; then touches STAMP. Run with cmake -P
# from the build (see install.cmake). A failing binary fails the build instead of leaving an error
# message behind as a script.

foreach(_variable TOVALINE PLACES DIRECTORY STAMP)
    if(NOT DEFINED ${_variable} OR "${${_variable}}" STREQUAL "")
        message(FATAL_ERROR "generate_completion.cmake needs -D${_variable}=...")
    endif()
endforeach()

execute_process(
    COMMAND ${EMULATOR} "${PLACES}"
    OUTPUT_VARIABLE _places
    ERROR_VARIABLE _errors
    RESULT_VARIABLE _result)
if(NOT _result STREQUAL "0")
    message(FATAL_ERROR "${PLACES} failed (${_result}):\n${_errors}")
endif()
# Only what the table names now is installed.
file(REMOVE_RECURSE "${DIRECTORY}")
string(STRIP "${_places}" _places)
string(REPLACE "\n" ";" _places "${_places}")
foreach(_place IN LISTS _places)
    string(REPLACE " " ";" _place "${_place}")
    list(GET _place 0 _shell)
    list(GET _place 1 _directory)
    list(GET _place 2 _file)
    set(_output "${DIRECTORY}/${_directory}/${_file}")
    file(MAKE_DIRECTORY "${DIRECTORY}/${_directory}")
    set(_partial "${_output}.partial")
    execute_process(
        COMMAND ${EMULATOR} "${TOVALINE}" --generate-completion-script "${_shell}"
        OUTPUT_FILE "${_partial}"
        ERROR_VARIABLE _errors
        RESULT_VARIABLE _result)
    if(NOT _result STREQUAL "0")
        file(REMOVE "${_partial}")
        message(FATAL_ERROR
                "${TOVALINE} --generate-completion-script ${_shell} failed (${_result}):\n${_errors}")
    endif()
    # Renamed only when complete, so an interrupted build never leaves a truncated script that
    # looks up to date.
    file(RENAME "${_partial}" "${_output}")
endforeach()
file(TOUCH "${STAMP}")
