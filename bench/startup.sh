#!/bin/sh
# Start-up on a day already run, the run at every shell start: tovaline against /bin/true and
# against reference.c, the least C program that does the same job, built as C programs usually
# are (dynamically) and fully statically like tovaline. Wall time with hyperfine, instruction
# counts with callgrind.
#
# Usage: bench/startup.sh [PATH-OF-TOVALINE]   (default: build/release/tovaline)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
binary=${1:-$here/../build/release/tovaline}
runs=${RUNS:-3000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 -o "$work/reference" "$here/reference.c"
cc -O2 -static -o "$work/reference-static" "$here/reference.c"

# Today's record, and a brew that fails loudly should anything ask it.
mkdir -p "$work/state" "$work/bin"
printf '#!/bin/sh\necho "brew was called" >&2; exit 1\n' >"$work/bin/brew"
chmod +x "$work/bin/brew"
export HOME="$work" XDG_STATE_HOME="$work/state" PATH="$work/bin:$PATH"
printf '{"lastRunDate":"%s"}\n' "$(date -u +%Y-%m-%dT%H:%M:%S.000Z)" >"$work/state/tovaline.json"
"$work/reference" || { echo "reference did not find today's record" >&2; exit 1; }
[ -z "$("$binary" 2>&1)" ] || { echo "tovaline did not find today's record" >&2; exit 1; }

echo "== wall time ($runs runs each)"
# The help screen and an error report are measured too: both should cost no more than about
# 1.5 times /bin/true. The error report exits 64, hence --ignore-failure.
hyperfine -N -i --warmup 200 --runs "$runs" --export-json "$work/startup.json" \
    -n true /bin/true -n reference "$work/reference" -n reference-static "$work/reference-static" \
    -n tovaline "$binary" -n "tovaline --help" "$binary --help" \
    -n "tovaline --bogus" "$binary --bogus" >/dev/null
python3 - "$work/startup.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
base = results["tovaline"]["mean"]
true = results["true"]["mean"]
for name, r in results.items():
    print("%-17s mean %7.1f us  median %7.1f us  tovaline/this %.2f  this/true %.2f" % (
        name, r["mean"] * 1e6, r["median"] * 1e6, base / r["mean"], r["mean"] / true))
PY

echo "== instructions (callgrind)"
count() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 | sed -n 's/.*Collected : //p'
}
t=$(count /bin/true)
r=$(count "$work/reference")
s=$(count "$work/reference-static")
v=$(count "$binary")
h=$(count "$binary" --help)
e=$(count "$binary" --bogus)
printf '%-17s %8s\n' true "$t" reference "$r" reference-static "$s" tovaline "$v" \
    "tovaline --help" "$h" "tovaline --bogus" "$e"
awk -v v="$v" -v t="$t" -v r="$r" -v s="$s" 'BEGIN {
    printf "tovaline/true %.2f  tovaline/reference %.2f  tovaline/reference-static %.2f\n",
        v / t, v / r, v / s }'
awk -v h="$h" -v e="$e" -v t="$t" 'BEGIN {
    printf "help/true %.2f  error/true %.2f\n", h / t, e / t }'
