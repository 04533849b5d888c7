#!/bin/sh
# Bottles of the released formula, with the brew on PATH: the release workflow
# (.github/workflows/release.yml) makes one on each Mac it runs on and merges them into the
# formula it publishes; tools/tap-check.sh does the same for a local tap.
#
#   tools/bottle.sh build FORMULA ARCHIVE ROOT_URL OUT
#   tools/bottle.sh merge FORMULA JSON...
#   tools/bottle.sh pourable NAME...
#
# build: FORMULA (the formula tools/release.sh wrote) in a local tap of its own, with ARCHIVE, the
#   archive its url names, put where Homebrew keeps that download, so that nothing need be served
#   yet; its dependencies installed, then `brew install --build-bottle` and `brew bottle --json
#   --root-url ROOT_URL`, which makes the bottle for this machine and its JSON. Both go into OUT,
#   the bottle under the name it has at ROOT_URL (tovaline-VERSION.TAG.bottle.tar.gz); then the
#   bottle's build is uninstalled and the tap removed.
# merge: `brew bottle --merge --write` of the JSONs that build wrote, on any number of machines,
#   into FORMULA, which then has a `bottle do` block with a checksum for each.
# pourable: each NAME that `brew install` would pour here rather than build: installed already,
#   or Homebrew has a bottle of it for this machine and of all it depends on.
#
# `brew bottle` first installs its own group of gems (for checking the bill of materials it
# writes). The offline Homebrew of tools/formula-check.sh has no copy of them, so there, with
# TOVALINE_BREW_BOTTLE_WITHOUT_GEMS=1, build calls the code of `brew bottle` itself past that
# installation, and the bill goes unchecked, as Homebrew leaves it where the gems are missing.
set -eu

fail() {
    printf 'bottle: %s\n' "$1" >&2
    exit 1
}

usage() {
    echo "usage: tools/bottle.sh build FORMULA ARCHIVE ROOT_URL OUT | merge FORMULA JSON... | pourable NAME..." >&2
    exit 64
}

[ "$#" -ge 2 ] || usage
command -v brew >/dev/null 2>&1 || fail "Homebrew's brew is not on PATH"
tap=tovaline-bottle/local
formula=$tap/tovaline

absolute() {
    case $1 in
        /*) printf '%s\n' "$1" ;;
        *) printf '%s/%s\n' "$(pwd)" "$1" ;;
    esac
}

# The tovaline that is installed, if any, is removed only when it is this script's.
ours_installed() {
    receipt=$(brew --prefix)/opt/tovaline/INSTALL_RECEIPT.json
    [ -f "$receipt" ] && grep -q "\"tap\": *\"$tap\"" "$receipt"
}

clean_up() {
    if ours_installed; then brew uninstall --formula "$formula" >/dev/null 2>&1 || :; fi
    brew untap "$tap" >/dev/null 2>&1 || :
}

# A local tap holding FORMULA as the one formula tovaline, the tap's name being the one the
# bottles' JSON names.
make_tap() {
    brew untap "$tap" >/dev/null 2>&1 || :
    brew tap-new --no-git "$tap" >/dev/null
    trap clean_up EXIT
    cp "$1" "$(brew --repository "$tap")/Formula/tovaline.rb"
}

# brew bottle --json --root-url ROOT_URL FORMULA. brew passes no variable of the caller's to what
# it runs but its own HOMEBREW_ ones, so the code run by `brew ruby` takes its words as arguments.
brew_bottle() {
    if [ "${TOVALINE_BREW_BOTTLE_WITHOUT_GEMS:-}" = 1 ]; then
        brew ruby -e '
            require "dev-cmd/bottle"
            root_url, name = ARGV
            command = Homebrew::DevCmd::Bottle.new(["--json", "--root-url=#{root_url}", name])
            command.args.named.to_resolved_formulae(uniq: false).each do |formula|
              command.send(:bottle_formula, formula)
            end' "$1" "$2"
    else
        brew bottle --json "--root-url=$1" "$2"
    fi
}

build() {
    [ "$#" -eq 4 ] || usage
    source_formula=$(absolute "$1")
    archive=$(absolute "$2")
    root_url=$3
    out=$(absolute "$4")
    [ -f "$source_formula" ] || fail "no formula $source_formula"
    [ -f "$archive" ] || fail "no archive $archive"
    if brew list --formula tovaline >/dev/null 2>&1; then
        fail "tovaline is installed (brew list tovaline): a bottle is made of a build of its own, so uninstall it first"
    fi
    mkdir -p "$out"
    make_tap "$source_formula"
    cp "$archive" "$(brew --cache --build-from-source "$formula")"
    # --build-bottle takes its dependencies from bottles alone: what has none here is built first.
    brew install --only-dependencies "$formula"
    brew install --build-bottle "$formula"
    (cd "$out" && brew_bottle "$root_url" "$formula")
    # brew bottle names the file NAME--VERSION...; it is served as NAME-VERSION...
    found=0
    for local_file in "$out"/tovaline--*.bottle*.tar.gz; do
        [ -f "$local_file" ] || continue
        name=$(basename "$local_file")
        mv "$local_file" "$out/tovaline-${name#tovaline--}"
        found=$((found + 1))
    done
    [ "$found" -eq 1 ] || fail "brew bottle wrote $found bottles into $out, not one"
    ls "$out"
}

merge() {
    target=$(absolute "$1")
    shift
    [ -f "$target" ] || fail "no formula $target"
    for json in "$@"; do
        [ -f "$json" ] || fail "no bottle JSON $json"
    done
    make_tap "$target"
    brew bottle --merge --write --no-commit "$@"
    cp "$(brew --repository "$tap")/Formula/tovaline.rb" "$target"
    grep -q '^  bottle do$' "$target" || fail "brew bottle --merge wrote no bottle block into $target"
}

pourable() {
    brew ruby -e '
        ARGV.each do |name|
          formula = Formula[name]
          needed = formula.recursive_dependencies do |_, dependency|
            Dependency.prune if dependency.build? || dependency.test?
          end.map(&:to_formula)
          poured = [formula, *needed].all? { |f| f.latest_version_installed? || f.bottled? }
          puts name if formula.any_version_installed? || poured
        end' "$@"
}

command=$1
shift
case $command in
    build) build "$@" ;;
    merge) merge "$@" ;;
    pourable) pourable "$@" ;;
    *) usage ;;
esac
