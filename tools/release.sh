#!/bin/sh
# Makes a release of tovaline from the commit checked out, for a Homebrew tap to publish:
#
#   tools/release.sh VERSION BASE_URL
#
# VERSION must be the project's version (project() in CMakeLists.txt, the one place it is written)
# and CHANGELOG.md must have its section. The work tree must be clean, since the release is the
# commit and not the files on disk. BASE_URL is the address of the directory the archive will be
# served from: https://, or file:// for a local tap, with no query or fragment. The formula's
# homepage is project()'s HOMEPAGE_URL. Neither may be a placeholder (a host reserved for
# examples, such as example.invalid): a formula that names one is refused, not written.
#
# Writes, in dist/ (which git ignores):
#   tovaline-VERSION.tar.gz  the committed tree under tovaline-VERSION/, which builds on its own,
#                            without .git or a network; every run on the same commit gives the same
#                            bytes, as git archive stamps each file with the commit's time and gzip
#                            -n leaves out the name and time of the tar file
#   tovaline.rb              packaging/homebrew/tovaline.rb with the homepage, url
#                            "BASE_URL/tovaline-VERSION.tar.gz" and sha256 the archive's checksum
# then prints the checksum and what to do next. Exits with 0 when done, 1 when it refuses (and
# says why on standard error) and 64 when not given two arguments. Run through a symbolic link,
# it releases the tree that it is itself part of.
set -eu
LC_ALL=C
export LC_ALL

refuse() {
    printf 'release: %s\n' "$1" >&2
    exit 1
}

if [ "$#" -ne 2 ]; then
    echo "usage: tools/release.sh VERSION BASE_URL" >&2
    exit 64
fi
version=$1
base_url=$2

# The tree is the one this script is part of, found through the links that lead to it (readlink
# without -f, which macOS's lacked for long, one link at a time).
self=$0
hops=0
while [ -L "$self" ]; do
    hops=$((hops + 1))
    [ "$hops" -le 40 ] || refuse "$0 leads through more than 40 symbolic links"
    target=$(readlink "$self") || refuse "cannot read the symbolic link $self"
    case $target in
        /*) self=$target ;;
        *) self=$(dirname "$self")/$target ;;
    esac
done
cd "$(dirname "$self")/.."
top=$(git rev-parse --show-toplevel 2>/dev/null) ||
    refuse "$(pwd) is not a git work tree: a release is made from a commit"
cd "$top"
commit=$(git rev-parse --verify --quiet 'HEAD^{commit}') || refuse "no commit is checked out"
if [ -n "$(git status --porcelain)" ]; then
    refuse "the work tree is not clean (see git status): a release is made from the commit alone, so commit or stash the changes first"
fi

# The version and the homepage as project() declares them, on one line of the committed
# CMakeLists.txt.
project_line=$(git show "$commit:CMakeLists.txt" |
    grep -E '^[[:space:]]*project[[:space:]]*\([[:space:]]*tovaline[[:space:]].*\)[[:space:]]*$') ||
    project_line=""
project_version=$(printf '%s\n' "$project_line" | sed -n -E \
    's/^.*[[:space:]]VERSION[[:space:]]+([0-9]+(\.[0-9]+)*)([[:space:]].*|\))[[:space:]]*$/\1/p')
case $project_version in
    "" | *[!0-9.]*) refuse "found no single project(tovaline VERSION ...) in CMakeLists.txt" ;;
esac
homepage=$(printf '%s\n' "$project_line" | sed -n -E \
    's/^.*[[:space:]]HOMEPAGE_URL[[:space:]]+"([^"]*)"([[:space:]].*|\))[[:space:]]*$/\1/p')
if [ "$version" != "$project_version" ]; then
    refuse "VERSION '$version' is not the project's version, $project_version (project() in CMakeLists.txt)"
fi
if ! git show "$commit:CHANGELOG.md" 2>/dev/null |
    awk -v heading="## [$version]" 'index($0, heading) == 1 { found = 1 } END { exit !found }'; then
    refuse "CHANGELOG.md has no section '## [$version]' saying what the release brings"
fi

# check_url WHAT URL SCHEMES WHERE: WHAT (the homepage, BASE_URL) is put into the formula, a Ruby
# string, as it is, so it holds only the characters of a URL (no quote, backslash, '#', which
# begins Ruby's interpolation, or blank) after one of SCHEMES; it names a host, but for a file://
# URL, which names a path of this machine; and that host is none of the names reserved for
# examples and tests (RFC 2606 and 6761), which are placeholders. WHERE says where to set the
# real one.
url_characters='A-Za-z0-9._~:/?@!$&()*+,;=%-'
check_url() {
    what=$1 url=$2 schemes=$3 where=$4
    case $url in
        *"://"?*) ;;
        *) refuse "$what '$url' is no URL: it starts with a scheme, such as https://" ;;
    esac
    scheme=${url%%://*}
    case $scheme in
        "" | [!A-Za-z]* | *[!A-Za-z0-9+.-]*)
            refuse "$what '$url' is no URL: it starts with a scheme, such as https://" ;;
    esac
    case $url in
        *[!$url_characters]*)
            refuse "$what '$url' holds a character that has no place in a URL (a blank, a quote, a backslash or '#')" ;;
    esac
    case " $schemes " in
        *" $scheme "*) ;;
        *) refuse "$what '$url' uses $scheme://: $where" ;;
    esac
    authority=${url#*://}
    authority=${authority%%/*}
    host=$(printf '%s\n' "${authority##*@}" | sed 's/:[0-9]*$//' | tr '[:upper:]' '[:lower:]')
    if [ "$scheme" = file ]; then
        case $host in
            "" | localhost) return 0 ;;
            *) refuse "$what '$url' names the host $host: a file:// URL is a path of this machine, file:///PATH" ;;
        esac
    fi
    case .$host in
        .) refuse "$what '$url' is no URL: it names no host" ;;
        *.invalid | *.example | *.test | *.localhost | *.example.com | *.example.net | *.example.org)
            refuse "$what '$url' is a placeholder ($host is reserved for examples and serves nothing): $where" ;;
    esac
}

if [ -z "$homepage" ]; then
    refuse "project(tovaline ...) in CMakeLists.txt has no HOMEPAGE_URL \"https://...\": the formula's homepage is filled from it, so set the project's homepage there"
fi
check_url "the homepage" "$homepage" https \
    "set the project's own https:// homepage in CMakeLists.txt, project(tovaline ... HOMEPAGE_URL \"...\"), from which the formula's is filled"

while :; do
    case $base_url in
        */) base_url=${base_url%/} ;;
        *) break ;;
    esac
done
check_url BASE_URL "$base_url" "https file" \
    "give the https:// address of the directory that will serve the archive (file:// for a local tap)"
case $base_url in
    *"?"*)
        refuse "BASE_URL '$base_url' has a query ('?'): the archive's name goes after BASE_URL, so BASE_URL is the address of the directory that serves it, with no query" ;;
esac

# The same version from another commit would be another archive under the same name, which a tap
# that has the first one's checksum refuses.
if tagged=$(git rev-parse --verify --quiet "refs/tags/v$version^{commit}"); then
    if [ "$tagged" != "$commit" ]; then
        refuse "tag v$version is commit $tagged, not the one checked out ($commit): release $version from it, or raise the version"
    fi
fi

name=tovaline-$version
archive=dist/$name.tar.gz
formula=dist/tovaline.rb
url=$base_url/$name.tar.gz
mkdir -p dist
partial_tar=dist/.$name.tar.partial
partial_archive=$archive.partial
partial_formula=$formula.partial
trap 'rm -f "$partial_tar" "$partial_archive" "$partial_formula"' EXIT
trap 'exit 1' HUP INT TERM

# tar.umask is pinned so that a user's git configuration cannot change the files' modes.
git -c tar.umask=0022 archive --format=tar --prefix="$name/" --output="$partial_tar" "$commit"
gzip -n -9 <"$partial_tar" >"$partial_archive"

if command -v sha256sum >/dev/null 2>&1; then
    checksum=$(sha256sum <"$partial_archive")
elif command -v shasum >/dev/null 2>&1; then
    checksum=$(shasum -a 256 <"$partial_archive")
else
    refuse "neither sha256sum nor shasum is installed"
fi
checksum=${checksum%% *}
case $checksum in
    *[!0-9a-f]*) refuse "could not compute the archive's SHA-256" ;;
esac
[ "${#checksum}" -eq 64 ] || refuse "could not compute the archive's SHA-256"

git show "$commit:packaging/homebrew/tovaline.rb" |
    awk -v homepage="$homepage" -v url="$url" -v checksum="$checksum" '
        /^  homepage "[^"]*"$/ { print "  homepage \"" homepage "\""; homepages++; next }
        /^  url "[^"]*"$/ { print "  url \"" url "\""; urls++; next }
        /^  sha256 "[^"]*"$/ { print "  sha256 \"" checksum "\""; checksums++; next }
        { print }
        END { exit !(homepages == 1 && urls == 1 && checksums == 1) }' >"$partial_formula" ||
    refuse "packaging/homebrew/tovaline.rb has not exactly one homepage, one url and one sha256 line to fill in"

mv -f "$partial_archive" "$archive"
mv -f "$partial_formula" "$formula"

if [ "${tagged-}" = "$commit" ]; then
    tag_step="The commit is tagged v$version already; push the tag if it is not yet:
       git push origin v$version"
else
    tag_step="Tag the commit and push the tag:
       git tag -a v$version -m 'tovaline $version' $commit
       git push origin v$version"
fi
cat <<EOF
tovaline $version from commit $commit:
  $archive
  $formula
sha256 $checksum

What to do next:
  1. $tag_step
  2. Upload $archive so that it is served at
       $url
  3. Copy $formula into the tap as Formula/tovaline.rb, commit and push it; then
       brew install --build-from-source TAP/tovaline && brew test tovaline
     installs and tests what users of the tap get.
EOF
