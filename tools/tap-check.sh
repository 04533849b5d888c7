#!/bin/sh
# The formula as users of a tap take it, under the brew on PATH: on a Mac Homebrew itself
# (tools/mac-check.sh formula), on Linux the offline Homebrew of tools/formula-check.sh.
#
#   tools/tap-check.sh WORK STEP...     the steps in the order given, each one after the other
#
#   release  the commit checked out, in a clone of its own (WORK/source) given the homepage
#            TOVALINE_HOMEPAGE and committed, released by tools/release.sh with the base
#            file://WORK/served: the archive in WORK/served, the formula in WORK/tovaline.rb
#   tap      the local tap tovaline-check/local (brew tap-new), holding WORK/tovaline.rb
#   source   brew install --build-from-source, brew test, brew linkage, brew audit --strict,
#            brew style
#   bottle   tovaline uninstalled; its bottle for this machine made (tools/bottle.sh build, with
#            the root URL file://WORK/served, where the bottle goes, and its JSON in
#            WORK/bottles) and merged into WORK/tovaline.rb and the tap's formula
#   pour     brew audit --strict and brew style of the formula with its bottle; brew install,
#            which must pour the bottle rather than build; brew test, brew linkage
#   clean    the tovaline of the tap uninstalled, the tap removed
#
# The release is of the commit checked out in the repository this script is part of, not of
# uncommitted changes. Exits 0 when every step passed, 1 at the first that failed, which may leave
# the tap and what it installed: the step clean removes them.
set -eu

fail() {
    printf 'tap-check: %s\n' "$1" >&2
    exit 1
}

if [ "$#" -lt 2 ]; then
    echo "usage: tools/tap-check.sh WORK STEP... (release tap source bottle pour clean)" >&2
    exit 64
fi
cd "$(dirname "$0")/.."
root=$(pwd)
work=$1
shift
case $work in
    /*) ;;
    *) work=$root/$work ;;
esac
tap=tovaline-check/local
formula=$tap/tovaline
command -v brew >/dev/null 2>&1 || fail "Homebrew's brew is not on PATH"

# Whether the tovaline that is installed, if any, is this check's: only that one is removed.
ours_installed() {
    receipt=$(brew --prefix)/opt/tovaline/INSTALL_RECEIPT.json
    [ -f "$receipt" ] && grep -q "\"tap\": *\"$tap\"" "$receipt"
}

release() {
    homepage=${TOVALINE_HOMEPAGE:-}
    case $homepage in
        https://*) ;;
        *) fail "TOVALINE_HOMEPAGE is not the https address of a homepage for the release: '$homepage'" ;;
    esac
    rm -rf "$work/source" "$work/served" "$work/tovaline.rb"
    mkdir -p "$work/served"
    # Without the tags: the clone's commit, the homepage on top of the one checked out, is not the
    # one a tag vVERSION names, which tools/release.sh would refuse.
    git clone --quiet --no-tags --no-checkout --no-hardlinks "$root" "$work/source"
    source=$work/source
    git -C "$source" checkout --quiet --detach "$(git rev-parse HEAD)"
    # HOMEPAGE_URL in project(), where the release takes the formula's homepage from.
    sed -E 's|(HOMEPAGE_URL[[:space:]]+)"[^"]*"|\1"'"$homepage"'"|' "$source/CMakeLists.txt" \
        >"$work/CMakeLists.txt"
    mv "$work/CMakeLists.txt" "$source/CMakeLists.txt"
    git -C "$source" -c user.name=tap-check -c user.email=tap-check@localhost \
        -c commit.gpgsign=false commit --quiet --allow-empty --no-verify \
        -am "The release checked in a tap, at $homepage"
    version=$(sed -n -E \
        's/^[[:space:]]*project[[:space:]]*\([[:space:]]*tovaline[[:space:]]+VERSION[[:space:]]+([0-9.]+).*/\1/p' \
        "$source/CMakeLists.txt")
    "$source/tools/release.sh" "$version" "file://$work/served"
    mv "$source/dist/tovaline-$version.tar.gz" "$work/served/"
    cp "$source/dist/tovaline.rb" "$work/tovaline.rb"
}

make_tap() {
    [ -f "$work/tovaline.rb" ] || fail "no $work/tovaline.rb: run the step release first"
    if brew list --formula tovaline >/dev/null 2>&1 && ! ours_installed; then
        fail "a tovaline of your own is installed (brew list tovaline): this check installs its own, so uninstall yours first"
    fi
    brew untap "$tap" >/dev/null 2>&1 || :
    brew tap-new --no-git "$tap" >/dev/null
    cp "$work/tovaline.rb" "$(brew --repository "$tap")/Formula/tovaline.rb"
}

check_installed() {
    brew test "$formula"
    brew linkage --test --strict "$formula"
    brew audit --strict "$formula"
    brew style "$formula"
}

from_source() {
    brew install --build-from-source "$formula"
    check_installed
}

bottle() {
    if ours_installed; then brew uninstall --formula "$formula"; fi
    rm -rf "$work/bottles"
    mkdir -p "$work/bottles"
    archive=$(sed -n -E 's|^  url "file://(.*)"$|\1|p' "$work/tovaline.rb")
    sh "$root/tools/bottle.sh" build "$work/tovaline.rb" "$archive" "file://$work/served" \
        "$work/bottles"
    cp "$work"/bottles/*.bottle*.tar.gz "$work/served/"
    sh "$root/tools/bottle.sh" merge "$work/tovaline.rb" "$work"/bottles/*.json
    cp "$work/tovaline.rb" "$(brew --repository "$tap")/Formula/tovaline.rb"
}

pour() {
    grep -q '^  bottle do$' "$work/tovaline.rb" || fail "$work/tovaline.rb has no bottle: run the step bottle first"
    brew audit --strict "$formula"
    brew style "$formula"
    brew install "$formula" >"$work/pour.log" 2>&1 || {
        cat "$work/pour.log"
        fail "brew install $formula failed"
    }
    cat "$work/pour.log"
    grep -q '^==> Pouring tovaline-' "$work/pour.log" ||
        fail "brew install $formula did not pour the bottle (see above)"
    brew test "$formula"
    brew linkage --test --strict "$formula"
}

clean() {
    if ours_installed; then brew uninstall --formula "$formula"; fi
    brew untap "$tap" >/dev/null 2>&1 || :
}

for step in "$@"; do
    printf '\n=== tap-check: %s\n' "$step"
    case $step in
        release) release ;;
        tap) make_tap ;;
        source) from_source ;;
        bottle) bottle ;;
        pour) pour ;;
        clean) clean ;;
        *) fail "no step '$step': release, tap, source, bottle, pour or clean" ;;
    esac
done
