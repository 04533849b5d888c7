function __sample-tool_should_offer_completions_for_flags_or_options -a expected_commands
    set -l non_repeating_flags_or_options $argv[2..]

    set -l non_repeating_flags_or_options_absent 0
    set -l positional_index 0
    set -l commands
    __sample-tool_parse_tokens
    test "$commands" = "$expected_commands"; and return $non_repeating_flags_or_options_absent
end

function __sample-tool_should_offer_completions_for_positional -a expected_commands expected_positional_index positional_index_comparison
    if test -z $positional_index_comparison
        set positional_index_comparison -eq
    end

    set -l non_repeating_flags_or_options
    set -l non_repeating_flags_or_options_absent 0
    set -l positional_index 0
    set -l commands
    __sample-tool_parse_tokens
    test "$commands" = "$expected_commands" -a \( "$positional_index" "$positional_index_comparison" "$expected_positional_index" \)
end

function __sample-tool_parse_tokens -S
    set -l unparsed_tokens (__sample-tool_tokens -pc)
    set -l present_flags_and_options

    switch $unparsed_tokens[1]
    case 'sample-tool'
        __sample-tool_parse_subcommand -r 2 'c/color=' 'i/input=' 'output=' 'dir=' 'branch=' 'n/name=' 'remote=' 'legacy=' 'I/include=+' 'v' 'dry-run' 'j/jobs=' 'version' 'h/help'
        switch $unparsed_tokens[1]
        case 'build'
            __sample-tool_parse_subcommand -r 1 't/target=' 'clean' 'version' 'h/help'
        case 'remote'
            __sample-tool_parse_subcommand 0 'version' 'h/help'
            switch $unparsed_tokens[1]
            case 'add'
                __sample-tool_parse_subcommand 2 'mirror' 'version' 'h/help'
            case 'remove-all'
                __sample-tool_parse_subcommand 0 'f/force' 'version'
            end
        case 'clean'
            __sample-tool_parse_subcommand 0 'version' 'h/help'
        case 'help'
            __sample-tool_parse_subcommand -r 1 'version'
        end
    end
end

function __sample-tool_tokens
    if test (string split -m 1 -f 1 -- . "$FISH_VERSION") -gt 3
        commandline --tokens-raw $argv
    else
        commandline -o $argv
    end
end

function __sample-tool_parse_subcommand -S -a positional_count
    argparse -s r -- $argv
    set -l option_specs $argv[2..]

    set -a commands $unparsed_tokens[1]
    set -e unparsed_tokens[1]

    set positional_index 0

    while true
        argparse -sn "$commands" $option_specs -- $unparsed_tokens 2> /dev/null
        set unparsed_tokens $argv
        set positional_index (math $positional_index + 1)

        for non_repeating_flag_or_option in $non_repeating_flags_or_options
            if set -ql _flag_$non_repeating_flag_or_option
                set non_repeating_flags_or_options_absent 1
                break
            end
        end

        if test (count $unparsed_tokens) -eq 0 -o \( -z "$_flag_r" -a "$positional_index" -gt "$positional_count" \)
            break
        end
        set -e unparsed_tokens[1]
    end
end

function __sample-tool_complete_directories
    set -l token (commandline -t)
    string match -- '*/' $token
    set -l subdirs $token*/
    printf '%s\n' $subdirs
end

function __sample-tool_custom_completion
    set -x COMPLETION_SHELL fish
    set -x COMPLETION_SHELL_VERSION $FISH_VERSION

    set -l tokens (__sample-tool_tokens -p)
    if test -z (__sample-tool_tokens -t)
        set -l index (count (__sample-tool_tokens -pc))
        set tokens $tokens[..$index] \'\' $tokens[(math $index + 1)..]
    end
    command $tokens[1] $argv $tokens
end

complete -c 'sample-tool' -f
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool" c color' -l 'color' -s 'c' -d 'Colour: \'red\', "green" or [blue].' -rfka 'red green blue'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool" i input' -l 'input' -s 'i' -d 'Input file (*.txt or *.md).' -rfa '(set -l exts \'txt\' \'md\';for p in (string match -e -- \'*/\' (commandline -t);or printf \n)*.{$exts};printf %s\n $p;end;__fish_complete_directories (commandline -t) \'\')'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool" output' -l 'output' -d 'Output file; a \\ means none.' -rF
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool" dir' -l 'dir' -d 'Work in $DIR: a directory.' -rfa '(__sample-tool_complete_directories)'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool" branch' -l 'branch' -d 'A branch, as `git` would list it.' -rfka '(printf \'%s\\n\' main develop)'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool" n name' -l 'name' -s 'n' -d 'Name [custom]: computed by the tool.' -rfka '(__sample-tool_custom_completion ---completion -- --name (count (__sample-tool_tokens -pc)) (__sample-tool_tokens -tC))'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool" remote' -l 'remote' -d 'A remote, looked up in the background.' -rfka '(__sample-tool_custom_completion ---completion -- --remote (count (__sample-tool_tokens -pc)) (__sample-tool_tokens -tC))'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool" legacy' -l 'legacy' -d 'Old-style completion (all words).' -rfka '(__sample-tool_custom_completion ---completion -- --legacy)'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool"' -s 'I' -l 'include' -d 'Add a search path; repeat for more.' -rfka ''
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool"' -s 'v' -d 'Be verbose (repeat: -vv).'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool" level' -o 'level' -d 'Level 1-3, as in -level 2.' -rfka '1 2 3'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool" dry_run' -l 'dry-run' -d 'Don\'t change anything; print what would happen.'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool" j jobs' -s 'j' -l 'jobs' -d 'Parallel jobs.' -rfka ''
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_positional "sample-tool" 1' -fka '(__sample-tool_custom_completion ---completion -- positional@0 (count (__sample-tool_tokens -pc)) (__sample-tool_tokens -tC))'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_positional "sample-tool" 2 -ge' -fa '(for p in (string match -e -- \'*/\' (commandline -t);or printf \n)*.\'log\';printf %s\n $p;end;__fish_complete_directories (commandline -t) \'\')'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool" version' -l 'version' -d 'Show the version.'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool" h help' -s 'h' -l 'help' -d 'Show help information.'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_positional "sample-tool" 3' -fa 'build' -d 'Build the project: "debug" or \'release\' [default: debug].'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_positional "sample-tool" 3' -fa 'remote' -d 'Manage remotes: add one, or remove-all.'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_positional "sample-tool" 3' -fa 'clean' -d 'Clean up: removes build/ and *.o files.'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_positional "sample-tool" 3' -fa 'help' -d 'Show subcommand help information.'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool build" t target' -l 'target' -s 't' -d 'The build type.' -rfka 'debug release'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool build" clean' -l 'clean' -d 'Start from a clean tree.'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_positional "sample-tool build" 1 -ge' -fa '(set -l exts \'c\' \'cpp\';for p in (string match -e -- \'*/\' (commandline -t);or printf \n)*.{$exts};printf %s\n $p;end;__fish_complete_directories (commandline -t) \'\')'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool build" version' -l 'version' -d 'Show the version.'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool build" h help help' -o 'help' -s 'h' -l 'help' -d 'Show help information.'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool remote" version' -l 'version' -d 'Show the version.'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool remote" h help' -s 'h' -l 'help' -d 'Show help information.'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_positional "sample-tool remote" 1' -fa 'add' -d 'Add a remote; the URL may hold $VARS and \\ escapes.'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_positional "sample-tool remote" 1' -fa 'remove-all' -d 'Remove every remote (no undo!).'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool remote add" mirror' -l 'mirror' -d 'Mirror every branch.'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_positional "sample-tool remote add" 1' -fka '(__sample-tool_custom_completion ---completion remote add -- positional@0 (count (__sample-tool_tokens -pc)) (__sample-tool_tokens -tC))'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool remote add" version' -l 'version' -d 'Show the version.'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool remote add" h help' -s 'h' -l 'help' -d 'Show help information.'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool remote remove-all" f force' -s 'f' -l 'force' -d 'Don\'t ask: remove them all.'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool remote remove-all" version' -l 'version' -d 'Show the version.'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool clean" version' -l 'version' -d 'Show the version.'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool clean" h help' -s 'h' -l 'help' -d 'Show help information.'
complete -c 'sample-tool' -n '__sample-tool_should_offer_completions_for_flags_or_options "sample-tool help" version' -l 'version' -d 'Show the version.'