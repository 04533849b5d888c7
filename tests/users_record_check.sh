#!/bin/sh
# The user's own record, read before the tests and compared after them: no test may touch it.
#
#   users_record_check.sh save|compare SNAPSHOT [--defaults PROGRAM] [--stand-in DOMAIN_FILE]
#
# The record is read in every form it may have here, and only read: with --defaults, the
# user-defaults domain tovaline through PROGRAM's `export`, which writes nothing (a Mac's
# /usr/bin/defaults, or the Darwin stand-in's); with --stand-in, the domain tovaline of the tests'
# CoreFoundation stand-in, in a directory of the build; and the record file in the state directory
# of the user who runs the tests (XDG_STATE_HOME, else ~/.local/state). `save` writes what it read
# to SNAPSHOT; `compare` reads again and fails, with both versions, when anything differs. ctest
# runs the two around every test (tests/CMakeLists.txt), and tools/mac-check.sh around each of its
# steps.
set -eu

usage() {
    echo "usage: users_record_check.sh save|compare SNAPSHOT [--defaults PROGRAM]" \
        "[--stand-in DOMAIN_FILE]" >&2
    exit 64
}
[ "$#" -ge 2 ] || usage
mode=$1
snapshot=$2
shift 2
[ "$mode" = save ] || [ "$mode" = compare ] || usage
defaults=
stand_in=
while [ "$#" -gt 0 ]; do
    [ "$#" -ge 2 ] || usage
    case $1 in
        --defaults) defaults=$2 ;;
        --stand-in) stand_in=$2 ;;
        *) usage ;;
    esac
    shift 2
done

# A file's bytes, or a line saying there is none; what is no regular file is named by its kind.
contents() {
    if [ -L "$1" ]; then
        printf 'a symbolic link to %s\n' "$(readlink "$1")"
    elif [ -f "$1" ]; then
        cat "$1"
    elif [ -e "$1" ]; then
        echo "something that is no regular file"
    else
        echo "(none)"
    fi
}

read_record() {
    if [ -n "$defaults" ]; then
        echo "== the user-defaults domain tovaline ($defaults export tovaline -)"
        status=0
        "$defaults" export tovaline - 2>&1 || status=$?
        echo "(status $status)"
    fi
    if [ -n "$stand_in" ]; then
        echo "== the stand-in's domain tovaline, $stand_in"
        contents "$stand_in"
    fi
    case ${XDG_STATE_HOME-} in
        /*) state=$XDG_STATE_HOME ;;
        *) state=${HOME:+$HOME/.local/state} ;;
    esac
    if [ -n "${state-}" ]; then
        echo "== the record file, $state/tovaline.json"
        contents "$state/tovaline.json"
    fi
}

if [ "$mode" = save ]; then
    read_record >"$snapshot"
    echo "the user's record, as it is before the tests:"
    cat "$snapshot"
    exit 0
fi

if [ ! -f "$snapshot" ]; then
    echo "no record was read before the tests ($snapshot is missing): run them through ctest" >&2
    exit 1
fi
now="$snapshot.after"
read_record >"$now"
if cmp -s "$snapshot" "$now"; then
    echo "the user's record is as it was before the tests"
    exit 0
fi
cat >&2 <<EOF
!!! THE USER'S OWN RECORD CHANGED WHILE THE TESTS RAN !!!
Something wrote the user's real record instead of its sandbox's: find it and mend it.
Before the tests:
$(cat "$snapshot")
After them:
$(cat "$now")
EOF
exit 1
