#!/bin/sh
# Runs each fuzz target (all, or the ones named) for SECONDS on a copy of its seed corpus, so
# that nothing is written into the source tree; JOBS targets at a time (default 1). Fails when a
# target finds anything, and keeps the input that shows it in $FINDINGS (default:
# BUILD_DIR/fuzz-findings).
#
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET...]      e.g. JOBS=2 fuzz/run.sh build/fuzz 60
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
jobs=${JOBS:-1}
findings=${FINDINGS:-$build/fuzz-findings}
mkdir -p "$findings"
work=$(mktemp -d "${TMPDIR:-/tmp}/tovaline-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

for target in "$@"; do
    if [ ! -x "$build/fuzz/$target" ]; then
        echo "$build/fuzz/$target is missing: build it with cmake --workflow --preset fuzz" >&2
        exit 2
    fi
done

# One target; its summary line goes to $work/TARGET.summary, and a failure leaves
# $work/TARGET.failed.
fuzz_one() {
    target=$1
    corpus=$work/$target
    mkdir -p "$corpus"
    cp "$here/corpus/$target"/* "$corpus/"
    chmod -R u+w "$corpus"
    seeds=$(ls "$corpus" | wc -l)
    dictionary=
    if [ -f "$here/dict/$target.dict" ]; then dictionary=-dict=$here/dict/$target.dict; fi
    log=$work/$target.log
    # -timeout: an input that takes this long counts as a hang; -rss_limit_mb: as runaway memory.
    status=0
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=4096 -print_final_stats=1 -artifact_prefix="$findings/$target-" $dictionary \
        "$corpus" >"$log" 2>&1 || status=$?
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    units=$(ls "$corpus" | wc -l)
    if [ "$status" -ne 0 ]; then
        echo "$target: FINDING after ${executions:-?} executions (status $status); input in $findings" \
            >"$work/$target.summary"
        touch "$work/$target.failed"
    else
        echo "$target: ${seconds}s, ${executions:-?} executions, corpus $seeds -> $units inputs, no finding" \
            >"$work/$target.summary"
    fi
}

running=0
for target in "$@"; do
    fuzz_one "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait
        running=0
    fi
done
wait

failed=0
for target in "$@"; do
    if [ -e "$work/$target.failed" ]; then
        grep -v '^#[0-9]' "$work/$target.log" | tail -n 40 >&2
        failed=1
    fi
    cat "$work/$target.summary"
done
exit "$failed"
