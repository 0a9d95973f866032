#!/usr/bin/env bash
# The zipped collection: `d88info --summary` over 10,000 archives of one
# image each, and over one archive of 1,000 images, against zip_floor, which
# opens the same archives and inflates the same members with zlib (CRC-32
# checked) without looking at them. Side by side under hyperfine, on the page
# cache (after warm-up runs); then the largest resident set of each, for a
# tenth of the archives and for all of them, and for archives of 100 and of
# 1,000 members, to show that memory does not grow with either.
#
#   cmake --preset bench && cmake --build build/bench --target make_zipped_collection zip_floor d88info
#   bench/zipped.sh [BUILD_DIR]            # BUILD_DIR defaults to build/bench
#
# COUNT (10000) sets the number of archives, MEMBERS (1000) the members of
# the large one, RUNS (10) hyperfine's runs.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build=${1:-build/bench}
count=${COUNT:-10000}
members=${MEMBERS:-1000}
runs=${RUNS:-10}
d88info=$build/info/d88info
make=$build/bench/make_zipped_collection
floor=$build/bench/zip_floor
require_built zipped.sh "$d88info" "$make" "$floor"
make_scratch zipped
show_machine

echo "== making the collections"
"$make" "$scratch/big" "$count" "$members"
"$make" "$scratch/small" $((count / 10)) $((members / 10))
echo "$(find "$scratch/big/each" -name '*.zip' | wc -l) archives, $(du -sh "$scratch/big/each" | cut -f1);" \
    "one of $members images, $(du -h "$scratch/big/one/set.zip" | cut -f1)"

echo "== time: archives of one image each, one archive of many"
for target in each one/set.zip; do
    hyperfine -N --warmup 3 --runs "$runs" "$d88info --summary $scratch/big/$target" \
        "$floor $scratch/big/$target"
done

echo "== largest resident set (kB)"
for size in small big; do
    for target in each one/set.zip; do
        for program in d88info floor; do
            case $program in
                d88info) command=("$d88info" --summary "$scratch/$size/$target") ;;
                floor) command=("$floor" "$scratch/$size/$target") ;;
            esac
            rss=$(/usr/bin/time -f '%M' "${command[@]}" 2>&1 >/dev/null | tail -1)
            echo "$size $target, $program: $rss kB"
        done
    done
done
