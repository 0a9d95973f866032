#!/usr/bin/env bash
# The collection walk: `d88info --summary` over a generated tree of images,
# against `find TREE -name '*.d88' -exec head -c 688 {} +`, the floor of
# finding that many files, opening them and reading their first disk header.
# Both run side by side under hyperfine, on the page cache (after warm-up
# runs). Then the system calls of each per image (strace -c -f), and
# d88info's largest resident set for 1,000 and 10,000 images, and for 10,000
# images in one folder. The trees: the whole mix, the same without any
# Disk A, one where most images hold a Disk A, and one of Disk A only (for
# the system calls a Disk A costs).
#
#   cmake --preset bench && cmake --build build/bench --target make_collection d88info
#   bench/collection.sh [BUILD_DIR]        # BUILD_DIR defaults to build/bench
#   D88INFO_BEFORE=/path/to/other/d88info bench/collection.sh
#                                          another d88info build timed beside them
#
# COUNT (10000) sets the size of the tree, RUNS (10) hyperfine's runs.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build=${1:-build/bench}
count=${COUNT:-10000}
runs=${RUNS:-10}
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
"$make" "$scratch/mostly-disk-a" "$count" 0120801203
"$make" "$scratch/disk-a-only" "$count" 0
"$make" "$scratch/small" 1000
"$make" "$scratch/flat" "$count" 0123456789 "$count"
echo "$(find "$scratch/mixed" -name '*.d88' | wc -l) images in $(find "$scratch/mixed" -type d | wc -l) folders," \
    "$(du -sh "$scratch/mixed" | cut -f1)"

echo "== time: the whole mix, the mix without Disk A, mostly Disk A"
for tree in mixed without-disk-a mostly-disk-a; do
    commands=("$d88info --summary $scratch/$tree" "find $scratch/$tree -name '*.d88' -exec head -c 688 {} +")
    if [ -n "$before" ]; then
        commands+=("$before --summary $scratch/$tree")
    fi
    hyperfine -N --warmup 3 --runs "$runs" "${commands[@]}"
done

echo "== system calls per image (strace -c -f)"
for tree in mixed without-disk-a mostly-disk-a disk-a-only; do
    images=$(find "$scratch/$tree" -name '*.d88' | wc -l)
    programs=(d88info floor)
    if [ -n "$before" ]; then
        programs+=(before)
    fi
    for program in "${programs[@]}"; do
        case $program in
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

echo "== largest resident set of d88info --summary (kB)"
for tree in small mixed flat; do
    images=$(find "$scratch/$tree" -name '*.d88' | wc -l)
    folders=$(find "$scratch/$tree" -type d | wc -l)
    rss=$(/usr/bin/time -f '%M' "$d88info" --summary "$scratch/$tree" 2>&1 >/dev/null | tail -1)
    echo "$tree: $images images in $folders folders: $rss kB"
done
