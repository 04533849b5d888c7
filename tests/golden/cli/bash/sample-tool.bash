#!/bin/bash

__sample-tool_cursor_index_in_current_word() {
    local remaining="${COMP_LINE}"

    local word
    for word in "${COMP_WORDS[@]::COMP_CWORD}"; do
        remaining="${remaining##*([[:space:]])"${word}"*([[:space:]])}"
    done

    local -ir index="$((COMP_POINT - ${#COMP_LINE} + ${#remaining}))"
    if [[ "${index}" -le 0 ]]; then
        printf 0
    else
        printf %s "${index}"
    fi
}

# positional arguments:
#
# - 1: the current (sub)command's count of positional arguments
#
# required variables:
#
# - repeating_flags: the repeating flags that the current (sub)command can accept
# - non_repeating_flags: the non-repeating flags that the current (sub)command can accept
# - repeating_options: the repeating options that the current (sub)command can accept
# - non_repeating_options: the non-repeating options that the current (sub)command can accept
# - positional_number: value ignored
# - unparsed_words: unparsed words from the current command line
#
# modified variables:
#
# - non_repeating_flags: remove flags for this (sub)command that are already on the command line
# - non_repeating_options: remove options for this (sub)command that are already on the command line
# - positional_number: set to the current positional number
# - unparsed_words: remove all flags, options, and option values for this (sub)command
__sample-tool_offer_flags_options() {
    local -ir positional_count="${1}"
    positional_number=0

    local was_flag_option_terminator_seen=false
    local is_parsing_option_value=false

    local -ar unparsed_word_indices=(${unparsed_words[@]+"${!unparsed_words[@]}"})
    local -i word_index
    for word_index in ${unparsed_word_indices[@]+"${unparsed_word_indices[@]}"}; do
        if "${is_parsing_option_value}"; then
            # This word is an option value:
            # Reset marker for next word iff not currently the last word
            [[ "${word_index}" -ne "${unparsed_word_indices[${#unparsed_word_indices[@]} - 1]}" ]] && is_parsing_option_value=false
            unset "unparsed_words[${word_index}]"
            # Do not process this word as a flag or an option
            continue
        fi

        local word="${unparsed_words["${word_index}"]}"
        if ! "${was_flag_option_terminator_seen}"; then
            case "${word}" in
            --)
                unset "unparsed_words[${word_index}]"
                # by itself -- is a flag/option terminator, but if it is the last word, it is the start of a completion
                if [[ "${word_index}" -ne "${unparsed_word_indices[${#unparsed_word_indices[@]} - 1]}" ]]; then
                    was_flag_option_terminator_seen=true
                fi
                continue
                ;;
            -*)
                # ${word} is a flag or an option
                # If ${word} is an option, mark that the next word to be parsed is an option value
                local option
                for option in ${repeating_options[@]+"${repeating_options[@]}"} ${non_repeating_options[@]+"${non_repeating_options[@]}"}; do
                    [[ "${word}" = "${option}" ]] && is_parsing_option_value=true && break
                done

                # Remove ${word} from ${non_repeating_flags} or ${non_repeating_options} so it isn't offered again
                local not_found=true
                local -i index
                for index in ${non_repeating_flags[@]+"${!non_repeating_flags[@]}"}; do
                    if [[ "${non_repeating_flags[${index}]}" = "${word}" ]]; then
                        unset "non_repeating_flags[${index}]"
                        non_repeating_flags=(${non_repeating_flags[@]+"${non_repeating_flags[@]}"})
                        not_found=false
                        break
                    fi
                done
                if "${not_found}"; then
                    for index in ${non_repeating_options[@]+"${!non_repeating_options[@]}"}; do
                        if [[ "${non_repeating_options[${index}]}" = "${word}" ]]; then
                            unset "non_repeating_options[${index}]"
                            non_repeating_options=(${non_repeating_options[@]+"${non_repeating_options[@]}"})
                            break
                        fi
                    done
                fi
                unset "unparsed_words[${word_index}]"
                continue
                ;;
            esac
        fi

        # ${word} is neither a flag, nor an option, nor an option value
        if [[ "${positional_number}" -lt "${positional_count}" || "${positional_count}" -lt 0 ]]; then
            # ${word} is a positional
            ((++positional_number))
            unset "unparsed_words[${word_index}]"
        else
            if [[ -z "${word}" ]]; then
                # Could be completing a flag, option, or subcommand
                positional_number=-1
            else
                # ${word} is a subcommand or invalid, so stop processing this (sub)command
                positional_number=-2
            fi
            break
        fi
    done

    unparsed_words=(${unparsed_words[@]+"${unparsed_words[@]}"})

    if\
        ! "${was_flag_option_terminator_seen}"\
        && ! "${is_parsing_option_value}"\
        && [[ ("${cur}" = -* && "${positional_number}" -ge 0) || "${positional_number}" -eq -1 ]]
    then
        COMPREPLY+=($(compgen -W "${repeating_flags[*]-} ${non_repeating_flags[*]-} ${repeating_options[*]-} ${non_repeating_options[*]-}" -- "${cur}")) || :
    fi
}

__sample-tool_add_completions() {
    local completion
    if [[ "${1}" != -W ]]; then
        while IFS='' read -r completion; do
            COMPREPLY+=("${completion}")
        done < <(IFS=$'\n' compgen "${@}" -- "${cur}")
        return
    fi

    # A word list is matched literally and never expanded: its words may be file or branch
    # names that a program printed. The current word is taken as the shell reads it, its
    # quotes and escaping backslashes removed, since bash hands it over as typed.
    local prefix='' quote='' character
    local -i index
    for ((index = 0; index < ${#cur}; index += 1)); do
        character="${cur:index:1}"
        if [[ "${character}" = '\' && "${quote}" != "'" ]]; then
            index+=1
            [[ "${quote}" = '"' && "${cur:index:1}" != [\$\`\"\\] ]] && prefix+='\'
            prefix+="${cur:index:1}"
        elif [[ -z "${quote}" && ("${character}" = "'" || "${character}" = '"') ]]; then
            quote="${character}"
        elif [[ "${character}" = "${quote}" ]]; then
            quote=''
        else
            prefix+="${character}"
        fi
    done
    while IFS='' read -r completion; do
        [[ -n "${completion}" && "${completion}" = "${prefix}"* ]] && COMPREPLY+=("${completion}") || :
    done <<< "${2}"
}

__sample-tool_custom_complete() {
    if [[ -n "${cur}" || -z ${COMP_WORDS[${COMP_CWORD}]} || "${COMP_LINE:${COMP_POINT}:1}" != ' ' ]]; then
        local -ar words=("${COMP_WORDS[@]}")
    else
        local -ar words=("${COMP_WORDS[@]::${COMP_CWORD}}" '' "${COMP_WORDS[@]:${COMP_CWORD}}")
    fi

    "${COMP_WORDS[0]}" "${@}" "${words[@]}"
}

_sample-tool() {
    trap "$(shopt -p);$(shopt -po);trap - RETURN" RETURN
    shopt -s extglob
    set +o history +o posix +o functrace

    local -xr COMPLETION_SHELL=bash
    local -x COMPLETION_SHELL_VERSION
    COMPLETION_SHELL_VERSION="$(IFS='.';printf %s "${BASH_VERSINFO[*]}")"
    local -r COMPLETION_SHELL_VERSION

    local -r cur="${2}"
    local -r prev="${3}"

    local -i positional_number
    local -a unparsed_words=("${COMP_WORDS[@]:1:${COMP_CWORD}}")

    local -a repeating_flags=(-v)
    local -a non_repeating_flags=(--dry-run --version -h --help)
    local -a repeating_options=(-I --include)
    local -a non_repeating_options=(--color -c --input -i --output --dir --branch --name -n --remote --legacy -level -j --jobs)
    __sample-tool_offer_flags_options -1

    # Offer option value completions
    case "${prev}" in
    '--color'|'-c')
        __sample-tool_add_completions -W 'red'$'\n''green'$'\n''blue'
        return
        ;;
    '--input'|'-i')
        __sample-tool_add_completions -o plusdirs -fX '!*.@(txt|md)'
        return
        ;;
    '--output')
        __sample-tool_add_completions -f
        return
        ;;
    '--dir')
        __sample-tool_add_completions -d
        return
        ;;
    '--branch')
        __sample-tool_add_completions -W "$(eval 'printf '\''%s\n'\'' main develop')"
        return
        ;;
    '--name'|'-n')
        __sample-tool_add_completions -W "$(__sample-tool_custom_complete ---completion -- --name "${COMP_CWORD}" "$(__sample-tool_cursor_index_in_current_word)")"
        return
        ;;
    '--remote')
        __sample-tool_add_completions -W "$(__sample-tool_custom_complete ---completion -- --remote "${COMP_CWORD}" "$(__sample-tool_cursor_index_in_current_word)")"
        return
        ;;
    '--legacy')
        __sample-tool_add_completions -W "$(__sample-tool_custom_complete ---completion -- --legacy)"
        return
        ;;
    '-I'|'--include')
        return
        ;;
    '-level')
        __sample-tool_add_completions -W '1'$'\n''2'$'\n''3'
        return
        ;;
    '-j'|'--jobs')
        return
        ;;
    esac

    # Offer positional completions
    case "${positional_number}" in
    1)
        __sample-tool_add_completions -W "$(__sample-tool_custom_complete ---completion -- positional@0 "${COMP_CWORD}" "$(__sample-tool_cursor_index_in_current_word)")"
        return
        ;;
    *)
        __sample-tool_add_completions -o plusdirs -fX '!*.@(log)'
        return
        ;;
    esac

    # Offer subcommand / subcommand argument completions
    local -r subcommand="${unparsed_words[0]-}"
    unset 'unparsed_words[0]'
    unparsed_words=(${unparsed_words[@]+"${unparsed_words[@]}"})
    case "${subcommand}" in
    build|remote|clean|help)
        # Offer subcommand argument completions
        "_sample-tool_${subcommand}"
        ;;
    *)
        # Offer subcommand completions
        COMPREPLY+=($(compgen -W 'build remote clean help' -- "${cur}")) || :
        ;;
    esac
}

_sample-tool_build() {
    repeating_flags=()
    non_repeating_flags=(--clean --version -help -h --help)
    repeating_options=()
    non_repeating_options=(--target -t)
    __sample-tool_offer_flags_options -1

    # Offer option value completions
    case "${prev}" in
    '--target'|'-t')
        __sample-tool_add_completions -W 'debug'$'\n''release'
        return
        ;;
    esac

    # Offer positional completions
    case "${positional_number}" in
    *)
        __sample-tool_add_completions -o plusdirs -fX '!*.@(c|cpp)'
        return
        ;;
    esac
}

_sample-tool_remote() {
    repeating_flags=()
    non_repeating_flags=(--version -h --help)
    repeating_options=()
    non_repeating_options=()
    __sample-tool_offer_flags_options 0

    # Offer subcommand / subcommand argument completions
    local -r subcommand="${unparsed_words[0]-}"
    unset 'unparsed_words[0]'
    unparsed_words=(${unparsed_words[@]+"${unparsed_words[@]}"})
    case "${subcommand}" in
    add|remove-all)
        # Offer subcommand argument completions
        "_sample-tool_remote_${subcommand}"
        ;;
    *)
        # Offer subcommand completions
        COMPREPLY+=($(compgen -W 'add remove-all' -- "${cur}")) || :
        ;;
    esac
}

_sample-tool_remote_add() {
    repeating_flags=()
    non_repeating_flags=(--mirror --version -h --help)
    repeating_options=()
    non_repeating_options=()
    __sample-tool_offer_flags_options 2

    # Offer positional completions
    case "${positional_number}" in
    1)
        __sample-tool_add_completions -W "$(__sample-tool_custom_complete ---completion remote add -- positional@0 "${COMP_CWORD}" "$(__sample-tool_cursor_index_in_current_word)")"
        return
        ;;
    esac
}

_sample-tool_remote_remove-all() {
    repeating_flags=()
    non_repeating_flags=(-f --force --version)
    repeating_options=()
    non_repeating_options=()
    __sample-tool_offer_flags_options 0
}

_sample-tool_clean() {
    repeating_flags=()
    non_repeating_flags=(--version -h --help)
    repeating_options=()
    non_repeating_options=()
    __sample-tool_offer_flags_options 0
}

_sample-tool_help() {
    repeating_flags=()
    non_repeating_flags=(--version)
    repeating_options=()
    non_repeating_options=()
    __sample-tool_offer_flags_options -1
}

complete -o filenames -F _sample-tool sample-tool