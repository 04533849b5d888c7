function __sweep_should_offer_completions_for_flags_or_options -a expected_commands
    set -l non_repeating_flags_or_options $argv[2..]

    set -l non_repeating_flags_or_options_absent 0
    set -l positional_index 0
    set -l commands
    __sweep_parse_tokens
    test "$commands" = "$expected_commands"; and return $non_repeating_flags_or_options_absent
end

function __sweep_should_offer_completions_for_positional -a expected_commands expected_positional_index positional_index_comparison
    if test -z $positional_index_comparison
        set positional_index_comparison -eq
    end

    set -l non_repeating_flags_or_options
    set -l non_repeating_flags_or_options_absent 0
    set -l positional_index 0
    set -l commands
    __sweep_parse_tokens
    test "$commands" = "$expected_commands" -a \( "$positional_index" "$positional_index_comparison" "$expected_positional_index" \)
end

function __sweep_parse_tokens -S
    set -l unparsed_tokens (__sweep_tokens -pc)
    set -l present_flags_and_options

    switch $unparsed_tokens[1]
    case 'sweep'
        __sweep_parse_subcommand 0 'force' 'h/help'
        switch $unparsed_tokens[1]
        case 'help'
            __sweep_parse_subcommand -r 1 
        end
    end
end

function __sweep_tokens
    if test (string split -m 1 -f 1 -- . "$FISH_VERSION") -gt 3
        commandline --tokens-raw $argv
    else
        commandline -o $argv
    end
end

function __sweep_parse_subcommand -S -a positional_count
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

function __sweep_complete_directories
    set -l token (commandline -t)
    string match -- '*/' $token
    set -l subdirs $token*/
    printf '%s\n' $subdirs
end

function __sweep_custom_completion
    set -x COMPLETION_SHELL fish
    set -x COMPLETION_SHELL_VERSION $FISH_VERSION

    set -l tokens (__sweep_tokens -p)
    if test -z (__sweep_tokens -t)
        set -l index (count (__sweep_tokens -pc))
        set tokens $tokens[..$index] \'\' $tokens[(math $index + 1)..]
    end
    command $tokens[1] $argv $tokens
end

complete -c 'sweep' -f
complete -c 'sweep' -n '__sweep_should_offer_completions_for_flags_or_options "sweep" force' -l 'force' -d 'Kill any stuck job first and run unattended.'
complete -c 'sweep' -n '__sweep_should_offer_completions_for_flags_or_options "sweep" h help' -s 'h' -l 'help' -d 'Show help information.'
complete -c 'sweep' -n '__sweep_should_offer_completions_for_positional "sweep" 1' -fa 'help' -d 'Show subcommand help information.'