#compdef sample-tool

__sample-tool_complete() {
    local -ar non_empty_completions=("${@:#(|:*)}")
    local -ar empty_completions=("${(M)@:#(|:*)}")
    _describe -V '' non_empty_completions -- empty_completions -P $'\'\''
}

__sample-tool_custom_complete() {
    local -a completions
    completions=("${(@f)"$("${command_name}" "${@}" "${command_line[@]}")"}")
    completions=("${(@)${(@)completions//\\/\\\\}//:/\\:}")
    if [[ "${#completions[@]}" -gt 1 ]]; then
        __sample-tool_complete "${completions[@]:0:-1}"
    fi
}

__sample-tool_cursor_index_in_current_word() {
    if [[ -z "${QIPREFIX}${IPREFIX}${PREFIX}" ]]; then
        printf 0
    else
        printf %s "${#${(z)LBUFFER}[-1]}"
    fi
}

_sample-tool() {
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
    local -ar ___color=('red' 'green' 'blue')
    local -ar __level=('1' '2' '3')
    local -ar arg_specs=(
        '(--color -c)'{--color,-c}'[Colour\: '\''red'\'', "green" or \[blue\].]:color:{__sample-tool_complete "${___color[@]}"}'
        '(--input -i)'{--input,-i}'[Input file (*.txt or *.md).]:file:_files -g '\''*.txt *.md'\'''
        '--output[Output file; a \\ means none.]:output:_files'
        '--dir[Work in $DIR\: a directory.]:dir:_files -/'
        '--branch[A branch, as `git` would list it.]:branch:{local -a list;list=(${(f)"$(printf '\''%s\n'\'' main develop)"});list=("${(@)${(@)list//\\/\\\\}//\:/\\\:}");_describe -V "" list}'
        '(--name -n)'{--name,-n}'[Name \[custom\]\: computed by the tool.]:name:{__sample-tool_custom_complete ---completion -- --name "${current_word_index}" "$(__sample-tool_cursor_index_in_current_word)"}'
        '--remote[A remote, looked up in the background.]:remote:{__sample-tool_custom_complete ---completion -- --remote "${current_word_index}" "$(__sample-tool_cursor_index_in_current_word)"}'
        '--legacy[Old-style completion (all words).]:value:{__sample-tool_custom_complete ---completion -- --legacy}'
        '*'{-I,--include}'[Add a search path; repeat for more.]:path:'
        '*-v[Be verbose (repeat\: -vv).]'
        '-level[Level 1-3, as in -level 2.]:n:{__sample-tool_complete "${__level[@]}"}'
        '--dry-run[Don'\''t change anything; print what would happen.]'
        '(-j --jobs)'{-j,--jobs}'[Parallel jobs.]:count:'
        ':mode:{__sample-tool_custom_complete ---completion -- positional@0 "${current_word_index}" "$(__sample-tool_cursor_index_in_current_word)"}'
        '--version[Show the version.]'
        '(-h --help)'{-h,--help}'[Show help information.]'
        '(-): :->command'
        '(-)*:: :->arg'
    )
    _arguments -w -s -S : "${arg_specs[@]}" && ret=0
    case "${state}" in
    command)
        local -ar subcommands=(
            'build:Build the project: "debug" or '\''release'\'' [default: debug].'
            'remote:Manage remotes: add one, or remove-all.'
            'clean:Clean up: removes build/ and *.o files.'
            'help:Show subcommand help information.'
        )
        _describe -V subcommand subcommands
        ;;
    arg)
        shift 1 words
        (( CURRENT -= 1 ))
        case "${words[1]}" in
        build|remote|clean|help)
            "_sample-tool_${words[1]}"
            ;;
        esac
        ;;
    esac

    return "${ret}"
}

_sample-tool_build() {
    local -i ret=1
    local -ar ___target=('debug' 'release')
    local -ar arg_specs=(
        '(--target -t)'{--target,-t}'[The build type.]:target:{__sample-tool_complete "${___target[@]}"}'
        '--clean[Start from a clean tree.]'
        '*:source-files:_files -g '\''*.c *.cpp'\'''
        '--version[Show the version.]'
        '(-help -h --help)'{-help,-h,--help}'[Show help information.]'
    )
    _arguments -w -s -S : "${arg_specs[@]}" && ret=0

    return "${ret}"
}

_sample-tool_remote() {
    local -i ret=1
    local -ar arg_specs=(
        '--version[Show the version.]'
        '(-h --help)'{-h,--help}'[Show help information.]'
        '(-): :->command'
        '(-)*:: :->arg'
    )
    _arguments -w -s -S : "${arg_specs[@]}" && ret=0
    case "${state}" in
    command)
        local -ar subcommands=(
            'add:Add a remote; the URL may hold $VARS and \ escapes.'
            'remove-all:Remove every remote (no undo!).'
        )
        _describe -V subcommand subcommands
        ;;
    arg)
        case "${words[1]}" in
        add|remove-all)
            "_sample-tool_remote_${words[1]}"
            ;;
        esac
        ;;
    esac

    return "${ret}"
}

_sample-tool_remote_add() {
    local -i ret=1
    local -ar arg_specs=(
        '--mirror[Mirror every branch.]'
        ':name:{__sample-tool_custom_complete ---completion remote add -- positional@0 "${current_word_index}" "$(__sample-tool_cursor_index_in_current_word)"}'
        ':url:'
        '--version[Show the version.]'
        '(-h --help)'{-h,--help}'[Show help information.]'
    )
    _arguments -w -s -S : "${arg_specs[@]}" && ret=0

    return "${ret}"
}

_sample-tool_remote_remove-all() {
    local -i ret=1
    local -ar arg_specs=(
        '(-f --force)'{-f,--force}'[Don'\''t ask\: remove them all.]'
        '--version[Show the version.]'
    )
    _arguments -w -s -S : "${arg_specs[@]}" && ret=0

    return "${ret}"
}

_sample-tool_clean() {
    local -i ret=1
    local -ar arg_specs=(
        '--version[Show the version.]'
        '(-h --help)'{-h,--help}'[Show help information.]'
    )
    _arguments -w -s -S : "${arg_specs[@]}" && ret=0

    return "${ret}"
}

_sample-tool_help() {
    local -i ret=1
    local -ar arg_specs=(
        '*:subcommands:'
        '--version[Show the version.]'
    )
    _arguments -w -s -S : "${arg_specs[@]}" && ret=0

    return "${ret}"
}

_sample-tool