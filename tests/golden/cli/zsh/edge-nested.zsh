#compdef nested

__edge_complete() {
    local -ar non_empty_completions=("${@:#(|:*)}")
    local -ar empty_completions=("${(M)@:#(|:*)}")
    _describe -V '' non_empty_completions -- empty_completions -P $'\'\''
}

__edge_custom_complete() {
    local -a completions
    completions=("${(@f)"$("${command_name}" "${@}" "${command_line[@]}")"}")
    completions=("${(@)${(@)completions//\\/\\\\}//:/\\:}")
    if [[ "${#completions[@]}" -gt 1 ]]; then
        __edge_complete "${completions[@]:0:-1}"
    fi
}

__edge_cursor_index_in_current_word() {
    if [[ -z "${QIPREFIX}${IPREFIX}${PREFIX}" ]]; then
        printf 0
    else
        printf %s "${#${(z)LBUFFER}[-1]}"
    fi
}

_edge_nested() {
    emulate -RL zsh -G
    setopt extendedglob nullglob numericglobsort
    unsetopt aliases banghist

    local -xr COMPLETION_SHELL=zsh
    local -x COMPLETION_SHELL_VERSION
    COMPLETION_SHELL_VERSION="$(builtin emulate zsh -c 'printf %s "${ZSH_VERSION}"')"
    local -r COMPLETION_SHELL_VERSION

    local context state state_descr line
    local -A opt_args

    local -r command_name="${words[1]}"
    local -ar command_line=("${words[@]}")
    local -ir current_word_index="$((CURRENT - 1))"

    local -i ret=1
    local -ar _target=('t1' 't2')
    local -ar arg_specs=(
        ':target:{__edge_complete "${_target[@]}"}'
        '(-): :->command'
        '(-)*:: :->arg'
    )
    _arguments -w -s -S : "${arg_specs[@]}" && ret=0
    case "${state}" in
    command)
        local -ar subcommands=(
            'deep:Deepest.'
        )
        _describe -V subcommand subcommands
        ;;
    arg)
        shift 1 words
        (( CURRENT -= 1 ))
        case "${words[1]}" in
        deep)
            "_edge_nested_${words[1]}"
            ;;
        esac
        ;;
    esac

    return "${ret}"
}

_edge_nested_deep() {
    local -i ret=1
    local -ar ___format=('json')
    local -ar arg_specs=(
        '--pick[Picked by edge.]:pick:{__edge_custom_complete ---completion nested deep -- --pick "${current_word_index}" "$(__edge_cursor_index_in_current_word)"}'
        '--format[Shadowing list.]:fmt:{__edge_complete "${___format[@]}"}'
    )
    _arguments -w -s -S : "${arg_specs[@]}" && ret=0

    return "${ret}"
}

_edge_nested