#compdef edge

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

_edge() {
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
    local -ar ___format=('plain' 'with space' 'it'\''s' 'a\:b' 'back\\slash' '' '$HOME')
    local -ar __level_x=('1' '2')
    local -ar arg_specs=(
        '--format[Say "it'\''s" \[a\:b\] \\ c]:fmt\:x:{__edge_complete "${___format[@]}"}'
        '-o[Output archive.]:out:_files -g '\''*.tar.gz *.zip *.it\'\''\'\'''\''s'\'''
        '*'{-D,--define}'[Define a name; repeat for more.]:name=value:'
        '(-i --items)'{-i,--items}'[Several items at once.]:item:'
        '*--always[Takes any word.]:word:'
        '*-v[More output.]'
        '--quiet'
        '--unnamed[No preferred name.]: :{__edge_custom_complete ---completion -- --- "${current_word_index}" "$(__edge_cursor_index_in_current_word)"}'
        '--shell[From a command.]:line:{local -a list;list=(${(f)"$(printf '\''%s\n'\'' "a b" c)"});list=("${(@)${(@)list//\\/\\\\}//\:/\\\:}");_describe -V "" list}'
        '-level-x[Level.]:n:{__edge_complete "${__level_x[@]}"}'
        '--old[Old style.]:v:{__edge_custom_complete ---completion -- --old}'
        '--later[In the background.]:v:{__edge_custom_complete ---completion -- --later "${current_word_index}" "$(__edge_cursor_index_in_current_word)"}'
        '(-h --help)'{-h,--help}'[Show help.]'
        '(-): :->command'
        '(-)*:: :->arg'
    )
    _arguments -w -s -S : "${arg_specs[@]}" && ret=0
    case "${state}" in
    command)
        local -ar subcommands=(
            'sub\:colon:It'\''s here: [really]'
            'nested:Has subcommands.'
            'empty:'
        )
        _describe -V subcommand subcommands
        ;;
    arg)
        case "${words[1]}" in
        sub:colon|nested|empty)
            "_edge_${words[1]}"
            ;;
        esac
        ;;
    esac

    return "${ret}"
}

_edge_sub:colon() {
    local -i ret=1
    local -ar _choice_value=('x' 'y')
    local -ar arg_specs=(
        '--all[All of it.]'
        ':first-word:{__edge_custom_complete ---completion sub:colon -- positional@1 "${current_word_index}" "$(__edge_cursor_index_in_current_word)"}'
        ':choice value:{__edge_complete "${_choice_value[@]}"}'
        '*: :_files -/'
    )
    _arguments -w -s -S : "${arg_specs[@]}" && ret=0

    return "${ret}"
}

_edge_nested() {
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

_edge_empty() {
    local -i ret=1
    local -ar arg_specs=(
    )
    _arguments -w -s -S : "${arg_specs[@]}" && ret=0

    return "${ret}"
}

_edge