#!/usr/bin/env bash
# Shows two builds of d88cut and d88info the same inputs and compares what
# they do, byte for byte: standard output, standard error, exit status and
# every file left behind. A change that should not change behaviour (a
# restructuring, a faster reader) must report no difference.
#
#   tests/compare-builds.sh [--quick] OLD_BUILD NEW_BUILD [WORK_DIR]
#
# Each build folder holds tool/d88cut and info/d88info, or tool/d88cut.exe
# and info/d88info.exe of a MinGW build, which then run under wine (a prefix
# of the run's own in WORK_DIR). LAUNCHER (say "wine") puts a command of your
# choice in front of every program instead. --quick makes fewer and smaller
# inputs. WORK_DIR keeps the inputs and both builds' results (WORK/old and
# WORK/new, one folder per case); without it a temporary folder is used and
# removed when nothing differs.
#
# The inputs are made with the project's own writers, from this checkout's
# GENERATORS build (default build/bench, configured with the bench preset
# and built as needed): the sample image, the fuzzers' seed corpora, images
# with faults planted from a fixed seed (tests/MakeMutatedImages.cpp), the
# benchmarks' collection and zipped collection, and a folder of odd entries
# (names of every kind, links, a FIFO, a folder named like an image).
#
# The cases: d88info in each mode (the full report, --tracks, --summary,
# --json) on every image and archive, on many paths at once and on folder
# walks; its command-line errors, --help and --version; unreadable paths, a
# FIFO, a device, standard output on /dev/full or closed; d88cut on every
# image in a fresh folder of its own, and where its files cannot be made.
# Each program runs in the same folder and under the same name for both
# builds (copied in turn to WORK/bin), so that nothing but the build
# differs. JOBS (default: the processors) runs cases side by side; TIMEOUT
# (default 60 seconds) ends a case that hangs, which then differs or not by
# its status 124.
#
# Exit status: 0 when every case matches, 1 when one differs, 2 for a wrong
# command line or build folder.
set -euo pipefail

quick=false
if [ "${1:-}" = --quick ]; then
    quick=true
    shift
fi
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: tests/compare-builds.sh [--quick] OLD_BUILD NEW_BUILD [WORK_DIR]" >&2
    exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ ! -d "$1" ] || [ ! -d "$2" ]; then
    echo "compare-builds: OLD_BUILD and NEW_BUILD must be build folders" >&2
    exit 2
fi
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
jobs=${JOBS:-$(nproc)}
timeout=${TIMEOUT:-60}
generators=${GENERATORS:-$root/build/bench}

if $quick; then
    mutatedCount=60 collectionCount=100 zippedCount=20 zippedMembers=20
else
    mutatedCount=400 collectionCount=2000 zippedCount=300 zippedMembers=300
fi

# The programs of a build: d88cut and d88info, with .exe for Windows.
exeSuffix() {
    if [ -f "$1/tool/d88cut.exe" ] && [ -f "$1/info/d88info.exe" ]; then
        echo .exe
    elif [ -x "$1/tool/d88cut" ] && [ -x "$1/info/d88info" ]; then
        echo ""
    else
        echo "compare-builds: $1 holds neither tool/d88cut and info/d88info nor their .exe" >&2
        exit 2
    fi
}
exe=$(exeSuffix "$old")
newExe=$(exeSuffix "$new")
if [ "$newExe" != "$exe" ]; then
    echo "compare-builds: the two builds are not for the same system" >&2
    exit 2
fi

if [ $# -eq 3 ]; then
    mkdir -p "$3"
    work=$(cd "$3" && pwd)
    keep=true
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/d88cut-compare-XXXXXX")
    keep=false
fi

rm -rf "${work:?}/in" "${work:?}/old" "${work:?}/new" "${work:?}/run" "${work:?}/bin" "${work:?}/commands"
mkdir -p "$work/in" "$work/bin" "$work/commands"
in=$work/in

# Wine for a Windows build, unless a launcher is given: a prefix of this run
# in the work folder, made once before any case so that its making shows in
# no case's output, and its server kept until the end.
launcher=()
wine=false
if [ -n "${LAUNCHER:-}" ]; then
    read -r -a launcher <<<"$LAUNCHER"
elif [ -n "$exe" ]; then
    wine=true
    launcher=(wine)
    export WINEPREFIX=$work/wine WINEDEBUG=-all,err+virtual WINEDLLOVERRIDES='mscoree,mshtml=' LC_ALL=C.UTF-8
    unset DISPLAY WAYLAND_DISPLAY
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wine wineboot --init </dev/null >/dev/null 2>&1
    fi
    wineserver --persistent=600 </dev/null >/dev/null 2>&1 || true
    wine wineboot </dev/null >/dev/null 2>&1
fi
# shellcheck disable=SC2317 # called by the trap
finish() {
    if $wine; then
        wineserver -k >/dev/null 2>&1 || true
    fi
    if ! $keep; then
        rm -rf "$work"
    fi
}
trap finish EXIT

echo "== making the inputs in $in"
cmake_targets=(make_sample_image make_mutated_images make_seed_corpus make_zip_seed_corpus make_lzh_seed_corpus
    make_collection make_zipped_collection)
if [ ! -f "$generators/CMakeCache.txt" ]; then
    (cd "$root" && cmake --preset bench >/dev/null)
fi
cmake --build "$generators" --target "${cmake_targets[@]}" >/dev/null
"$generators/tests/make_sample_image" "$in/sample.d88"
"$generators/tests/make_mutated_images" "$in/mutated" "$mutatedCount"
"$generators/fuzz/make_seed_corpus" "$in/seeds" "$in/large-seeds"
"$generators/fuzz/make_zip_seed_corpus" "$in/zip-seeds"
"$generators/fuzz/make_lzh_seed_corpus" "$in/lzh-seeds"
"$generators/bench/make_collection" "$in/collection" "$collectionCount"
"$generators/bench/make_zipped_collection" "$in/zipped" "$zippedCount" "$zippedMembers"

# A folder of odd entries: the endings in any case, names in Shift_JIS, with
# control characters and invalid UTF-8, an empty image, links (to a folder,
# to nowhere, to itself), a FIFO, a folder named like an image, an archive,
# a file that starts with a dash, a file no one may read.
misc=$in/misc
mkdir -p "$misc/sub/deeper" "$misc/folder.d88"
for name in UPPER.D88 other.d77 other.d68 other.88d $'\x8c\xa9\x96\x7b.d88' $'new\nline.d88' $'esc\e[31m.d88' \
    $'bad\xff\xfeutf8.d88' -dash.d88 sub/inside.d88 sub/deeper/deep.d88 folder.d88/image.d88 locked.d88; do
    cp "$in/sample.d88" "$misc/$name"
done
chmod 000 "$misc/locked.d88"
cp "$in/seeds/disk-b.d88" "$misc/sub/b.d88"
cp "$in/zip-seeds/deflated.zip" "$misc/archive.zip"
cp "$in/zip-seeds/faults.zip" "$misc/sub/FAULTS.ZIP"
cp "$in/lzh-seeds/stored-level1.lzh" "$misc/archive.lzh"
cp "$in/lzh-seeds/faults.lzh" "$misc/sub/FAULTS.LHA"
: >"$misc/empty.d88"
echo "Not an image." >"$misc/notes.txt"
ln -s sub "$misc/link-to-folder.d88"
ln -s sub "$misc/link-to-folder"
ln -s nowhere.d88 "$misc/dangling.d88"
ln -s loop.d88 "$misc/loop.d88"
ln -s .. "$misc/sub/up"
mkfifo "$misc/fifo.d88"

# The images shown one by one: every file of these folders, and the first
# image of each kind of the collection.
singles=(sample.d88)
for folder in seeds large-seeds zip-seeds lzh-seeds mutated; do
    for path in "$in/$folder"/*; do
        singles+=("${path#"$in"/}")
    done
done
mapfile -t kinds < <(find "$in/collection" -name '*.d88' | sort | head -n 10)
for path in "${kinds[@]}"; do
    singles+=("${path#"$in"/}")
done

# One case: NAME, where its standard output goes (a file, /dev/full, or
# closed), the program (d88cut or d88info) and its arguments. It runs in a
# fresh folder NAME/cwd, or in $caseCwd when set; $caseSetup, when set, is a
# function run there first. Up to $jobs cases run at once.
caseCwd=
caseSetup=
running=0
first=true
runCase() {
    local name=$1 out=$2 program=$3
    shift 3
    local dir=$work/run/$name
    mkdir -p "$dir"
    if $first; then
        printf '%q ' "$program" "$@" >"$work/commands/${name//\//:}"
    fi
    (
        tries=0
        while :; do
            if [ -z "$caseCwd" ]; then
                rm -rf "$dir/cwd"
                mkdir "$dir/cwd"
            fi
            cd "${caseCwd:-$dir/cwd}"
            if [ -n "$caseSetup" ]; then
                "$caseSetup"
            fi
            status=0
            case $out in
                stdout) timeout -k 5 "$timeout" ${launcher[@]+"${launcher[@]}"} "$work/bin/$program$exe" "$@" \
                    >"$dir/stdout" 2>"$dir/stderr" </dev/null || status=$? ;;
                closed) timeout -k 5 "$timeout" ${launcher[@]+"${launcher[@]}"} "$work/bin/$program$exe" "$@" \
                    >&- 2>"$dir/stderr" </dev/null || status=$? ;;
                *) timeout -k 5 "$timeout" ${launcher[@]+"${launcher[@]}"} "$work/bin/$program$exe" "$@" \
                    >"$out" 2>"$dir/stderr" </dev/null || status=$? ;;
            esac
            # Wine now and then fails on its own: it cannot start a process
            # (before any of the program's code ran), or its loader trips
            # on an assertion as the process ends. Such a run is made again
            # from the start, in a fresh folder.
            tries=$((tries + 1))
            if ! $wine || [ $tries -ge 5 ] ||
                ! grep -aqE 'failed to map the shared user data|Inconsistency detected by ld\.so' "$dir/stderr"; then
                break
            fi
        done
        echo "$status" >"$dir/status"
    ) &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
}

info() { runCase "$1" stdout d88info "${@:2}"; }
cutImage() { runCase "$1" stdout d88cut "${@:2}"; }

# shellcheck disable=SC2317 # called as $caseSetup
makeDriverFolder() { mkdir DRIVER; }
# shellcheck disable=SC2317
makeLongMus00() { head -c 100000 /dev/zero | tr '\0' 'x' >MUS00; }

# The modes of d88info: the case names take "default" or the option's word,
# and the arguments the option, or none ($flag).
modes=(default --tracks --summary --json)
modeFlag() {
    flag=()
    if [ "$1" != default ]; then
        flag=("$1")
    fi
}

allCases() {
    local mode path
    # The command line.
    info cli/none
    info cli/help --help
    info cli/version --version
    info cli/help-wins --bogus --version --help
    info cli/version-wins --summary --bogus --version
    info cli/unknown --bogus "$in/sample.d88"
    info cli/unknown-late "$in/sample.d88" -x
    info cli/summary-json --summary --json "$in/sample.d88"
    info cli/tracks-summary --tracks --summary "$in/sample.d88"
    info cli/tracks-json --json --tracks "$in/sample.d88"
    info cli/only-options --json
    caseCwd=$misc
    info cli/dash-dash -- -dash.d88 sub
    info cli/relative --summary sub other.d77
    info cli/dash-alone -
    caseCwd=
    cutImage cli/cut-none
    cutImage cli/cut-two "$in/sample.d88" "$in/sample.d88"
    cutImage cli/cut-help --help

    # Every image by itself, in every mode, and cut.
    for path in "${singles[@]}"; do
        for mode in "${modes[@]}"; do
            modeFlag "$mode"
            info "info-${mode#--}/$path" "${flag[@]}" "$in/$path"
        done
        cutImage "cut/$path" "$in/$path"
    done

    # Many paths at once, folder walks, archives, the odd folder.
    for mode in "${modes[@]}"; do
        modeFlag "$mode"
        info "many-${mode#--}/seeds" "${flag[@]}" "$in/sample.d88" "$in"/seeds/* "$in"/zip-seeds/* "$in/sample.d88"
        info "many-${mode#--}/mutated" "${flag[@]}" "$in"/mutated/*
        info "many-${mode#--}/with-missing" "${flag[@]}" "$in/sample.d88" "$in/missing.d88" "$in/seeds/disk-b.d88"
        for path in collection zipped zipped/one/set.zip misc misc/sub seeds; do
            info "walk-${mode#--}/$path" "${flag[@]}" "$in/$path"
        done
        info "walk-${mode#--}/everything" "${flag[@]}" "$in"
        info "walk-${mode#--}/twice" "${flag[@]}" "$misc/sub" "$misc/sub"
        info "full-${mode#--}/sample" "${flag[@]}" "$in/sample.d88"
        runCase "full-${mode#--}/sample-to-dev-full" /dev/full d88info "${flag[@]}" "$in/sample.d88"
        runCase "full-${mode#--}/walk-to-dev-full" /dev/full d88info "${flag[@]}" "$in/collection"
        runCase "full-${mode#--}/sample-stdout-closed" closed d88info "${flag[@]}" "$in/sample.d88"
    done
    runCase full/help-to-dev-full /dev/full d88info --help
    runCase full/version-to-dev-full /dev/full d88info --version
    runCase full/cut-to-dev-full /dev/full d88cut "$in/sample.d88"
    runCase full/cut-usage-to-dev-full /dev/full d88cut
    runCase full/cut-stdout-closed closed d88cut "$in/sample.d88"

    # Paths that cannot be read, or are no file. (A FIFO named is read to its
    # end, waiting for a writer, so it is met only in the folder walks.)
    local bad=("$in/missing.d88" "$in/sample.d88/child.d88" "$in/$(printf 'n%.0s' {1..300}).d88" "$misc/loop.d88"
        "$misc/dangling.d88" "$misc/locked.d88" "$misc/empty.d88" /dev/null "$misc/sub"
        "$misc/folder.d88" "$misc/link-to-folder.d88" "")
    local i=0
    for path in "${bad[@]}"; do
        for mode in "${modes[@]}"; do
            modeFlag "$mode"
            info "bad-${mode#--}/$i" "${flag[@]}" "$path"
        done
        cutImage "bad-cut/$i" "$path"
        i=$((i + 1))
    done

    # d88cut where a file cannot be made, or an older one is in the way.
    caseSetup=makeDriverFolder
    cutImage cut-in-the-way/driver-is-a-folder "$in/sample.d88"
    caseSetup=makeLongMus00
    cutImage cut-in-the-way/longer-mus00 "$in/sample.d88"
    caseSetup=
}

# The inputs' names, kinds and bytes, which no program may change.
inputsListing() {
    (cd "$in" && find . -path ./misc/locked.d88 -prune -o -type f -print0 | sort -z | xargs -0 md5sum
        find . -printf '%p %y %m\n' | sort)
}

# Every case for one build; its results end in WORK/old or WORK/new.
runBuild() {
    local build=$1 side=$2
    echo "== running the $side build ($build)"
    cp "$build/tool/d88cut$exe" "$work/bin/d88cut$exe"
    cp "$build/info/d88info$exe" "$work/bin/d88info$exe"
    rm -rf "$work/run"
    mkdir -p "$work/run/inputs-unchanged"
    running=0
    allCases
    wait
    inputsListing >"$work/run/inputs-unchanged/stdout"
    echo 0 >"$work/run/inputs-unchanged/status"
    mv "$work/run" "$work/$side"
    first=false
}

runBuild "$old" old
runBuild "$new" new

# A short look at one file that differs: a diff of the console texts, with
# long lines cut, or the first bytes that differ of a file the program made.
showDifference() {
    local a=$1 b=$2
    if [ ! -e "$a" ] || [ ! -e "$b" ]; then
        echo "   only in one build:"
        find "$a" "$b" -maxdepth 0 -printf '   %y %s %p\n' 2>/dev/null || true
    elif [[ $a != */cwd/* ]]; then
        diff -u --label "old/${a#"$work"/old/}" --label "new/${b#"$work"/new/}" "$a" "$b" | head -n 20 |
            cut -c 1-160 || true
    else
        local at
        at=$( (cmp "$a" "$b" 2>&1 || true) | sed -n 's/.* differ: byte \([0-9]*\),.*/\1/p')
        echo "   $(stat -c %s "$a") bytes old, $(stat -c %s "$b") new; the first difference at byte ${at:-(the end)}"
        at=$(((${at:-1} - 1) / 16 * 16))
        echo "   old:"
        od -v -A d -t x1z -j "$at" -N 32 "$a" | sed 's/^/   /' || true
        echo "   new:"
        od -v -A d -t x1z -j "$at" -N 32 "$b" | sed 's/^/   /' || true
    fi
}

cases=$(find "$work/old" -name status | wc -l)
differing=$(diff -rq "$work/old" "$work/new" 2>&1 || true)
if [ -z "$differing" ]; then
    echo "compare-builds: $cases cases compared, no difference"
    exit 0
fi
# The first five cases that differ, each with its command and its first
# file that differs.
declare -A differingCases=()
while IFS= read -r line; do
    if [[ $line =~ ^Files\ (.*)\ and\ (.*)\ differ$ ]]; then
        a=${BASH_REMATCH[1]} b=${BASH_REMATCH[2]}
    elif [[ $line =~ ^Only\ in\ (.*):\ (.*)$ ]]; then
        a=${BASH_REMATCH[1]}/${BASH_REMATCH[2]}
        if [[ $a == "$work/old/"* ]]; then
            b=$work/new/${a#"$work"/old/}
        else
            b=$a
            a=$work/old/${b#"$work"/new/}
        fi
    else
        echo "$line"
        continue
    fi
    rel=${a#"$work"/old/}
    name=${rel%/*}
    name=${name%%/cwd*}
    if [ -n "${differingCases[$name]:-}" ]; then
        continue
    fi
    differingCases[$name]=1
    if [ ${#differingCases[@]} -le 5 ]; then
        echo "== $name: ${rel#"$name"/} differs"
        if [ -f "$work/commands/${name//\//:}" ]; then
            echo "   command: $(cut -c 1-300 "$work/commands/${name//\//:}")"
        fi
        showDifference "$a" "$b"
    fi
done <<<"$differing"
keep=true
echo "compare-builds: ${#differingCases[@]} of $cases cases differ (the results are in $work)"
exit 1
