#!/bin/sh
# Every benchmark, one after another: the start-up and the built-in requests, the report, the cost
# of an argument. Their settings (RUNS, SIZE_MIB, PEER_RUNS, COUNT) pass through; RUNS means
# the start-up's pairs, the report takes its own REPORT_RUNS (default 20).
#
# Usage: bench/run.sh [PATH-OF-TOVALINE]   (default: build/release/tovaline)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
binary=${1:-$here/../build/release/tovaline}
echo "### bench/startup.sh"
sh "$here/startup.sh" "$binary"
echo "### bench/report.sh"
RUNS=${REPORT_RUNS:-20} sh "$here/report.sh" "$binary"
echo "### bench/arguments.sh"
sh "$here/arguments.sh" "$binary"
