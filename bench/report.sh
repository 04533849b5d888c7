#!/bin/sh
# Reading brew's report: a 200 MiB brew-shaped report through a pipe, from a fake brew that cats
# it, against `cat FILE | wc -c` as the floor and jq and Python's json module as peers.
# Throughput with hyperfine, peak memory (maximum resident set size) with GNU time.
#
# Usage: bench/report.sh [PATH-OF-TOVALINE]   (default: build/release/tovaline)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
binary=${1:-$here/../build/release/tovaline}
size=${SIZE_MIB:-200}
runs=${RUNS:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

report="$work/report.json"
python3 "$here/make_report.py" "$report" "$size" >/dev/null
mkdir -p "$work/bin" "$work/state"
printf '#!/bin/sh\nexec cat "%s"\n' "$report" >"$work/bin/brew"
chmod +x "$work/bin/brew"
export HOME="$work" XDG_STATE_HOME="$work/state" PATH="$work/bin:$PATH"
bytes=$(wc -c <"$report")

floor="cat $report | wc -c"
tovaline="$binary --force </dev/null"
jq="cat $report | jq '.formulae|length'"
python="cat $report | python3 -c 'import json,sys; json.load(sys.stdin)'"
# The report must be read, not refused.
"$binary" --force </dev/null | grep -q 'formula updates' || { echo "report not read" >&2; exit 1; }

echo "== time ($runs runs each, $bytes bytes)"
hyperfine --warmup 1 --runs "$runs" --export-json "$work/report.json.times" \
    -n floor "$floor" -n tovaline "$tovaline" -n jq "$jq" -n python "$python" >/dev/null

echo "== peak memory"
peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null </dev/null | tail -n 1; }
m_floor=$(cat "$report" | /usr/bin/time -f '%M' wc -c 2>&1 >/dev/null | tail -n 1)
m_tovaline=$(peak "$binary" --force)
m_jq=$(cat "$report" | /usr/bin/time -f '%M' jq '.formulae|length' 2>&1 >/dev/null | tail -n 1)
m_python=$(cat "$report" | /usr/bin/time -f '%M' python3 -c 'import json,sys; json.load(sys.stdin)' 2>&1 >/dev/null | tail -n 1)

python3 - "$work/report.json.times" "$bytes" "$m_floor" "$m_tovaline" "$m_jq" "$m_python" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
size = int(sys.argv[2])
memory = dict(zip(["floor", "tovaline", "jq", "python"], map(int, sys.argv[3:7])))
floor = results["floor"]["mean"]
for name, r in results.items():
    print("%-9s %6.3f s  %7.0f MiB/s  %5.2f x floor  peak RSS %8.1f MiB" % (
        name, r["mean"], size / r["mean"] / 2**20, r["mean"] / floor, memory[name] / 1024))
PY
