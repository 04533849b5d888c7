#!/bin/sh
# The cost of each argument: a command line of COUNT arguments against one of a single argument,
# in instructions (callgrind) and peak resident memory (GNU time), divided by COUNT; and a
# single-dash group of the longest single argument the system passes (131,000 letters) against
# a group of two, per letter. Everything runs in the small environment of environment.sh.
#
# Usage: bench/arguments.sh [PATH-OF-TOVALINE]   (default: build/release/tovaline)
#        COUNT=100000 arguments by default
set -eu
here=$(cd "$(dirname "$0")" && pwd)
binary=${1:-$here/../build/release/tovaline}
count=${COUNT:-100000}
letters=131000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Today's record, so that a line of --force ends after reading it, and a brew that fails loudly
# should anything ask it.
mkdir -p "$work/state" "$work/bin"
printf '#!/bin/sh\necho "brew was called" >&2; exit 1\n' >"$work/bin/brew"
chmod +x "$work/bin/brew"
printf '{"lastRunDate":"%s"}\n' "$(date -u +%Y-%m-%dT%H:%M:%S.000Z)" >"$work/state/tovaline.json"
. "$here/environment.sh"

instructions() {
    fixed valgrind --tool=callgrind --callgrind-out-file=/dev/null "$binary" "$@" 2>&1 \
        >/dev/null | sed -n 's/.*Collected : //p'
}
peak() { fixed /usr/bin/time -f '%M' "$binary" "$@" 2>&1 >/dev/null | tail -n 1; }

# One line: WHAT, the figures of the long line and of the short one, and the count between them.
per() {
    awk -v what="$1" -v i1="$2" -v i0="$3" -v m1="$4" -v m0="$5" -v n="$6" 'BEGIN {
        printf "%-34s %8.0f instructions  %6.0f bytes each  (peak %.1f MiB)\n",
            what, (i1 - i0) / n, (m1 - m0) * 1024 / n, m1 / 1024 }'
}

echo "== per argument ($count arguments against one)"
for word in --bogus --force x -x; do
    yes -- "$word" | head -n "$count" >"$work/words"
    # shellcheck disable=SC2046 # one argument per line, none with blanks
    set -- $(cat "$work/words")
    i1=$(instructions "$@")
    m1=$(peak "$@")
    i0=$(instructions "$word")
    m0=$(peak "$word")
    per "$count x $word" "$i1" "$i0" "$m1" "$m0" "$count"
done

echo "== per letter of a single-dash group ($letters letters against two)"
group=-$(head -c "$letters" /dev/zero | tr '\0' x)
per "-xxx... ($letters letters)" "$(instructions "$group")" "$(instructions -xx)" \
    "$(peak "$group")" "$(peak -xx)" "$letters"
