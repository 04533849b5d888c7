#!/bin/sh
# The checks of the Mac build, on a Mac: the same steps for the hosting service's macOS jobs
# (.github/workflows/ci.yml, which calls this script once per step) and for a maintainer at a Mac.
#
#   tools/mac-check.sh [STEP...]      every step, in this order, when none is named
#
#   dependencies  Homebrew's cmake, boost, utf8proc and googletest, and the programs that the
#                 tests run (bash, fish, tmux, groff)
#   test          cmake --workflow --preset test: the record in the user defaults, through the
#                 real CoreFoundation
#   sanitize      cmake --workflow --preset sanitize
#   formula       the formula as a tap takes it (tools/tap-check.sh): the release from a clone
#                 with a file:// base, a local tap (brew tap-new), brew install
#                 --build-from-source, brew test, brew linkage, brew audit --strict, brew style;
#                 the binary holds none of the tests' own domains; then the bottle of this Mac
#                 (tools/bottle.sh), merged into the formula and poured by brew install. The tap
#                 and what it installed are removed again
#   startup       the start on a day already run against the C reference, in paired wall time
#                 (bench/startup-macos.sh), into figures/startup.txt
#
# Work and figures go into TOVALINE_MAC_CHECK_DIR (default build/mac-check). The formula step
# releases the commit checked out (not uncommitted changes), in a clone of its own that it gives
# the homepage TOVALINE_HOMEPAGE (default: the https address of git's remote origin), as
# tools/release.sh refuses the project's placeholder.
#
# TOVALINE_CI_WITHOUT names programs of the tests that this machine may go without (the hosting
# service's Intel runner, where Homebrew builds no new bottles): the dependencies step leaves out
# those of them that Homebrew would have to build here, and the tests that need them skip.
#
# No step may change the user's own record: the user-defaults domain tovaline is read before each
# step and after it (tests/users_record_check.sh, through `defaults export`, which only reads), and
# a step that changed it fails. Exits 0 when every step passed, 1 at the first that failed.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
out=${TOVALINE_MAC_CHECK_DIR:-$root/build/mac-check}
case $out in
    /*) ;;
    *) out=$root/$out ;;
esac

fail() {
    printf 'mac-check: %s\n' "$1" >&2
    exit 1
}

[ "$(uname -s)" = Darwin ] || fail "this is the Mac's check; elsewhere, .ci/run"
command -v brew >/dev/null 2>&1 || fail "Homebrew's brew is not on PATH"
mkdir -p "$out"
# CMake does not look where Homebrew puts its packages (/opt/homebrew on Apple silicon).
CMAKE_PREFIX_PATH=$(brew --prefix)
export CMAKE_PREFIX_PATH

dependencies() {
    programs=""
    for program in bash fish tmux groff; do
        case " ${TOVALINE_CI_WITHOUT:-} " in
            *" $program "*)
                if [ -z "$(sh tools/bottle.sh pourable "$program")" ]; then
                    echo "mac-check: $program left out: Homebrew has no bottle of it, or of what it needs, for this Mac, and TOVALINE_CI_WITHOUT lets the tests go without it"
                    continue
                fi
                ;;
        esac
        programs="$programs $program"
    done
    # What is installed already serves: an upgrade might have to be built.
    # shellcheck disable=SC2086
    HOMEBREW_NO_INSTALL_UPGRADE=1 brew install cmake boost utf8proc googletest $programs
}

test_workflow() {
    cmake --workflow --preset test
}

sanitize_workflow() {
    cmake --workflow --preset sanitize
}

formula() {
    if brew list --formula tovaline >/dev/null 2>&1; then
        fail "tovaline is installed already (brew list tovaline): the formula step installs its own, so uninstall it first or skip this step"
    fi
    work=$out/formula
    rm -rf "$work"
    mkdir -p "$work"

    # The release's homepage: tools/release.sh refuses the project's placeholder.
    homepage=${TOVALINE_HOMEPAGE:-}
    if [ -z "$homepage" ]; then
        origin=$(git remote get-url origin 2>/dev/null || :)
        case $origin in
            https://*) homepage=${origin%.git} ;;
            git@*:*)
                host=${origin#git@}
                homepage=https://${host%%:*}/${host#*:}
                homepage=${homepage%.git}
                ;;
        esac
    fi
    case $homepage in
        https://*) ;;
        *) fail "no homepage for the release: set TOVALINE_HOMEPAGE to the project's https address" ;;
    esac
    TOVALINE_HOMEPAGE=$homepage
    export TOVALINE_HOMEPAGE

    trap 'sh tools/tap-check.sh "$work" clean >/dev/null 2>&1 || :' EXIT
    sh tools/tap-check.sh "$work" release tap source
    # The build without the tests knows the domain tovaline alone.
    binary=$(brew --prefix tovaline-check/local/tovaline)/bin/tovaline
    if strings "$binary" | grep -q TOVALINE_TEST_PREFERENCES_DOMAIN; then
        fail "$binary reads TOVALINE_TEST_PREFERENCES_DOMAIN: the formula's build has the tests' own domains"
    fi
    sh tools/tap-check.sh "$work" bottle pour clean
    trap - EXIT
}

startup() {
    # The release build, but with the tests' own domains, so that the benchmark keeps its record in
    # a domain of its own: the binary is the one users get but for that.
    cmake --preset release -B "$out/bench-build" -DTOVALINE_BUILD_TESTS=ON
    cmake --build "$out/bench-build" --target tovaline
    mkdir -p "$out/figures"
    sh bench/startup-macos.sh "$out/bench-build/tovaline" >"$out/figures/startup.txt"
    cat "$out/figures/startup.txt"
}

# One step, between two readings of the user's record.
step() {
    printf '\n=== mac-check: %s\n' "$1"
    sh tests/users_record_check.sh save "$out/users-record-$1" --defaults /usr/bin/defaults \
        >/dev/null
    case $1 in
        dependencies) dependencies ;;
        test) test_workflow ;;
        sanitize) sanitize_workflow ;;
        formula) formula ;;
        startup) startup ;;
        *) fail "no step '$1': dependencies, test, sanitize, formula or startup" ;;
    esac
    sh tests/users_record_check.sh compare "$out/users-record-$1" --defaults /usr/bin/defaults
}

if [ "$#" -eq 0 ]; then set -- dependencies test sanitize formula startup; fi
for name in "$@"; do step "$name"; done
printf '\nmac-check: passed: %s\n' "$*"
