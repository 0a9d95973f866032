#!/usr/bin/env bash
# Compares d88cut with the floor program d88cut_floor as whole processes:
# wall time side by side with hyperfine, and bytes read and system calls
# counted with strace. The images are made by make_bench_images (the tests'
# image builder) in build/bench/compare/images:
#
#   - 64 full 2DD Disk A (154 tracks each, 42 MB), with the files written to
#     the build's file system and to tmpfs (/dev/shm);
#   - one full 2D Disk A;
#   - 64 full 2HD disks of 1.2 MB that are neither Disk A nor Disk B;
#   - and, for the bytes read and the system calls only, 64 such disks of
#     1.44 MB (eighteen 512-byte sectors a track).
#
#   bench/compare.sh              30 timed runs of each program per order
#   bench/compare.sh --quick      3 runs: that the comparison still works
#   D88CUT_BEFORE=/path/to/d88cut bench/compare.sh
#                                 another d88cut build measured beside them
#
# Each comparison runs twice, the second time with the commands in reverse
# order, so that a drift of the machine's speed weighs on every program
# alike; the ratio is that of the mean times over both. Before timing, every
# program is run once in a directory of its own, and its console output and
# files must be d88cut's, or the figures would mean nothing. Needs hyperfine
# and strace. Prints a report in Markdown.
set -euo pipefail
runs=30
warmup=10
if [[ "${1:-}" == "--quick" ]]; then
    runs=3
    warmup=1
elif [[ $# -gt 0 ]]; then
    echo "usage: $0 [--quick]" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
for tool in hyperfine strace; do
    command -v "$tool" >/dev/null || { echo "compare.sh needs $tool" >&2; exit 1; }
done

cmake --preset bench >/dev/null
cmake --build build/bench --target d88cut d88cut_floor make_bench_images >/dev/null

work=$root/build/bench/compare
images=$work/images
rm -rf "$work"
mkdir -p "$work"
build/bench/bench/make_bench_images "$images"
d88cut=$root/build/bench/tool/d88cut
floor=$root/build/bench/bench/d88cut_floor
before=${D88CUT_BEFORE:-}
shm=$(mktemp -d /dev/shm/d88cut-compare.XXXXXX)
trap 'rm -rf "$shm"' EXIT

# The command line of a program on an image: name, then the image's line of
# images.txt (file, disks, disk size).
commandFor() {
    local program=$1 file=$2 disks=$3 size=$4
    case $program in
        d88cut) echo "$d88cut $images/$file" ;;
        floor) echo "$floor $images/$file $disks $size" ;;
        before) echo "$before $images/$file" ;;
    esac
}

programs=(d88cut floor)
if [[ -n "$before" ]]; then
    programs+=(before)
fi

# Every program must leave what d88cut leaves.
checkSame() {
    local file=$1 disks=$2 size=$3 program
    for program in "${programs[@]}"; do
        mkdir -p "$work/check/$program"
        (cd "$work/check/$program" && $(commandFor "$program" "$file" "$disks" "$size") >stdout)
    done
    for program in "${programs[@]}"; do
        if ! diff -r "$work/check/d88cut" "$work/check/$program" >/dev/null; then
            echo "compare.sh: $program does not leave what d88cut leaves on $file" >&2
            exit 1
        fi
    done
    rm -rf "$work/check"
}

# Mean seconds of a program in a hyperfine CSV export.
meanOf() { awk -F, -v name="$2" '$1 == name { print $2 }' "$1"; }

# One hyperfine run in dir, its means into a CSV file; its warnings (of
# outliers, say) are shown only when it fails.
timeOrder() {
    local dir=$1 csv=$2
    shift 2
    # What earlier runs and the images left to write back is written before
    # timing starts, so that it slows down no program in particular.
    sync
    if ! (cd "$dir" && hyperfine -N --style none --warmup "$warmup" --runs "$runs" --export-csv "$csv" "$@" \
        >"$work/hyperfine.log" 2>&1); then
        cat "$work/hyperfine.log" >&2
        exit 1
    fi
}

# Times the programs on one image with the files written in dir; prints a
# table row per program: the ratio of its mean time over both orders to the
# floor's, and the same ratio in each order.
compareTimes() {
    local label=$1 file=$2 disks=$3 size=$4 dir=$5 program i
    local -a forward=() backward=()
    for program in "${programs[@]}"; do
        forward+=(-n "$program" "$(commandFor "$program" "$file" "$disks" "$size")")
    done
    for ((i = ${#programs[@]} - 1; i >= 0; --i)); do
        program=${programs[i]}
        backward+=(-n "$program" "$(commandFor "$program" "$file" "$disks" "$size")")
    done
    mkdir -p "$dir"
    timeOrder "$dir" "$work/forward.csv" "${forward[@]}"
    timeOrder "$dir" "$work/backward.csv" "${backward[@]}"
    local floorMean
    floorMean=$(awk -v a="$(meanOf "$work/forward.csv" floor)" -v b="$(meanOf "$work/backward.csv" floor)" \
        'BEGIN { print (a + b) / 2 }')
    for program in "${programs[@]}"; do
        local a b
        a=$(meanOf "$work/forward.csv" "$program")
        b=$(meanOf "$work/backward.csv" "$program")
        awk -v label="$label" -v name="$program" -v a="$a" -v b="$b" -v f="$floorMean" \
            -v fa="$(meanOf "$work/forward.csv" floor)" -v fb="$(meanOf "$work/backward.csv" floor)" \
            'BEGIN { printf "| %s | %s | %.2f | %.2f / %.2f |\n", label, name, (a + b) / 2 / f, a / fa, b / fb }'
    done
    rm -rf "${dir:?}"/*
}

# Bytes that read calls delivered and system calls made, by strace; prints
# a table row per program.
compareCounts() {
    local label=$1 file=$2 disks=$3 size=$4 program
    local floorBytes="" floorCalls=""
    mkdir -p "$work/count"
    for program in floor "${programs[@]}"; do
        local command bytes calls
        command=$(commandFor "$program" "$file" "$disks" "$size")
        (cd "$work/count" && strace -f -qq -e trace=read,pread64,readv,preadv,preadv2 -o "$work/reads.log" \
            $command >/dev/null)
        bytes=$(awk '$NF ~ /^[0-9]+$/ { sum += $NF } END { print sum + 0 }' "$work/reads.log")
        (cd "$work/count" && strace -f -c -o "$work/calls.log" $command >/dev/null)
        calls=$(awk '$NF == "total" { print $(NF - 2) }' "$work/calls.log")
        if [[ -z "$floorBytes" ]]; then
            floorBytes=$bytes
            floorCalls=$calls
            continue
        fi
        local reads seeks
        reads=$(awk '$NF ~ /^(read|pread64|readv|preadv|preadv2)$/ { sum += $4 } END { print sum + 0 }' "$work/calls.log")
        seeks=$(awk '$NF == "lseek" { print $4 }' "$work/calls.log")
        awk -v label="$label" -v name="$program" -v bytes="$bytes" -v calls="$calls" -v fb="$floorBytes" \
            -v fc="$floorCalls" -v reads="$reads" -v seeks="${seeks:-0}" \
            'BEGIN { printf "| %s | %s | %d | %.2f | %d | %.2f | %d | %d |\n", label, name, bytes, bytes / fb,
                     calls, calls / fc, reads, seeks }'
    done
    rm -rf "$work/count"
}

while read -r file disks size; do
    checkSame "$file" "$disks" "$size"
done <"$images/images.txt"

buildFs=$(df -T "$work" | awk 'NR == 2 { print $2 }')
echo "### Machine"
echo
echo "- CPU: $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) cores"
echo "- kernel: $(uname -sr); build file system: $buildFs; /dev/shm: $(df -T /dev/shm | awk 'NR == 2 { print $2 }')"
echo "- hyperfine: $runs runs and $warmup warm-up runs per program in each of two orders"
echo
echo "### Wall time against the floor"
echo
echo "| image, files on | program | wall vs floor | first order / reverse order |"
echo "|---|---|---:|---:|"
line() { sed -n "/^$1 /p" "$images/images.txt"; }
read -r f d s <<<"$(line diska64.d88)"
compareTimes "64 Disk A, $buildFs" "$f" "$d" "$s" "$work/out"
compareTimes "64 Disk A, tmpfs" "$f" "$d" "$s" "$shm/out"
read -r f d s <<<"$(line diska.d88)"
compareTimes "one Disk A, $buildFs" "$f" "$d" "$s" "$work/out"
read -r f d s <<<"$(line other64.d88)"
compareTimes "64 disks of 1.2 MB neither A nor B" "$f" "$d" "$s" "$work/out"
echo
echo "### Bytes read and system calls"
echo
echo "| image | program | bytes read | vs floor | system calls | vs floor | of them reads | lseek |"
echo "|---|---|---:|---:|---:|---:|---:|---:|"
read -r f d s <<<"$(line diska64.d88)"
compareCounts "64 Disk A" "$f" "$d" "$s"
read -r f d s <<<"$(line diska.d88)"
compareCounts "one Disk A" "$f" "$d" "$s"
read -r f d s <<<"$(line other64.d88)"
compareCounts "64 disks of 1.2 MB neither A nor B" "$f" "$d" "$s"
read -r f d s <<<"$(line other64-144.d88)"
compareCounts "64 disks of 1.44 MB neither A nor B" "$f" "$d" "$s"
