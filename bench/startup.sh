#!/bin/sh
# Start-up: the run at every shell start (a day already run) against reference.c, the least C
# program that does the same job, built as C programs usually are (dynamically), fully
# statically like tovaline, and statically in one program with the C++ library and Boost.JSON
# (reference_linked.cpp), which shows what linking those costs before main; and every request
# that the command line answers itself against /bin/true. Instruction counts with callgrind (deterministic), wall and CPU time in paired runs
# (paired.py), page faults with GNU time.
#
# Usage: bench/startup.sh [PATH-OF-TOVALINE]   (default: build/release/tovaline)
#        RUNS=1000 pairs of runs for each wall-time figure by default
set -eu
here=$(cd "$(dirname "$0")" && pwd)
binary=${1:-$here/../build/release/tovaline}
runs=${RUNS:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 -o "$work/reference" "$here/reference.c"
cc -O2 -static -o "$work/reference-static" "$here/reference.c"
cc -O2 -Dmain=referenceMain -c -o "$work/reference.o" "$here/reference.c"
c++ -std=c++20 -O2 -static -ffunction-sections -fdata-sections -Wl,--gc-sections \
    -o "$work/reference-linked" "$here/reference_linked.cpp" "$work/reference.o" \
    -lboost_json -lboost_container

# Today's record, and a brew that fails loudly should anything ask it.
mkdir -p "$work/state" "$work/bin"
printf '#!/bin/sh\necho "brew was called" >&2; exit 1\n' >"$work/bin/brew"
chmod +x "$work/bin/brew"
export HOME="$work" XDG_STATE_HOME="$work/state" PATH="$work/bin:$PATH"
printf '{"lastRunDate":"%s"}\n' "$(date -u +%Y-%m-%dT%H:%M:%S.000Z)" >"$work/state/tovaline.json"
for reference in reference reference-static reference-linked; do
    "$work/$reference" || { echo "$reference did not find today's record" >&2; exit 1; }
done
[ -z "$("$binary" 2>&1)" ] || { echo "tovaline did not find today's record" >&2; exit 1; }

# name|arguments: the requests, each measured against /bin/true. The completion callback of a
# command without routines of its own is answered with a report, like an error.
requests='help|--help
hidden help|--help-hidden
error report|--bogus
JSON dump|--experimental-dump-help
bash script|--generate-completion-script bash
zsh script|--generate-completion-script zsh
fish script|--generate-completion-script fish
callback|---completion -- --force 0 0'

count() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        sed -n 's/.*Collected : //p'
}

echo "== instructions (callgrind)"
t=$(count /bin/true)
r=$(count "$work/reference")
s=$(count "$work/reference-static")
l=$(count "$work/reference-linked")
v=$(count "$binary")
printf '%-32s %10s %10s\n' "" instructions "ratio"
printf '%-32s %10s\n' /bin/true "$t" "C reference" "$r" "C reference, static" "$s"
awk -v l="$l" -v s="$s" 'BEGIN {
    printf "%-32s %10d %10.2f  (over the static reference)\n", "C reference, with C++, Boost.JSON", l, l / s }'
awk -v v="$v" -v s="$s" -v r="$r" -v t="$t" -v l="$l" 'BEGIN {
    printf "%-32s %10d %10.2f  (over the static reference; %.2f over it with C++ and Boost.JSON, %.2f over the dynamic one, %.2f over /bin/true)\n",
        "day already run", v, v / s, v / l, v / r, v / t }'
echo "$requests" | while IFS='|' read -r name arguments; do
    # shellcheck disable=SC2086 # the arguments are words
    n=$(count "$binary" $arguments)
    awk -v n="$n" -v t="$t" -v name="$name" 'BEGIN {
        printf "%-32s %10d %10.2f  (over /bin/true)\n", name, n, n / t }'
done

echo "== wall and CPU time ($runs paired runs each; ratios pair by pair: median (min to max))"
pair() {
    name=$1
    shift
    python3 "$here/paired.py" --runs "$runs" --json "$work/pair.json" -- "$@" >/dev/null
    python3 - "$work/pair.json" "$name" <<'PY'
import json, sys
rows = json.load(open(sys.argv[1]))
w, c = rows["A/B wall"], rows["A/B cpu"]
print("%-32s wall %.2f (%.2f to %.2f)  cpu %.2f (%.2f to %.2f)  median wall %.0f us" % (
    sys.argv[2], w["median"], w["min"], w["max"], c["median"], c["min"], c["max"],
    rows["A wall"]["median"] * 1e6))
PY
}
pair "day already run / static ref." "$binary" --vs "$work/reference-static"
pair "day already run / ref. with C++" "$binary" --vs "$work/reference-linked"
pair "day already run / dynamic ref." "$binary" --vs "$work/reference"
pair "day already run / /bin/true" "$binary" --vs /bin/true
echo "$requests" | while IFS='|' read -r name arguments; do
    # shellcheck disable=SC2086 # the arguments are words
    pair "$name / /bin/true" "$binary" $arguments --vs /bin/true
done

echo "== page faults (GNU time) and size"
faults() { /usr/bin/time -f '%R' "$@" 2>&1 >/dev/null | tail -n 1; }
printf '%-32s %6s minor faults\n' "day already run" "$(faults "$binary")" \
    "C reference, static" "$(faults "$work/reference-static")" \
    "/bin/true" "$(faults /bin/true)"
printf '%-32s %6s KiB\n' "tovaline binary" "$(($(wc -c <"$binary") / 1024))"
