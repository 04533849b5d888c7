#!/usr/bin/env bash
# The release as a maintainer makes it, in a temporary directory:
#
#   release_test.sh SOURCE_DIR VERSION [CMAKE [TOVALINE]]
#
# VERSION is the project's version as CMake read it from project(). TOVALINE is a tovaline built
# from the same sources, whose help screen the release's binary must print; without it, the
# screen is the golden file's. The suite passes its own binary, so that a run that rewrites the
# golden files (UPDATE_GOLDEN=1) does not hold the release to a file not yet rewritten.
#
# tools/release.sh runs in a repository of its own that holds, as its one commit, the tracked
# files of SOURCE_DIR as they are on disk, with a homepage of the test's own in project() (the
# tree's may be the placeholder that a release refuses): in a clean clone that is HEAD, and in a
# developer's work tree it includes the edits not yet committed (which the release itself refuses),
# so that a change to the release or the build is tested before it is committed; SOURCE_DIR's own
# repository is only read. Then: the refusals; two releases give the same bytes, run directly or
# through a symbolic link; the formula names the homepage, the archive and its checksum; the
# manual page is dated as the change log dates the version; the archive, unpacked outside any
# repository, builds as the formula builds it (Homebrew's std_cmake_args) with no network, no git
# and no warning of a variable not used; the installed binary's --help is the help screen and it
# links no Boost library; and the formula's test passes against the installation.
#
# Prints "N passed, 0 failed" and exits 0, or says what failed and exits 1.
set -euo pipefail
export LC_ALL=C

usage="usage: release_test.sh SOURCE_DIR VERSION [CMAKE [TOVALINE]]"
source_dir=$(cd "${1:?$usage}" && pwd)
version=${2:?$usage}
cmake=${3:-cmake}
reference=${4:-}
# Addresses that are no placeholders, as a real release has; nothing here fetches them.
homepage=https://tovaline.release-test.net/home
base_url=https://downloads.release-test.net/tovaline

passed=0
failed=0
check() { # check DESCRIPTION COMMAND...: one expectation, reported either way
    local description=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $description" >&2
    fi
}
# The release holds the tracked files alone: a build that needs a file not yet added to git fails
# here though it passes in the work tree. Such files are named where something failed.
untracked_note() {
    local untracked
    untracked=$(git -C "$source_dir" ls-files --others --exclude-standard)
    if [[ -n $untracked ]]; then
        printf '%s\n' "note: these files are not tracked, so the release leaves them out; if the build or the release needs one, git add it:" \
            "$untracked" | sed '2,$s/^/  /' >&2
    fi
}
fatal() {
    echo "FAILED: $1" >&2
    untracked_note
    echo "$passed passed, $((failed + 1)) failed"
    exit 1
}

command -v git >/dev/null || fatal "git is needed to make a release"
command -v ruby >/dev/null || fatal "ruby is needed for the formula's check (tools/install-deps.sh installs it)"
git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    fatal "$source_dir is not a git work tree, which a release is made from"

work=$(mktemp -d "${TMPDIR:-/tmp}/tovaline-release.XXXXXX")
work=$(cd "$work" && pwd -P)
trap 'rm -rf "$work"' EXIT
# No git command below this directory may find a repository above it.
export GIT_CEILING_DIRECTORIES=$work

# The test's own repository knows nothing of the user's or the system's git configuration, so
# that it commits with a known identity and no hooks or signing.
in_repository() {
    GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null HOME=$work/home \
        GIT_AUTHOR_NAME=tovaline GIT_AUTHOR_EMAIL=tovaline@example.invalid \
        GIT_COMMITTER_NAME=tovaline GIT_COMMITTER_EMAIL=tovaline@example.invalid \
        "$@"
}
mkdir "$work/home"
repository=$work/repository
mkdir "$repository"
# The tracked files that exist on disk (one deleted but not yet committed is left out).
(
    cd "$source_dir"
    git ls-files -z | while IFS= read -r -d '' path; do
        if [[ -e $path || -L $path ]]; then printf '%s\0' "$path"; fi
    done | tar --null -T - -cf -
) | tar -xf - -C "$repository"

# set_project_line SED_EXPRESSION: rewrites project(tovaline ...) in the repository's
# CMakeLists.txt.
set_project_line() {
    sed -i.orig -E "/^project\(tovaline /$1" "$repository/CMakeLists.txt"
    rm "$repository/CMakeLists.txt.orig"
}
grep -qE '^project\(tovaline .*HOMEPAGE_URL "[^"]*"' "$repository/CMakeLists.txt" ||
    fatal "CMakeLists.txt has no project(tovaline ... HOMEPAGE_URL \"...\") line, from which the formula's homepage is filled"
set_project_line "s|HOMEPAGE_URL \"[^\"]*\"|HOMEPAGE_URL \"$homepage\"|"
in_repository git -C "$repository" init --quiet
in_repository git -C "$repository" add --all
in_repository git -C "$repository" commit --quiet --no-verify -m "The tree to release"

name=tovaline-$version
release() { in_repository "$repository/tools/release.sh" "$@"; }

# release_refuses STATUS WHAT ARGUMENTS...: the script ends with STATUS, says WHAT on standard
# error, and writes no dist/.
release_refuses() {
    local status=$1 what=$2
    shift 2
    local out err code=0
    out=$(release "$@" 2>"$work/stderr") || code=$?
    err=$(<"$work/stderr")
    check "release.sh $* ends with status $status (got $code)" test "$code" -eq "$status"
    check "release.sh $* says '$what' (said: $err)" grep -qF -- "$what" "$work/stderr"
    check "release.sh $* prints nothing on standard output (printed: $out)" test -z "$out"
    check "release.sh $* writes no dist/" test ! -e "$repository/dist"
}

# Refusals: each leaves the repository as it was.
release_refuses 64 "usage: tools/release.sh VERSION BASE_URL"
release_refuses 64 "usage: tools/release.sh VERSION BASE_URL" "$version"
release_refuses 1 "is not the project's version, $version" 9.9.9 "$base_url"
release_refuses 1 "is not the project's version, $version" "$version.0" "$base_url"
release_refuses 1 "is not the project's version, $version" "" "$base_url"
for url in "" example.invalid/tovaline "://example.invalid" "https://" "1http://example.invalid" \
    "ht_tp://example.invalid"; do
    release_refuses 1 "is no URL" "$version" "$url"
done
for url in 'https://example.invalid/a b' 'https://example.invalid/"' 'https://example.invalid/#{x}' \
    'https://example.invalid/a\b' $'https://example.invalid/a\nb' $'https://example.invalid/\t' \
    'https://downloads.release-test.net/#fragment'; do
    release_refuses 1 "has no place in a URL" "$version" "$url"
done
# BASE_URL REFUSAL, one per line: addresses a tap cannot download the archive from as it is.
while IFS=' ' read -r url what; do
    release_refuses 1 "$what" "$version" "$url"
done <<'EOF'
ftp://downloads.release-test.net/tovaline uses ftp://
http://downloads.release-test.net/tovaline uses http://
git+https://downloads.release-test.net/tovaline uses git+https://
HTTPS://downloads.release-test.net/tovaline uses HTTPS://
https://downloads.release-test.net/?a=1&b=2 has a query ('?')
https://downloads.release-test.net/get?file= has a query ('?')
https:///tovaline names no host
https://user@:8443/tovaline names no host
file://downloads.release-test.net/tovaline names the host downloads.release-test.net
https://example.invalid/tovaline is a placeholder (example.invalid is reserved
https://EXAMPLE.COM/tovaline is a placeholder (example.com is reserved
https://downloads.example.org:8443/tovaline is a placeholder (downloads.example.org is reserved
https://tovaline.test/ is a placeholder (tovaline.test is reserved
https://localhost/tovaline is a placeholder (localhost is reserved
EOF

echo "an edit" >>"$repository/README.md"
release_refuses 1 "the work tree is not clean" "$version" "$base_url"
in_repository git -C "$repository" checkout --quiet -- README.md
touch "$repository/new-file"
release_refuses 1 "the work tree is not clean" "$version" "$base_url"
rm "$repository/new-file"
echo "an edit" >>"$repository/README.md"
in_repository git -C "$repository" add README.md
release_refuses 1 "the work tree is not clean" "$version" "$base_url"
in_repository git -C "$repository" reset --quiet --hard

# A version raised without its change log section, in a commit of its own.
set_project_line "s/ VERSION [0-9.]+ / VERSION 9.9.9 /"
in_repository git -C "$repository" commit --quiet --no-verify -am "Version 9.9.9"
release_refuses 1 "CHANGELOG.md has no section '## [9.9.9]'" 9.9.9 "$base_url"
in_repository git -C "$repository" reset --quiet --hard HEAD~1

# The homepage, as project() declares it, each in a commit of its own: the edit of the project()
# line, then what release.sh says.
homepage_refusals=(
    's|HOMEPAGE_URL "[^"]*"|HOMEPAGE_URL "https://example.invalid/tovaline"|'
    "the homepage 'https://example.invalid/tovaline' is a placeholder (example.invalid is reserved for examples and serves nothing): set the project's own https:// homepage in CMakeLists.txt, project(tovaline ... HOMEPAGE_URL \"...\")"
    's|HOMEPAGE_URL "https://|HOMEPAGE_URL "http://|'
    "uses http://: set the project's own https:// homepage in CMakeLists.txt"
    's|HOMEPAGE_URL "[^"]*"|HOMEPAGE_URL "https://a/#{x}"|'
    "the homepage 'https://a/#{x}' holds a character that has no place in a URL"
    's|HOMEPAGE_URL "[^"]*" ||'
    "has no HOMEPAGE_URL \"https://...\": the formula's homepage is filled from it"
)
for ((i = 0; i < ${#homepage_refusals[@]}; i += 2)); do
    set_project_line "${homepage_refusals[i]}"
    in_repository git -C "$repository" commit --quiet --no-verify -am "The homepage edited"
    release_refuses 1 "${homepage_refusals[i + 1]}" "$version" "$base_url"
    in_repository git -C "$repository" reset --quiet --hard HEAD~1
done

# The version tagged on another commit.
in_repository git -C "$repository" tag "v$version"
in_repository git -C "$repository" commit --quiet --no-verify --allow-empty -m "After the tag"
release_refuses 1 "tag v$version is commit" "$version" "$base_url"
in_repository git -C "$repository" reset --quiet --hard HEAD~1

# The release, twice; a trailing slash of BASE_URL is dropped, and the tag on this commit is fine.
commit=$(in_repository git -C "$repository" rev-parse HEAD)
release "$version" "$base_url/" >"$work/first.out" 2>"$work/first.err" ||
    fatal "release.sh $version $base_url/ failed: $(cat "$work/first.err")"
archive=$repository/dist/$name.tar.gz
formula=$repository/dist/tovaline.rb
cp "$archive" "$work/first.tar.gz"
cp "$formula" "$work/first.rb"
in_repository git -C "$repository" tag --delete "v$version" >/dev/null
sleep 1 # so that a time taken from the clock instead of the commit shows
release "$version" "$base_url" >"$work/second.out" 2>"$work/second.err" ||
    fatal "the second release.sh $version $base_url failed: $(cat "$work/second.err")"
check "release.sh prints nothing on standard error" test ! -s "$work/second.err"
check "two releases of one commit give the same archive" cmp "$work/first.tar.gz" "$archive"
check "two releases of one commit give the same formula" cmp "$work/first.rb" "$formula"
check "release.sh leaves nothing else in dist/" \
    test "$(cd "$repository/dist" && ls -A | tr '\n' ' ')" = "$name.tar.gz tovaline.rb "
check "the release leaves the work tree clean" \
    test -z "$(in_repository git -C "$repository" status --porcelain)"

if command -v sha256sum >/dev/null; then checksum=$(sha256sum <"$archive"); else checksum=$(shasum -a 256 <"$archive"); fi
checksum=${checksum%% *}
url="$base_url/$name.tar.gz"
output=$(<"$work/second.out")
for expected in "sha256 $checksum" "dist/$name.tar.gz" "dist/tovaline.rb" \
    "git tag -a v$version -m 'tovaline $version' $commit" "git push origin v$version" "$url" \
    "Formula/tovaline.rb"; do
    check "release.sh prints '$expected'" grep -qF -- "$expected" <<<"$output"
done
check "release.sh on a tagged commit says it is tagged" \
    grep -qF "The commit is tagged v$version already" "$work/first.out"

# Run through symbolic links from elsewhere, to the script itself and to a link in turn, the
# script releases the tree it is part of, with the same bytes.
mkdir "$work/links" "$work/elsewhere"
ln -s "$repository/tools/release.sh" "$work/links/release"
ln -s release "$work/links/release-again"
for link in "$work/links/release" "$work/links/release-again"; do
    rm -rf "$repository/dist"
    code=0
    (cd "$work/elsewhere" && in_repository "$link" "$version" "$base_url") >/dev/null \
        2>"$work/stderr" || code=$?
    check "release.sh run through $link succeeds (status $code: $(<"$work/stderr"))" \
        test "$code" -eq 0
    check "release.sh run through $link gives the same archive" cmp "$work/first.tar.gz" "$archive"
done
check "release.sh run through a link writes nothing beside it" \
    test -z "$(ls -A "$work/elsewhere")"

# The addresses a tap downloads from, each written into the formula's url as it is.
for accepted in "https://downloads.release-test.net:8443/a/b" "file://$work/served" \
    "file://localhost$work/served"; do
    code=0
    release "$version" "$accepted" >/dev/null 2>"$work/stderr" || code=$?
    check "release.sh $version $accepted succeeds (status $code: $(<"$work/stderr"))" \
        test "$code" -eq 0
    check "BASE_URL $accepted is the formula's url" \
        test "$(grep -E '^  url ' "$formula")" = "  url \"$accepted/$name.tar.gz\""
done
release "$version" "$base_url" >/dev/null

# The formula: the project's own with the homepage, the url and the checksum filled in, nothing
# else changed; its licence is the one CMakeLists.txt names.
check "the formula's one homepage is project()'s" \
    test "$(grep -E '^  homepage ' "$formula")" = "  homepage \"$homepage\""
check "the formula's one url is the archive's" \
    test "$(grep -E '^  url ' "$formula")" = "  url \"$url\""
check "the formula's one sha256 is the archive's" \
    test "$(grep -E '^  sha256 ' "$formula")" = "  sha256 \"$checksum\""
other_lines() { grep -vE '^  (homepage|url|sha256) "' "$1"; }
check "the formula is the project's but for homepage, url and sha256" \
    cmp <(other_lines "$repository/packaging/homebrew/tovaline.rb") <(other_lines "$formula")
check "the formula is valid Ruby" ruby -wc "$formula" >/dev/null
spdx=$(sed -n -E 's/^# SPDX-License-Identifier: ([^ ]+)$/\1/p' "$repository/CMakeLists.txt")
check "the formula's licence is the one CMakeLists.txt names ($spdx)" \
    grep -qxF "  license \"$spdx\"" "$formula"

# The manual page carries the date of the release it is part of, as the change log's section of
# the version gives it.
page_date=$(sed -n -E 's/^\.TH TOVALINE 1 ([0-9]{4}-[0-9]{2}-[0-9]{2}) .*/\1/p' \
    "$repository/docs/tovaline.1.in")
release_date=$(sed -n -E "s/^## \[${version//./\\.}\] - ([0-9]{4}-[0-9]{2}-[0-9]{2})\$/\1/p" \
    "$repository/CHANGELOG.md")
check "CHANGELOG.md dates version $version (## [$version] - YYYY-MM-DD)" test -n "$release_date"
check "the manual page's .TH date ($page_date) is the date of version $version in CHANGELOG.md ($release_date)" \
    test "$page_date" = "$release_date"

# The archive: the committed tree under tovaline-VERSION/, and nothing else; the licence with it.
tar -tzf "$archive" | sort >"$work/archived"
(
    echo "$name/"
    in_repository git -C "$repository" ls-files | sed "s|^|$name/|"
    in_repository git -C "$repository" ls-tree -r -d --name-only HEAD | sed "s|^\(.*\)$|$name/\1/|"
) | sort >"$work/tracked"
check "the archive holds the committed tree under $name/ and nothing else" \
    cmp "$work/archived" "$work/tracked"
check "the archive has the modes of the tree" \
    test "$(tar -tvzf "$archive" "$name/tools/release.sh" | cut -c1-10)" = "-rwxr-xr-x"
check "the archive carries the licence" grep -qxF "$name/LICENSE" "$work/archived"

# The archive, unpacked where no repository is, built and installed as the formula does it, with
# Homebrew's std_cmake_args (packaging/homebrew/check_formula.rb --build), then the formula's
# test. A git that fails stands first on PATH and notes every call, and the build runs where no
# network is, when the system can cut it off (unshare on Linux, as root or in a user namespace).
mkdir "$work/unpacked" "$work/no-git"
tar -xzf "$archive" -C "$work/unpacked"
tree=$work/unpacked/$name
cat >"$work/no-git/git" <<EOF
#!/bin/sh
echo "git \$*" >>"$work/git-calls"
exit 1
EOF
chmod +x "$work/no-git/git"
offline=()
if command -v unshare >/dev/null && unshare -n true 2>/dev/null; then
    offline=(unshare -n)
elif command -v unshare >/dev/null && unshare -rn true 2>/dev/null; then
    offline=(unshare -rn)
else
    echo "note: cannot cut the network off here (no unshare); the build runs with it" >&2
fi
# As many jobs as the machine has processors, up to 8 on a machine that others share, passed as
# Homebrew passes them to make.
jobs=$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)
if ((jobs > 8)); then jobs=8; fi
prefix=$work/prefix
formula_log=$work/formula.log
code=0
# The formula runs `cmake`: the one this build was configured with.
cmake_path=$PATH
if [[ $cmake == */* ]]; then cmake_path=$(dirname "$cmake"):$PATH; fi
(cd "$tree" && PATH="$work/no-git:$cmake_path" MAKEFLAGS=-j$jobs \
    ${offline[@]+"${offline[@]}"} ruby "$source_dir/packaging/homebrew/check_formula.rb" \
    "$formula" --build "$tree" --prefix "$prefix") >"$formula_log" 2>&1 || code=$?
if [[ ! -x $prefix/bin/tovaline ]]; then
    fatal "in the unpacked archive, the formula's build failed:
$(tail -n 40 "$formula_log")"
fi
check "the formula's build and test pass (status $code): $(tail -n 20 "$formula_log")" \
    grep -q "formula test passed" "$formula_log"
check "the build runs no git (it ran: $(cat "$work/git-calls" 2>/dev/null))" test ! -e "$work/git-calls"
check "the build with Homebrew's arguments warns of no variable it did not use: $(grep -A4 'not used' "$formula_log")" \
    test -z "$(grep -F 'Manually-specified variables were not used' "$formula_log")"
check "the build with Homebrew's arguments gives no CMake warning: $(grep -A4 'CMake Warning' "$formula_log")" \
    test -z "$(grep -F 'CMake Warning' "$formula_log")"

help_screen() {
    if [[ -n $reference ]]; then
        COLUMNS=80 "$reference" --help
    else
        cat "$tree/tests/golden/tovaline/help-80.txt"
    fi
}
check "the installed binary's --help is the help screen" \
    cmp <(COLUMNS=80 "$prefix/bin/tovaline" --help) <(help_screen)
if [[ $(uname -s) == Darwin ]]; then
    linkage=$(otool -L "$prefix/bin/tovaline")
else
    linkage=$(ldd "$prefix/bin/tovaline")
fi
check "the installed binary links no Boost library: $linkage" \
    test -z "$(grep -i boost <<<"$linkage")"
check "the installed manual page's header names tovaline $version" \
    grep -qE "^\.TH TOVALINE 1 [0-9]{4}-[0-9]{2}-[0-9]{2} \"tovaline $version\"" \
    "$prefix/share/man/man1/tovaline.1"
check "the installation carries the licence" cmp "$tree/LICENSE" "$prefix/share/doc/tovaline/LICENSE"

echo "$passed passed, $failed failed"
if ((failed > 0)); then untracked_note; fi
[[ $failed -eq 0 ]]
