#!/bin/sh
# Start-up: the run at every shell start (a day already run) against reference.c, the least C
# program that does the same job, built as C programs usually are (dynamically), fully
# statically like tovaline, and statically with the C++ library and Boost.JSON's parser linked as
# tovaline links them (reference_linked.cpp); and every request that the command line answers
# itself against /bin/true. Instruction counts with callgrind (the same from run to run), wall
# and CPU time in paired runs pinned to one CPU (paired.py), page faults with GNU time, and the
# static constructors that run before main.
#
# Every measured program runs in the same small environment, whatever the caller's: exactly
# HOME, XDG_STATE_HOME, PATH and TZ=Europe/Paris (environment.sh).
#
# Usage: bench/startup.sh [PATH-OF-TOVALINE]   (default: build/release/tovaline)
#        RUNS=1000 pairs of runs for each time figure, PIN=CPU for taskset (default: the last)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
binary=${1:-$root/build/release/tovaline}
runs=${RUNS:-1000}
pin=${PIN:-$(($(nproc) - 1))}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$here/environment.sh"

cc -O2 -o "$work/reference" "$here/reference.c"
cc -O2 -static -o "$work/reference-static" "$here/reference.c"
cc -O2 -Dmain=referenceMain -c -o "$work/reference.o" "$here/reference.c"
c++ -std=c++20 -O2 -static -ffunction-sections -fdata-sections -Wl,--gc-sections -I"$root/src" \
    -o "$work/reference-linked" "$here/reference_linked.cpp" "$root/cmake/boost_json_parser.cpp" \
    "$work/reference.o"

# Today's record as tovaline writes it, and a brew that fails loudly should anything ask it.
mkdir -p "$work/state" "$work/bin"
printf '#!/bin/sh\necho "brew was called" >&2; exit 1\n' >"$work/bin/brew"
chmod +x "$work/bin/brew"
record="$work/state/tovaline.json"
written=$(date -u +%Y-%m-%dT%H:%M:%S.000Z)
printf '{"lastRunDate":"%s"}\n' "$written" >"$record"
for reference in reference reference-static reference-linked; do
    fixed "$work/$reference" || { echo "$reference did not find today's record" >&2; exit 1; }
done
[ -z "$(fixed "$binary" 2>&1)" ] || { echo "tovaline did not find today's record" >&2; exit 1; }

# name|arguments: the requests, each measured against /bin/true, a script for every shell that
# the binary has one for (the last line of its message for a shell it has none for). The
# completion callback of a command without routines of its own is answered with a report, like
# an error.
shells=$(fixed "$binary" --generate-completion-script=none 2>&1 | sed -n 's/^    //p')
requests='help|--help
hidden help|--help-hidden
error report|--bogus
JSON dump|--experimental-dump-help'
for shell in $shells; do
    requests="$requests
$shell script|--generate-completion-script $shell"
done
requests="$requests
callback|---completion -- --force 0 0"

count() {
    fixed valgrind --tool=callgrind --callgrind-out-file="${profile:-/dev/null}" "$@" 2>&1 \
        >/dev/null | sed -n 's/.*Collected : //p'
}

echo "== instructions (callgrind)"
t=$(count /bin/true)
r=$(count "$work/reference")
s=$(count "$work/reference-static")
l=$(count "$work/reference-linked")
v=$(profile="$work/start.callgrind" count "$binary")
# The same day in a record that tovaline did not write whole: the run reads and decides.
printf '{"theme":"dark","lastRunDate":"%s"}\n' "$written" >"$record"
o=$(count "$binary")
printf '{"lastRunDate":"%s"}\n' "$written" >"$record"
printf '%-40s %12s %8s\n' "" instructions ratio
printf '%-40s %12s\n' /bin/true "$t" "C reference (dynamic)" "$r" "C reference, static" "$s"
awk -v l="$l" -v s="$s" 'BEGIN {
    printf "%-40s %12d %8.3f  (over the static reference)\n", "C reference, linked as tovaline", l, l / s }'
awk -v v="$v" -v s="$s" -v r="$r" -v t="$t" -v l="$l" 'BEGIN {
    printf "%-40s %12d %8.3f  (over the static reference; %.3f over it linked as tovaline, %.2f over the dynamic one, %.2f over /bin/true)\n",
        "day already run", v, v / s, v / l, v / r, v / t }'
awk -v o="$o" -v s="$s" 'BEGIN {
    printf "%-40s %12d %8.3f  (over the static reference)\n", "day already run, a record with more", o, o / s }'
echo "$requests" | while IFS='|' read -r name arguments; do
    # shellcheck disable=SC2086 # the arguments are words
    n=$(count "$binary" $arguments)
    awk -v n="$n" -v t="$t" -v name="$name" 'BEGIN {
        printf "%-40s %12d %8.2f  (over /bin/true)\n", name, n, n / t }'
done

echo "== static constructors of the start (callgrind, instructions with what they call)"
callgrind_annotate --inclusive=yes --threshold=100 "$work/start.callgrind" 2>/dev/null |
    sed -n 's/^ *\([0-9,]*\) ([^)]*) *???:_GLOBAL__sub_I_\([^ ]*\) .*/\1 \2/p' |
    awk '{ gsub(",", "", $1); total += $1; printf "%8d  %s\n", $1, $2 }
         END { printf "%8d  in all\n", total }'

echo "== wall and CPU time ($runs paired runs each on CPU $pin; ratios pair by pair: median (min to max))"
pair() {
    name=$1
    shift
    fixed taskset -c "$pin" python3 "$here/paired.py" --runs "$runs" --json "$work/pair.json" \
        -- "$@" >/dev/null
    python3 - "$work/pair.json" "$name" <<'PY'
import json, sys
rows = json.load(open(sys.argv[1]))
w, c = rows["A/B wall"], rows["A/B cpu"]
print("%-40s wall %.2f (%.2f to %.2f)  cpu %.2f (%.2f to %.2f)  median wall %.0f us" % (
    sys.argv[2], w["median"], w["min"], w["max"], c["median"], c["min"], c["max"],
    rows["A wall"]["median"] * 1e6))
PY
}
pair "day already run / static ref." "$binary" --vs "$work/reference-static"
pair "day already run / ref. linked as tovaline" "$binary" --vs "$work/reference-linked"
pair "day already run / dynamic ref." "$binary" --vs "$work/reference"
pair "day already run / /bin/true" "$binary" --vs /bin/true
echo "$requests" | while IFS='|' read -r name arguments; do
    # shellcheck disable=SC2086 # the arguments are words
    pair "$name / /bin/true" "$binary" $arguments --vs /bin/true
done

echo "== page faults (GNU time) and size"
faults() { fixed /usr/bin/time -f '%R' "$@" 2>&1 >/dev/null | tail -n 1; }
printf '%-40s %6s minor faults\n' "day already run" "$(faults "$binary")" \
    "C reference, static" "$(faults "$work/reference-static")" \
    "/bin/true" "$(faults /bin/true)"
printf '%-40s %6s KiB\n' "tovaline binary" "$(($(wc -c <"$binary") / 1024))"
