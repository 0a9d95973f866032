#!/usr/bin/env bash
# The collection walk: `d88info --summary` over a generated tree of images,
# with one worker (-j 1) and with the default number, against
# `find TREE -name '*.d88' -exec head -c 688 {} +`, the floor of finding that
# many files, opening them and reading their first disk header, which reads
# one file after another. First both d88info runs must give the same bytes.
# All run side by side under hyperfine: warm, on the page cache (after
# warm-up runs), and cold, the page cache dropped before every run (which
# needs root: without it the script says so and goes on). Then the system
# calls of each per image (strace -c -f), and d88info's largest resident
# set for 1,000, 10,000 and 50,000 images (the last all Disk B, to keep the
# tree small), and for 10,000 images in one folder. The trees: the whole mix, the same without any Disk A, one where 6
# in 10 images hold a Disk A, one where 9 in 10 do, and one of Disk A only
# (for the system calls a Disk A costs).
#
#   cmake --preset bench && cmake --build build/bench --target make_collection d88info
#   bench/collection.sh [BUILD_DIR]        # BUILD_DIR defaults to build/bench
#   D88INFO_BEFORE=/path/to/other/d88info bench/collection.sh
#                                          another d88info build timed beside them
#
# COUNT (10000) sets the size of the trees, RUNS (10) hyperfine's warm runs
# and COLD_RUNS (5) its cold ones.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build=${1:-build/bench}
count=${COUNT:-10000}
runs=${RUNS:-10}
cold_runs=${COLD_RUNS:-5}
before=${D88INFO_BEFORE:-}
d88info=$build/info/d88info
make=$build/bench/make_collection
require_built collection.sh "$d88info" "$make"
make_scratch collection
show_machine

echo "== making the trees"
# Every kind in turn (a tenth each), the same without any Disk A, and one
# folder of all images.
"$make" "$scratch/mixed" "$count"
"$make" "$scratch/without-disk-a" "$count" 3456793456
"$make" "$scratch/six-in-ten" "$count" 0123456012
"$make" "$scratch/mostly-disk-a" "$count" 0120801203
"$make" "$scratch/disk-a-only" "$count" 0
"$make" "$scratch/small" 1000
# Five times as many small images (Disk B), for the memory of a long walk.
"$make" "$scratch/large" $((count * 5)) 3
"$make" "$scratch/flat" "$count" 0123456789 "$count"
echo "$(find "$scratch/mixed" -name '*.d88' | wc -l) images in $(find "$scratch/mixed" -type d | wc -l) folders," \
    "$(du -sh "$scratch/mixed" | cut -f1)"

trees=(mixed without-disk-a six-in-ten mostly-disk-a)

echo "== the same bytes with -j 1 and the default, every report"
for tree in "${trees[@]}" disk-a-only; do
    for report in --summary --json --tracks; do
        "$d88info" -j 1 "$report" "$scratch/$tree" >"$scratch/one.out" 2>"$scratch/one.err" || true
        "$d88info" "$report" "$scratch/$tree" >"$scratch/many.out" 2>"$scratch/many.err" || true
        if ! cmp -s "$scratch/one.out" "$scratch/many.out" || ! cmp -s "$scratch/one.err" "$scratch/many.err"; then
            echo "collection.sh: d88info $report $tree: -j 1 and the default differ" >&2
            exit 1
        fi
    done
    echo "$tree: the same"
done

# The commands of one tree: d88info with one worker and with the default,
# find and head, and the d88info before when given.
tree_commands() {
    commands=("$d88info -j 1 --summary $scratch/$1" "$d88info --summary $scratch/$1"
              "find $scratch/$1 -name '*.d88' -exec head -c 688 {} +")
    if [ -n "$before" ]; then
        commands+=("$before --summary $scratch/$1")
    fi
}

echo "== time, warm: the whole mix, without Disk A, 6 in 10 with a Disk A, 9 in 10"
for tree in "${trees[@]}"; do
    tree_commands "$tree"
    hyperfine -N --warmup 3 --runs "$runs" "${commands[@]}"
done

echo "== time, cold: the page cache dropped before every run"
if [ "$(id -u)" = 0 ] && [ -w /proc/sys/vm/drop_caches ]; then
    for tree in mixed six-in-ten; do
        tree_commands "$tree"
        hyperfine -N --runs "$cold_runs" --prepare "sh -c 'sync; echo 3 > /proc/sys/vm/drop_caches'" "${commands[@]}"
    done
else
    echo "not measured: dropping the page cache (sync; echo 3 > /proc/sys/vm/drop_caches) needs root"
fi

echo "== system calls per image (strace -c -f)"
for tree in "${trees[@]}" disk-a-only; do
    images=$(find "$scratch/$tree" -name '*.d88' | wc -l)
    programs=(d88info-j1 d88info floor)
    if [ -n "$before" ]; then
        programs+=(before)
    fi
    for program in "${programs[@]}"; do
        case $program in
            d88info-j1) command=("$d88info" -j 1 --summary "$scratch/$tree") ;;
            d88info) command=("$d88info" --summary "$scratch/$tree") ;;
            floor) command=(find "$scratch/$tree" -name '*.d88' -exec head -c 688 {} +) ;;
            before) command=("$before" --summary "$scratch/$tree") ;;
        esac
        strace -f -c -o "$scratch/calls.log" "${command[@]}" >/dev/null
        awk -v tree="$tree" -v name="$program" -v images="$images" '
            $NF == "total" { total = $(NF - 2) }
            $NF ~ /^(read|pread64)$/ { reads += $4 }
            $NF == "lseek" { seeks = $4 }
            END { printf "%s, %s: %.1f calls per image (%.1f read or pread64, %.1f lseek)\n", tree, name,
                         total / images, reads / images, seeks / images }' "$scratch/calls.log"
    done
done

echo "== largest resident set of d88info --summary (kB), with -j 1 and the default"
for tree in small mixed large flat; do
    images=$(find "$scratch/$tree" -name '*.d88' | wc -l)
    folders=$(find "$scratch/$tree" -type d | wc -l)
    one=$(/usr/bin/time -f '%M' "$d88info" -j 1 --summary "$scratch/$tree" 2>&1 >/dev/null | tail -1)
    many=$(/usr/bin/time -f '%M' "$d88info" --summary "$scratch/$tree" 2>&1 >/dev/null | tail -1)
    echo "$tree: $images images in $folders folders: $one kB with -j 1, $many kB with the default"
done
