#!/usr/bin/env bash
# The same images zipped and in LZH archives: `d88info --summary` over one
# archive of 1,000 images deflated (make_zipped_collection's), and over the
# same images packed by jlha with -lh5- and with -lh7-, side by side with
# zip_floor and lzh_floor, which only inflate or decode the same members
# (CRC checked). Under hyperfine, on the page cache (after warm-up runs);
# then the largest resident set of each.
#
#   cmake --preset bench && cmake --build build/bench --target make_zipped_collection zip_floor lzh_floor d88info
#   bench/lzh.sh [BUILD_DIR]            # BUILD_DIR defaults to build/bench; needs jlha and unzip
#
# MEMBERS (1000) sets the number of images, RUNS (10) hyperfine's runs.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build=${1:-build/bench}
members=${MEMBERS:-1000}
runs=${RUNS:-10}
d88info=$build/info/d88info
make=$build/bench/make_zipped_collection
zipFloor=$build/bench/zip_floor
lzhFloor=$build/bench/lzh_floor
require_built lzh.sh "$d88info" "$make" "$zipFloor" "$lzhFloor"
for tool in jlha unzip; do
    if ! command -v "$tool" >/dev/null; then
        echo "lzh.sh: $tool is missing (apt-get install jlha-utils unzip)" >&2
        exit 1
    fi
done
make_scratch lzh
show_machine

echo "== making the archives"
"$make" "$scratch/tree" 0 "$members"
mkdir "$scratch/in"
(cd "$scratch/in" && unzip -q "$scratch/tree/one/set.zip")
mv "$scratch/tree/one/set.zip" "$scratch/set.zip"
(cd "$scratch/in" && find . -type f | sort | sed 's|^\./||' >"$scratch/list")
for method in 5 7; do
    (cd "$scratch/in" && xargs jlha "a2o$method" "$scratch/set-lh$method.lzh" <"$scratch/list" >/dev/null)
done
ls -l "$scratch"/set*

echo "== time"
hyperfine -N --warmup 3 --runs "$runs" "$d88info --summary $scratch/set.zip" "$zipFloor $scratch/set.zip"
for method in 5 7; do
    hyperfine -N --warmup 3 --runs "$runs" "$d88info --summary $scratch/set-lh$method.lzh" \
        "$lzhFloor $scratch/set-lh$method.lzh"
done

echo "== largest resident set (kB)"
for command in "$d88info --summary $scratch/set.zip" "$zipFloor $scratch/set.zip" \
    "$d88info --summary $scratch/set-lh5.lzh" "$lzhFloor $scratch/set-lh5.lzh" \
    "$d88info --summary $scratch/set-lh7.lzh" "$lzhFloor $scratch/set-lh7.lzh"; do
    read -r -a words <<<"$command"
    rss=$(/usr/bin/time -f '%M' "${words[@]}" 2>&1 >/dev/null | tail -1)
    echo "${words[0]##*/} ${words[-1]##*/}: $rss kB"
done
