#!/usr/bin/env bash
# d88info --hash over a generated tree of images, against sha1sum and cksum of
# the same files (each reads every byte once, as --hash does), and the same
# walk without --hash beside them. First, d88info's SHA-1 and CRC-32 of every
# file must be sha1sum's and zlib's (Python's), or the script stops.
#
#   cmake --preset bench && cmake --build build/bench --target make_collection d88info
#   bench/hash.sh [BUILD_DIR]        # BUILD_DIR defaults to build/bench
#
# COUNT (10000) sets the size of the tree, RUNS (10) hyperfine's runs.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build=${1:-build/bench}
count=${COUNT:-10000}
runs=${RUNS:-10}
d88info=$build/info/d88info
make=$build/bench/make_collection
require_built hash.sh "$d88info" "$make"
# Run from the scratch folder too, for paths relative to it.
d88info=$(realpath "$d88info")
make_scratch hash
show_machine

echo "== making the tree"
"$make" "$scratch/mixed" "$count"
echo "$(find "$scratch/mixed" -name '*.d88' | wc -l) images, $(du -sh "$scratch/mixed" | cut -f1)"

echo "== every file's hashes as sha1sum and zlib give them"
(cd "$scratch" && find mixed -name '*.d88' -print0 | sort -z | xargs -0 sha1sum) > "$scratch/sha1sum.txt"
(cd "$scratch" && "$d88info" --json --hash mixed) |
    sed -E 's/^\{"path":"([^"]*)","size":[0-9]+,"crc32":"([0-9a-f]{8})","sha1":"([0-9a-f]{40})".*/\3  \1 \2/' |
    sort -k2 > "$scratch/d88info.txt"
if ! diff <(cut -d' ' -f1-3 "$scratch/d88info.txt") <(sort -k2 "$scratch/sha1sum.txt") >/dev/null; then
    echo "hash.sh: d88info's SHA-1 differs from sha1sum's" >&2
    exit 1
fi
python3 - "$scratch" <<'PY'
import sys, zlib
scratch = sys.argv[1]
for line in open(scratch + "/d88info.txt"):
    sha1, path, crc = line.split()
    with open(scratch + "/" + path, "rb") as f:
        if "%08x" % zlib.crc32(f.read()) != crc:
            sys.exit("hash.sh: d88info's CRC-32 of " + path + " differs from zlib's")
PY
echo "$(wc -l < "$scratch/d88info.txt") files agree"

echo "== time: --hash, sha1sum and cksum of the same files, the walk without --hash"
hyperfine -N --warmup 3 --runs "$runs" \
    "$d88info --summary --hash $scratch/mixed" \
    "find $scratch/mixed -name '*.d88' -exec sha1sum {} +" \
    "find $scratch/mixed -name '*.d88' -exec cksum {} +" \
    "$d88info --summary $scratch/mixed"
