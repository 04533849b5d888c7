#!/bin/sh
# Runs clang-tidy with the project's checks (.clang-tidy) over every source of a build's compile
# database, one process per core, and fails on any finding. CI runs it on the test build, and on
# the fuzz build for the fuzz targets, which only that build compiles.
#
#     tools/clang-tidy.sh [BUILD_DIR [PATTERN...]]
#
# BUILD_DIR is build/test by default; with PATTERNs, only the sources whose paths match one of
# these regular expressions are checked (tools/clang-tidy.sh build/fuzz /fuzz/). JOBS=N runs N
# processes.
#
# Every configured build writes its compile_commands.json; build it first, so that the sources
# and headers it generates exist.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/test}
[ "$#" -eq 0 ] || shift
fail() {
    echo "tools/clang-tidy.sh: $1" >&2
    exit 2
}
[ -f "$build/compile_commands.json" ] || fail "no compile_commands.json in $build: configure and build it first"
jobs=${JOBS:-$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)}
tidy=$(command -v clang-tidy-14 || command -v clang-tidy) ||
    fail "clang-tidy is not on PATH (Debian package clang-tidy)"
runner=$(command -v run-clang-tidy-14 || command -v run-clang-tidy) ||
    fail "run-clang-tidy is not on PATH (Debian package clang-tidy)"
sources=$(git -C "$root" ls-files '*.c' '*.cpp' '*.h' '*.inc') || fail "$root is no git work tree"
"$tidy" --version | sed -n 's/^ *\(.*LLVM version.*\)$/\1/p'

status=0
# readability-identifier-naming reads kName as lower camel case, a word "k" and then "Name", so the
# prefix that constants do not carry is refused here. CoreFoundation's own names (kCF...) are Apple's.
if (cd "$root" && echo "$sources" | tr '\n' '\0' | xargs -0 grep -HnE '\bk[A-Z][A-Za-z0-9_]*') |
    grep -vE '\bkCF[A-Za-z0-9]+'; then
    echo "tools/clang-tidy.sh: the constants above carry a k prefix; name them in lower camel case" >&2
    status=1
fi

# The runner prints each file's command and then its findings together, the commands of clean
# files too. Shown here: each finding once, after the first file it was found in (a header's
# are found again in every file that includes it), without the compiler's count of what it hid.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$runner" -clang-tidy-binary "$tidy" -p "$build" -j "$jobs" -quiet "$@" >"$output" 2>&1 || status=1
colour=0
[ -t 1 ] && colour=1
awk -v colour="$colour" '
    { line = $0; plain = $0; gsub(/\033\[[0-9;]*m/, "", plain); if (!colour) line = plain }
    plain ~ /^[^ ]*clang-tidy[^ ]* / { files++; command = plain; skip = 0; next }
    plain ~ /^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$/ { next }
    plain ~ /^[^ ]+:[0-9]+:[0-9]+: (warning|error): / { skip = (plain in seen); seen[plain] = 1 }
    skip { next }
    command != "" { print command; command = "" }
    { print line }
    END { print files + 0 " files checked" }
' "$output"
[ "$status" -eq 0 ] || echo "tools/clang-tidy.sh: findings above" >&2
exit "$status"
