#!/usr/bin/env bash
# The release test: takes the release folder (the .tar.gz, the Windows ZIP,
# the Debian package, the page's ZIP and their SHA256SUMS), unpacks each
# into a scratch folder and checks what a user gets: the sums, every file
# where it belongs, the programs stripped and running (d88cut on the sample
# image, d88info --version), the Windows programs' version resource and
# imports, the package installed into and removed from a scratch root with
# dpkg, lintian's verdict on it, and the page opened in headless Chromium
# (its browser test, against the .tar.gz's programs). Each check prints "ok" or "FAIL" with what went
# wrong; the status is 1 when any failed.
#
#   tests/release/check-release.sh RELEASE_DIR SAMPLE_IMAGE MINGW_BUILD_DIR
#
# SAMPLE_IMAGE is the sample.d88 of a host build (build/ci/sample.d88);
# MINGW_BUILD_DIR the MinGW build, for its wine wrapper and version_query.
set -uo pipefail

if [ $# -ne 3 ]; then
    echo "Usage: $0 RELEASE_DIR SAMPLE_IMAGE MINGW_BUILD_DIR" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
release=$(realpath "$1")
sample=$(realpath "$2")
mingw=$(realpath "$3")
wine_run=$mingw/tests/wine-run.sh
version_query=$mingw/tests/version_query.exe
objdump=x86_64-w64-mingw32-objdump

# What the release should be, from the sources rather than the build.
version=$(sed -n 's/^project(d88cut VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
licence=$(head -n 1 "$source_dir/LICENSE")
copyright=$(grep -m 1 '^Copyright ' "$source_dir/LICENSE")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/d88cut-release-XXXXXX")
cleanup() {
    sh "$mingw/tests/remove-wine-prefix.sh" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

failed=0
# check NAME COMMAND...: runs the check, prints its verdict and, when it
# failed, what it said.
check() {
    local name=$1
    shift
    local said
    if said=$("$@" 2>&1); then
        echo "ok   $name"
    else
        echo "FAIL $name"
        [ -z "$said" ] || printf '%s\n' "$said" | sed 's/^/       /'
        failed=1
    fi
}

# The one package of this version whose name matches the pattern.
package() {
    local matches=("$release"/$1)
    if [ ${#matches[@]} -ne 1 ] || [ ! -f "${matches[0]}" ]; then
        echo "no single $1 in $release" >&2
        return 1
    fi
    printf '%s\n' "${matches[0]}"
}

# The eight lines d88cut prints for the sample image: Disk A and its six
# files, then Disk B, the Japanese in Shift_JIS.
recognised=$'\x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.'
printf '%s\n' "Disk A$recognised" "cutting ... DRIVER" "cutting ... MUS00" "cutting ... MUS01" \
    "cutting ... MUS02" "cutting ... MUS03" "cutting ... MUS04" "Disk B$recognised" >"$scratch/sample.expected"

# expect_files DIR FILE...: DIR holds exactly these files (and their folders).
expect_files() {
    local dir=$1
    shift
    diff <(printf '%s\n' "$@" | sort) <(cd "$dir" && find . -type f | sed 's|^\./||' | sort)
}

# expect_stripped PROGRAM...: `file` calls each stripped (for a Windows
# program, "stripped to external PDB"), and no debugging section is left.
expect_stripped() {
    local program description dump=objdump
    for program in "$@"; do
        description=$(file -b "$program")
        case $description in
        *"not stripped"*) ;;
        *stripped*)
            [[ $program == *.exe ]] && dump=$objdump
            if ! "$dump" -h "$program" | grep -q ' \.debug'; then
                continue
            fi
            description="$description; debugging sections left"
            ;;
        esac
        echo "$program: $description" >&2
        return 1
    done
}

# expect_cuts NAME RUNNER... D88CUT: runs d88cut on the sample image in a
# folder of its own, scratch/cut-NAME; expects the eight lines, status 0 and
# the six files, the same bytes as every other package's d88cut cut.
expect_cuts() {
    local name=$1
    shift
    local dir=$scratch/cut-$name status=0
    mkdir -p "$dir"
    (cd "$dir" && "$@" "$sample" >"$scratch/sample.$name.out") || status=$?
    [ "$status" -eq 0 ] || { echo "d88cut exited with $status" >&2; return 1; }
    cmp "$scratch/sample.expected" "$scratch/sample.$name.out" || {
        od -c "$scratch/sample.$name.out" | head -20 >&2
        return 1
    }
    expect_files "$dir" DRIVER MUS00 MUS01 MUS02 MUS03 MUS04 || return 1
    # The runs that went well before this one.
    local other
    for other in "$scratch"/cut-*.ok; do
        [ -e "$other" ] || continue
        diff -r "${other%.ok}" "$dir" || return 1
    done
    touch "$dir.ok"
}

# expect_version RUNNER... D88INFO
expect_version() {
    local shown
    shown=$("$@" --version) || return 1
    [ "$shown" = "d88info $version" ] || { echo "d88info --version: '$shown'" >&2; return 1; }
}

# expect_manual_pages DIR SUFFIX: the pages of both programs, of this
# version; gzipped when SUFFIX is .gz.
expect_manual_pages() {
    local page
    for page in d88cut d88info; do
        if [ "$2" = .gz ]; then
            gzip -t "$1/$page.1.gz" || return 1
        fi
        zcat -f "$1/$page.1$2" | grep -q "^\.TH ${page^^} 1 .* \"d88cut $version\"" ||
            { echo "$page.1$2: not the page of d88cut $version" >&2; return 1; }
    done
}

# ---- SHA256SUMS ------------------------------------------------------------

sums_check() {
    (cd "$release" && sha256sum --strict -c SHA256SUMS) || return 1
    diff <(awk '{print $2}' "$release/SHA256SUMS") \
        <(cd "$release" && ls d88cut-"$version"-*.tar.gz d88cut-"$version"-win64.zip d88cut-"$version"-web.zip \
            d88cut_"$version"_*.deb | sort)
}
check "SHA256SUMS: sha256sum -c passes, one line for each of the four packages" sums_check

# ---- the Linux .tar.gz -----------------------------------------------------

tgz_unpack() {
    local tgz
    tgz=$(package "d88cut-$version-Linux-*.tar.gz") || return 1
    mkdir -p "$scratch/tgz" && tar -xzf "$tgz" -C "$scratch/tgz" || return 1
    local top=("$scratch"/tgz/*)
    [ ${#top[@]} -eq 1 ] && [ "${top[0]}" = "$scratch/tgz/$(basename "$tgz" .tar.gz)" ] ||
        { echo "not one top folder named after the archive: ${top[*]}" >&2; return 1; }
    expect_files "${top[0]}" bin/d88cut bin/d88info share/man/man1/d88cut.1 share/man/man1/d88info.1 \
        share/doc/d88cut/README.md share/doc/d88cut/info/README.md share/doc/d88cut/LICENSE || return 1
    expect_manual_pages "${top[0]}/share/man/man1" ""
}
check ".tar.gz: unpacks to one folder with bin/, share/man/man1/, share/doc/d88cut/" tgz_unpack
tgz_dir=$(find "$scratch/tgz" -mindepth 1 -maxdepth 1 -type d | head -n 1)
check ".tar.gz: the programs are stripped" expect_stripped "$tgz_dir/bin/d88cut" "$tgz_dir/bin/d88info"
check ".tar.gz: d88cut on the sample image" expect_cuts tgz "$tgz_dir/bin/d88cut"
check ".tar.gz: d88info --version" expect_version "$tgz_dir/bin/d88info"

# ---- the Windows ZIP -------------------------------------------------------

zip_dir=$scratch/zip/d88cut-$version-win64
zip_unpack() {
    local zip
    zip=$(package "d88cut-$version-win64.zip") || return 1
    unzip -q "$zip" -d "$scratch/zip" || return 1
    expect_files "$scratch/zip" "d88cut-$version-win64/d88cut.exe" "d88cut-$version-win64/d88info.exe" \
        "d88cut-$version-win64/README.md" "d88cut-$version-win64/info/README.md" \
        "d88cut-$version-win64/LICENSE"
}
check "ZIP: unpacks to one folder with both programs, README.md, LICENSE and info/README.md" zip_unpack
check "ZIP: the programs are stripped" expect_stripped "$zip_dir/d88cut.exe" "$zip_dir/d88info.exe"

zip_imports() {
    local program
    for program in d88cut d88info; do
        cmake -DOBJDUMP="$(command -v "$objdump")" -DEXECUTABLE="$zip_dir/$program.exe" \
            -P "$source_dir/tests/windows/CheckImports.cmake" || return 1
    done
}
check "ZIP: the programs import system DLLs only" zip_imports

# What Windows reads from the version resource of PROGRAM, described so.
expected_resource() {
    printf '%s\n' "fixed file version $version.0" "fixed product version $version.0" "translation 0409 04b0" \
        "FileDescription: $2" "FileVersion: $version" "InternalName: $1" "LegalCopyright: $copyright. $licence" \
        "OriginalFilename: $1.exe" "ProductName: d88cut" "ProductVersion: $version"
}
zip_version_resource() {
    local program description
    for program in d88cut d88info; do
        case $program in
        d88cut) description="Cuts files out of D88 floppy-disk images" ;;
        d88info) description="Shows what D88 floppy-disk images hold" ;;
        esac
        # The resource as binutils reads it from the file...
        x86_64-w64-mingw32-windres -i "$zip_dir/$program.exe" -J coff -O rc |
            grep -q "^ FILEVERSION ${version//./, }, 0$" ||
            { echo "$program.exe: no VERSIONINFO of $version in its resources" >&2; return 1; }
        # ... and as Windows does, under wine.
        diff <(expected_resource "$program" "$description") \
            <("$wine_run" "$version_query" "$zip_dir/$program.exe") || return 1
    done
}
check "ZIP: the programs carry the version resource (windres, and GetFileVersionInfoW under wine)" zip_version_resource
check "ZIP: d88cut.exe on the sample image, under wine" expect_cuts zip "$wine_run" "$zip_dir/d88cut.exe"
check "ZIP: d88info.exe --version, under wine" expect_version "$wine_run" "$zip_dir/d88info.exe"

# ---- the page's ZIP ---------------------------------------------------------

web_dir=$scratch/web/d88cut-$version-web
web_unpack() {
    local zip
    zip=$(package "d88cut-$version-web.zip") || return 1
    unzip -q "$zip" -d "$scratch/web" || return 1
    expect_files "$scratch/web" "d88cut-$version-web/index.html" "d88cut-$version-web/page.css" \
        "d88cut-$version-web/page.js" "d88cut-$version-web/worker-source.js" "d88cut-$version-web/fflate.js" \
        "d88cut-$version-web/fflate-LICENSE.txt" "d88cut-$version-web/LICENSE"
}
check "web ZIP: unpacks to one folder with the page, its script, style and worker, fflate and the licenses" web_unpack

web_page() {
    node "$source_dir/web/tests/page-test.mjs" --site "$web_dir" --d88cut "$tgz_dir/bin/d88cut" \
        --d88info "$tgz_dir/bin/d88info" --sample "$sample" --work "$scratch/page-test" >"$scratch/page-test.txt" ||
        { grep -v '^ok ' "$scratch/page-test.txt" >&2; return 1; }
}
check "web ZIP: the page in headless Chromium gives the .tar.gz's d88info reports and d88cut files" web_page

# ---- the Debian package ----------------------------------------------------

deb=$(package "d88cut_${version}_*.deb" 2>/dev/null) || deb=$release/missing.deb
deb_fields() {
    local field
    [ "$(dpkg-deb -f "$deb" Package)" = d88cut ] || { echo "Package: not d88cut" >&2; return 1; }
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || { echo "Version: not $version" >&2; return 1; }
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || return 1
    # The libraries the programs load, as dpkg-shlibdeps gives them (each
    # with its least version): the C library among them, the C++ runtime
    # not, since it is linked in.
    local depends odd
    depends=$(dpkg-deb -f "$deb" Depends)
    printf '%s\n' "$depends" | grep -Eq '(^|, )libc6 \(>= [0-9.]+\)(,|$)' ||
        { echo "Depends: '$depends': no libc6 with its version" >&2; return 1; }
    if printf '%s\n' "$depends" | grep -Eq 'libstdc\+\+|libgcc'; then
        echo "Depends: '$depends': the C++ runtime is linked in" >&2
        return 1
    fi
    odd=$(printf '%s\n' "$depends" | sed 's/, /\n/g' | grep -Ev '^[a-z0-9][a-z0-9.+-]* \(>= [0-9][^)]*\)$')
    [ -z "$odd" ] || { echo "Depends: '$odd' is not a library with its least version" >&2; return 1; }
    # A short description and a long one of at least two lines.
    [ "$(dpkg-deb -f "$deb" Description | wc -l)" -ge 3 ] || { echo "no long description" >&2; return 1; }
    for field in Maintainer Section Priority Installed-Size; do
        [ -n "$(dpkg-deb -f "$deb" "$field")" ] || { echo "no $field" >&2; return 1; }
    done
}
check ".deb: its fields (name, version, architecture, dependencies from the binaries, descriptions)" deb_fields

deb_contents() {
    diff <(printf '%s\n' ./usr/bin/d88cut ./usr/bin/d88info ./usr/share/doc/d88cut/README.md.gz \
        ./usr/share/doc/d88cut/changelog.gz ./usr/share/doc/d88cut/copyright \
        ./usr/share/doc/d88cut/info/README.md.gz \
        ./usr/share/man/man1/d88cut.1.gz ./usr/share/man/man1/d88info.1.gz) \
        <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
}
check ".deb: /usr/bin, /usr/share/man/man1 and /usr/share/doc/d88cut hold its files, and nothing else" deb_contents

# A scratch root with a dpkg database of its own, which knows the packages
# of this machine that the package depends on (the C library), so that it
# installs as it would with apt.
root=$scratch/root
deb_install() {
    local library
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" || return 1
    : >"$root/var/lib/dpkg/status"
    for library in $(dpkg-deb -f "$deb" Depends | sed 's/ ([^)]*)//g; s/,/ /g'); do
        { dpkg-query -s "$library:$(dpkg --print-architecture)" || dpkg-query -s "$library"; } \
            >>"$root/var/lib/dpkg/status" || return 1
        echo >>"$root/var/lib/dpkg/status"
        touch "$root/var/lib/dpkg/info/$library:$(dpkg --print-architecture).list"
    done
    dpkg --root="$root" -i "$deb" || return 1
    [ "$(dpkg-query --root="$root" -W -f='${Status}' d88cut)" = "install ok installed" ] || return 1
    expect_files "$root/usr" bin/d88cut bin/d88info share/doc/d88cut/README.md.gz share/doc/d88cut/changelog.gz \
        share/doc/d88cut/copyright share/doc/d88cut/info/README.md.gz share/man/man1/d88cut.1.gz share/man/man1/d88info.1.gz || return 1
    diff <(printf '%s\n' usr var) <(ls "$root") || return 1
    expect_manual_pages "$root/usr/share/man/man1" .gz || return 1
    gzip -t "$root/usr/share/doc/d88cut/changelog.gz" "$root/usr/share/doc/d88cut/README.md.gz" \
        "$root/usr/share/doc/d88cut/info/README.md.gz" || return 1
    grep -q '^License: Expat$' "$root/usr/share/doc/d88cut/copyright"
}
check ".deb: installs into a scratch root (dpkg --root), every file where it belongs" deb_install
check ".deb: the installed programs are stripped" expect_stripped "$root/usr/bin/d88cut" "$root/usr/bin/d88info"
check ".deb: the installed d88cut on the sample image" expect_cuts deb "$root/usr/bin/d88cut"
check ".deb: the installed d88info --version" expect_version "$root/usr/bin/d88info"

deb_remove() {
    dpkg --root="$root" -r d88cut || return 1
    local left
    left=$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/lib' -not -path './var/lib/dpkg' \
        -not -path './var/lib/dpkg/*')
    [ -z "$left" ] || { echo "left behind: $left" >&2; return 1; }
}
check ".deb: removes from the scratch root, leaving nothing behind" deb_remove

# Its tags are shown whatever the verdict (those for information too).
deb_lintian() {
    lintian --fail-on error,warning --display-info "$deb" >"$scratch/lintian.txt" 2>&1
}
check ".deb: lintian reports no error or warning" deb_lintian
grep -v 'running with root privileges' "$scratch/lintian.txt" | sed 's/^/       lintian: /'

exit "$failed"
