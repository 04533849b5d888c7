#!/bin/sh
# Reading brew's report: a brew-shaped report of SIZE_MIB through a pipe, from a fake brew that
# cats it, read by `tovaline --force` with standard input at end of file (so it prints the summary
# and the prompt and ends). Against `cat FILE | wc -c` as the floor, in paired runs (paired.py)
# pinned to two CPUs, one for each process of a pipe: the ratio of each pair's CPU time (and wall
# time), its median and its range. Peak memory (maximum resident set size, GNU time) at SIZE_MIB
# and at a tenth of it, to show it flat. jq and Python's json module, each fed by cat through a
# pipe, as peers (hyperfine, PEER_RUNS runs each; PEER_RUNS=0 skips). Everything runs in the
# small environment of environment.sh.
#
# Usage: bench/report.sh [PATH-OF-TOVALINE]   (default: build/release/tovaline)
#        SIZE_MIB=200 RUNS=40 PEER_RUNS=3 by default; PIN=CPU,CPU for taskset (default: the
#        last two)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
binary=${1:-$here/../build/release/tovaline}
size=${SIZE_MIB:-200}
runs=${RUNS:-40}
pin=${PIN:-$(($(nproc) - 2)),$(($(nproc) - 1))}
peer_runs=${PEER_RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

report="$work/report.json"
small="$work/small.json"
python3 "$here/make_report.py" "$report" "$size" >/dev/null
python3 "$here/make_report.py" "$small" "$(((size + 9) / 10))" >/dev/null
mkdir -p "$work/bin" "$work/state"
# The fake brew cats whichever report $REPORT names.
printf '#!/bin/sh\nexec cat "$REPORT"\n' >"$work/bin/brew"
chmod +x "$work/bin/brew"
REPORT=$report
. "$here/environment.sh"
bytes=$(wc -c <"$report")
# The report must be read, not refused.
fixed "$binary" --force </dev/null | grep -q 'formula updates' || { echo "report not read" >&2; exit 1; }

echo "== $bytes bytes: tovaline --force against cat FILE | wc -c ($runs paired runs on CPUs $pin)"
fixed taskset -c "$pin" python3 "$here/paired.py" --runs "$runs" --warmup 2 \
    --json "$work/pair.json" -- "$binary" --force --vs sh -c 'exec cat "$REPORT" | wc -c' >/dev/null
python3 - "$work/pair.json" "$bytes" <<'PY'
import json, sys
rows = json.load(open(sys.argv[1]))
size = int(sys.argv[2])
for name in ("A/B cpu", "A/B wall"):
    r = rows[name]
    print("%-9s median %.2f  min %.2f  max %.2f" % (name, r["median"], r["min"], r["max"]))
for name, label in (("A wall", "tovaline"), ("B wall", "floor")):
    r = rows[name]
    print("%-9s median %.3f s  %5.0f MiB/s" % (label, r["median"], size / r["median"] / 2**20))
PY

echo "== peak memory (maximum resident set size)"
peak() { fixed /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null </dev/null | tail -n 1; }
m_large=$(peak "$binary" --force)
m_small=$(REPORT="$small" peak "$binary" --force)
m_floor=$(cat "$report" | fixed /usr/bin/time -f '%M' wc -c 2>&1 >/dev/null | tail -n 1)
awk -v l="$m_large" -v s="$m_small" -v f="$m_floor" -v size="$size" 'BEGIN {
    printf "tovaline  %.1f MiB at %d MiB, %.1f MiB at a tenth of it; wc -c %.1f MiB\n",
        l / 1024, size, s / 1024, f / 1024 }'

[ "$peer_runs" -gt 0 ] || exit 0
echo "== peers ($peer_runs runs each, mean wall time over the floor's)"
floor="cat $report | wc -c"
jq="cat $report | jq '.formulae|length'"
python="cat $report | python3 -c 'import json,sys; json.load(sys.stdin)'"
fixed hyperfine --warmup 1 --runs "$peer_runs" --export-json "$work/peers.json" \
    -n floor "$floor" -n jq "$jq" -n python "$python" >/dev/null
m_jq=$(cat "$report" | fixed /usr/bin/time -f '%M' jq '.formulae|length' 2>&1 >/dev/null | tail -n 1)
m_python=$(cat "$report" | fixed /usr/bin/time -f '%M' python3 -c 'import json,sys; json.load(sys.stdin)' 2>&1 >/dev/null | tail -n 1)
python3 - "$work/peers.json" "$bytes" "$m_jq" "$m_python" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
size = int(sys.argv[2])
memory = {"floor": None, "jq": int(sys.argv[3]), "python": int(sys.argv[4])}
floor = results["floor"]["mean"]
for name, r in results.items():
    peak = "" if memory[name] is None else "  peak RSS %7.1f MiB" % (memory[name] / 1024)
    print("%-7s %6.3f s  %6.0f MiB/s  %5.1f x floor%s" % (
        name, r["mean"], size / r["mean"] / 2**20, r["mean"] / floor, peak))
PY
