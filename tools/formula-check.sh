#!/usr/bin/env bash
# The released formula under a real Homebrew on Linux: Homebrew 5.0.16 built offline on Debian 12
# by the setup in ../shared/homebrew beside the checkout (TOVALINE_BREWKIT names another folder
# holding its setup.sh). .ci/run runs it; by hand, the same:
#
#   tools/formula-check.sh [WORK]
#
# WORK, a folder outside the source tree (by default a temporary one, removed when every step
# passed), gets the Homebrew (WORK/brewkit, about 5 minutes on 2 cores the first time, mostly
# Ruby's build; given again, it is reused) and the work of the steps:
#
#   1. the tracked files as they are on disk, uncommitted edits included, as the one commit of a
#      repository of their own (WORK/tree), tagged vVERSION as a released commit is
#   2. from there, tools/tap-check.sh: the release from a clone of that repository given a
#      homepage of its own, a local tap, brew install --build-from-source, brew test, brew
#      linkage, brew audit --strict, brew style
#   3. the installed tovaline against the real brew outdated --json=v2 and brew upgrade: a
#      formula and a cask planted outdated, the summary, a yes that upgrades both, the day
#      recorded in a record of the run's own (XDG_STATE_HOME and HOME of the run), and a second
#      start that day that does nothing
#   4. the bottle: made (tools/bottle.sh build, the formula's build dependencies removed before,
#      as on a fresh machine, and after), merged into the formula, then brew install, which must
#      pour it and install nothing of the build's, brew test and brew linkage; tools/bottle.sh
#      pourable answers for the formula before and after it has its bottle
#   5. the tap and everything installed removed
#
# Homebrew refuses to run as root outside a container: as root, the steps run as the system user
# tovaline-brew, made for them; as anyone else, as that user, with sudo for the setup's Debian
# packages. The user's own record (tests/users_record_check.sh) must read the same afterwards.
# Exits 0 when every step passed, 1 at the first that failed.
set -euo pipefail
export LC_ALL=C

fail() {
    printf 'formula-check: %s\n' "$*" >&2
    exit 1
}

cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd -P)
homepage=https://tovaline.formula-check.net
tap_formula=tovaline-check/local/tovaline

# The steps themselves, run as the owner of WORK from the copy of this script in WORK/tree.
as_owner() {
    local work=$1
    # shellcheck source=/dev/null
    . "$work/brewkit/env.sh"
    brewkit_reset

    in_tree() {
        (cd "$work/tree" && GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null \
            GIT_AUTHOR_NAME=formula-check GIT_AUTHOR_EMAIL=formula-check@localhost \
            GIT_COMMITTER_NAME=formula-check GIT_COMMITTER_EMAIL=formula-check@localhost "$@")
    }
    local version
    version=$(sed -n -E \
        's/^[[:space:]]*project[[:space:]]*\([[:space:]]*tovaline[[:space:]]+VERSION[[:space:]]+([0-9.]+).*/\1/p' \
        "$work/tree/CMakeLists.txt")
    [[ -n $version ]] || fail "found no project(tovaline VERSION ...) in CMakeLists.txt"
    in_tree git init --quiet
    in_tree git add --all
    in_tree git commit --quiet --no-verify -m "The tree to release"
    in_tree git tag -a "v$version" -m "tovaline $version"

    local check=$work/tree/tools/tap-check.sh bottle=$work/tree/tools/bottle.sh
    tap_check() { TOVALINE_HOMEPAGE=$homepage sh "$check" "$work/tap" "$@"; }
    trap 'tap_check clean >/dev/null 2>&1 || :; brewkit_reset' EXIT

    tap_check release tap
    local pourable
    pourable=$(sh "$bottle" pourable "$tap_formula")
    [[ -z $pourable ]] || fail "tools/bottle.sh pourable names $tap_formula, which has no bottle yet"
    tap_check source
    end_to_end "$work/run"

    # What only the build needs: the bottle's build installs it itself, as on the release's fresh
    # machine, and the bottle's install must do without it.
    brew uninstall --formula boost cmake
    TOVALINE_BREW_BOTTLE_WITHOUT_GEMS=1 tap_check bottle
    brew uninstall --formula boost cmake
    pourable=$(sh "$bottle" pourable "$tap_formula")
    [[ $pourable == "$tap_formula" ]] ||
        fail "tools/bottle.sh pourable does not name $tap_formula, which has its bottle now"
    tap_check pour
    local build_only
    build_only=$(brew list --formula -1 | grep -xE 'boost|cmake' || :)
    [[ -z $build_only ]] || fail "pouring the bottle installed what only its build needs: $build_only"

    tap_check clean
    brewkit_reset
    trap - EXIT
}

# One day of a user's: tovaline, installed by the formula and found on PATH, against brew itself.
end_to_end() {
    local run=$1
    printf '\n=== formula-check: tovaline against brew outdated and brew upgrade\n'
    brewkit_outdated_formula tva 1.0 1.1
    brewkit_outdated_cask tvc 1.0 1.1
    [[ $(command -v tovaline) == "$P/bin/tovaline" ]] ||
        fail "the tovaline on PATH is $(command -v tovaline), not the one the formula installed"
    rm -rf "$run"
    mkdir -p "$run/home" "$run/state"
    started() { env HOME="$run/home" XDG_STATE_HOME="$run/state" TZ=UTC tovaline; }

    local before after out status=0
    before=$(date -u +%F)
    out=$(printf 'y\n' | started 2>"$run/stderr") || status=$?
    after=$(date -u +%F)
    printf '%s\n' "$out"
    [[ $status == 0 ]] || fail "tovaline ended with status $status: $(<"$run/stderr")"
    local summary=$'1 formula update\n1 cask update\n\nInstall updates? [Y/N] '
    [[ $out == "$summary"* ]] || fail "tovaline's summary and question are not '$summary'"
    local outdated
    outdated=$(brew outdated --json=v2 | tr -d ' \n')
    [[ $outdated == '{"formulae":[],"casks":[]}' ]] ||
        fail "after the yes, brew outdated --json=v2 still reports $outdated"
    [[ $(tva) == "tva 1.1" && $(tvc) == "tvc 1.1" ]] || fail "the yes did not upgrade tva and tvc"
    local record=$run/state/tovaline.json
    [[ -f $record ]] || fail "no record $record of the day"
    grep -qE "\"lastRunDate\":\"($before|$after)T" "$record" ||
        fail "the record does not hold today: $(<"$record")"
    cp "$record" "$run/record-after-the-check"

    status=0
    out=$(started </dev/null 2>&1) || status=$?
    [[ $status == 0 && -z $out ]] ||
        fail "the second start of the day printed '$out' (status $status) instead of nothing"
    cmp -s "$record" "$run/record-after-the-check" || fail "the second start of the day rewrote the record"
    echo "formula-check: 1 formula and 1 cask upgraded on a yes, the day recorded in $record"
}

if [[ ${1-} == --as-owner ]]; then
    as_owner "$2"
    exit 0
fi

[[ $(uname -s) == Linux ]] || fail "this is the check on Linux; on a Mac, tools/mac-check.sh formula"
[[ $# -le 1 ]] || fail "usage: tools/formula-check.sh [WORK]"
brewkit=${TOVALINE_BREWKIT:-$(cd .. && pwd -P)/shared/homebrew}
if [[ $brewkit == none ]]; then
    echo "formula-check: skipped: TOVALINE_BREWKIT=none (no offline Homebrew here)"
    exit 0
fi
[[ -f $brewkit/setup.sh ]] ||
    fail "no offline Homebrew's setup at $brewkit/setup.sh: set TOVALINE_BREWKIT to the folder that holds it"

made_work=""
if [[ -n ${1-} ]]; then
    mkdir -p "$1"
    work=$(cd "$1" && pwd -P)
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/tovaline-formula.XXXXXX")
    work=$(cd "$work" && pwd -P)
    made_work=$work
fi
case $work/ in
    "$root"/*) fail "WORK ($work) must be outside the source tree" ;;
esac

if [[ $EUID == 0 ]]; then
    owner=tovaline-brew
    if ! id "$owner" >/dev/null 2>&1; then
        useradd --system --user-group --create-home --shell /bin/sh "$owner"
    fi
else
    owner=$(id -un)
fi

trap 'status=$?; ((status == 0)) || echo "formula-check: failed; the work is in $work" >&2' EXIT
sh tests/users_record_check.sh save "$work/users-record" >/dev/null

# The tracked files that exist on disk (one deleted but not yet committed is left out).
rm -rf "${work:?}/tree" "${work:?}/home"
mkdir -p "$work/tree" "$work/home"
git ls-files -z | while IFS= read -r -d '' path; do
    if [[ -e $path || -L $path ]]; then printf '%s\0' "$path"; fi
done | tar --null -T - -cf - | tar -xf - -C "$work/tree"

# A copy of the setup, which the owner may not reach where it is (under /root, say).
rm -rf "${work:?}/setup"
cp -R "$brewkit" "$work/setup"
chmod -R u+w "$work/setup"

if [[ $EUID == 0 ]]; then
    chown -R "$owner:" "$work"
    runuser -u "$owner" -- test -w "$work" ||
        fail "the user $owner cannot reach $work: give a WORK outside root's own folders"
    SUDO_USER=$owner "$work/setup/setup.sh" "$work/brewkit"
    runuser -u "$owner" -- env HOME="$work/home" USER="$owner" LOGNAME="$owner" \
        bash "$work/tree/tools/formula-check.sh" --as-owner "$work"
else
    # Root only for what the setup lacks (Debian packages, Ruby's source): on a WORK set up
    # before, it needs none.
    if command -v sudo >/dev/null 2>&1; then
        sudo "$work/setup/setup.sh" "$work/brewkit"
    else
        "$work/setup/setup.sh" "$work/brewkit"
    fi
    HOME=$work/home bash "$work/tree/tools/formula-check.sh" --as-owner "$work"
fi

sh tests/users_record_check.sh compare "$work/users-record"
if [[ -n $made_work ]]; then rm -rf "$made_work"; fi
echo "formula-check: passed"
