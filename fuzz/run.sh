#!/bin/sh
# Runs each fuzz target (all, or the ones named) for SECONDS on a copy of its seed corpus, so
# that nothing is written into the source tree. Stops at the first finding and keeps the input
# that shows it in $FINDINGS (default: BUILD_DIR/fuzz-findings).
#
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET...]      e.g. fuzz/run.sh build/fuzz 60
set -eu
if [ $# -lt 2 ]; then
    echo "usage: $0 BUILD_DIR SECONDS [TARGET...]" >&2
    exit 2
fi
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -eq 0 ]; then
    set -- fuzz_command_line fuzz_outdated_report fuzz_record fuzz_text
fi
findings=${FINDINGS:-$build/fuzz-findings}
mkdir -p "$findings"
work=$(mktemp -d "${TMPDIR:-/tmp}/tovaline-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

for target in "$@"; do
    binary=$build/fuzz/$target
    if [ ! -x "$binary" ]; then
        echo "$binary is missing: build it with cmake --workflow --preset fuzz" >&2
        exit 2
    fi
    mkdir -p "$work/$target"
    cp "$here/corpus/$target"/* "$work/$target/"
    chmod -R u+w "$work/$target"
    seeds=$(ls "$work/$target" | wc -l)
    dictionary=
    if [ -f "$here/dict/$target.dict" ]; then dictionary=-dict=$here/dict/$target.dict; fi
    log=$work/$target.log
    # -timeout: an input that takes this long counts as a hang; -rss_limit_mb: as runaway memory.
    status=0
    "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
        -print_final_stats=1 -artifact_prefix="$findings/$target-" $dictionary \
        "$work/$target" >"$log" 2>&1 || status=$?
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    units=$(ls "$work/$target" | wc -l)
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log" >&2
        echo "$target: FINDING after ${executions:-?} executions (status $status); input in $findings" >&2
        exit 1
    fi
    echo "$target: ${seconds}s, ${executions:-?} executions, corpus $seeds -> $units inputs, no finding"
done
