#!/bin/sh
# Start-up on macOS: the run at every shell start (a day already run), where the record is the
# user-defaults domain, read through CoreFoundation and the preferences daemon, against
# reference.c, the least C program that does the same job with a file, built as C programs are
# built on a Mac (dynamically: macOS has no static linking), and against /bin/true. Wall and CPU
# time in paired runs (paired.py). The one figure that no Linux machine can give: what the
# daemon's read costs. startup.sh measures the rest, on Linux.
#
# The record is today's date in a domain of the benchmark's own, written by the binary itself, so
# the binary must come from a build with the tests' own domains (tools/mac-check.sh builds the
# release preset so); the user's domain tovaline is never read or written.
#
# Usage: bench/startup-macos.sh PATH-OF-TOVALINE   (RUNS=1000 pairs of runs for each figure)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
binary=${1:?usage: bench/startup-macos.sh PATH-OF-TOVALINE}
runs=${RUNS:-1000}
if [ "$(uname -s)" != Darwin ]; then
    echo "startup-macos.sh measures the Mac's record; on Linux, bench/startup.sh" >&2
    exit 64
fi
work=$(mktemp -d)
TOVALINE_TEST_PREFERENCES_DOMAIN=tovaline-test-bench-$$
lock="$(getconf DARWIN_USER_TEMP_DIR)$TOVALINE_TEST_PREFERENCES_DOMAIN.lock"
trap 'defaults delete "$TOVALINE_TEST_PREFERENCES_DOMAIN" >/dev/null 2>&1 || :; rm -f "$lock"; rm -rf "$work"' EXIT

# shellcheck source=bench/environment.sh
. "$here/environment.sh"

cc -O2 -o "$work/reference" "$here/reference.c"

# Today's record: in the benchmark's domain, written by a forced run with a brew that reports
# nothing outdated, and in the reference's file. Then a brew that fails loudly should anything
# ask it.
mkdir -p "$work/state" "$work/bin"
printf '#!/bin/sh\necho "{\\"formulae\\":[],\\"casks\\":[]}"\n' >"$work/bin/brew"
chmod +x "$work/bin/brew"
[ "$(fixed "$binary" --force)" = "No updates available" ] ||
    { echo "tovaline --force did not record today" >&2; exit 1; }
printf '#!/bin/sh\necho "brew was called" >&2; exit 1\n' >"$work/bin/brew"
printf '{"lastRunDate":"%s"}\n' "$(date -u +%Y-%m-%dT%H:%M:%S.000Z)" >"$work/state/tovaline.json"
fixed "$work/reference" || { echo "the reference did not find today's record" >&2; exit 1; }
[ -z "$(fixed "$binary" 2>&1)" ] || { echo "tovaline did not find today's record" >&2; exit 1; }
echo "== the record: defaults read $TOVALINE_TEST_PREFERENCES_DOMAIN lastRunDate"
defaults read "$TOVALINE_TEST_PREFERENCES_DOMAIN" lastRunDate
echo "== $(sw_vers -productName) $(sw_vers -productVersion), $(uname -m)"

echo "== wall and CPU time ($runs paired runs each; ratios pair by pair: median (min to max))"
pair() {
    name=$1
    shift
    fixed python3 "$here/paired.py" --runs "$runs" --json "$work/pair.json" -- "$@" >/dev/null
    python3 - "$work/pair.json" "$name" <<'PY'
import json, sys
rows = json.load(open(sys.argv[1]))
w = rows["A/B wall"]
# CPU times too small for the system's accounting give no ratio.
c = rows.get("A/B cpu")
cpu = "  cpu %.2f (%.2f to %.2f)" % (c["median"], c["min"], c["max"]) if c else ""
print("%-40s wall %.2f (%.2f to %.2f)%s  median wall %.0f us" % (
    sys.argv[2], w["median"], w["min"], w["max"], cpu, rows["A wall"]["median"] * 1e6))
PY
}
pair "day already run / C reference" "$binary" --vs "$work/reference"
pair "day already run / /bin/true" "$binary" --vs /bin/true
pair "C reference / /bin/true" "$work/reference" --vs /bin/true
