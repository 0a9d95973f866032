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
#     1.44 MB (eighteen 512-byte sectors a track);
#   - the crafted images, a Disk A whose tracks 28 to 32 start at the disk's
#     end, followed by 1 or 16 MiB of headers that end no search (its
#     sectors never found, or found late): d88cut against read_blocks, which
#     reads as many bytes as d88cut did in 4 KiB blocks.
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
cmake --build build/bench --target d88cut d88cut_floor make_bench_images read_blocks >/dev/null

work=$root/build/bench/compare
images=$work/images
rm -rf "$work"
mkdir -p "$work"
build/bench/bench/make_bench_images "$images"
d88cut=$root/build/bench/tool/d88cut
floor=$root/build/bench/bench/d88cut_floor
blocks=$root/build/bench/bench/read_blocks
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

# The crafted images: d88cut's read calls and the bytes they brought, then
# its wall time against read_blocks reading as many bytes in 4 KiB blocks,
# both orders. The earlier d88cut is timed beside them on the 1 MiB images;
# on the 16 MiB ones it takes seconds a run, so it is timed once, apart.
craftedRuns=10
craftedWarmup=2
if [[ $runs -lt 10 ]]; then
    craftedRuns=$runs
    craftedWarmup=$warmup
fi
meanOfRun() { awk -F, 'NR == 2 { print $2 }' "$1"; }
echo
echo "### Crafted images: searches past their tracks' end"
echo
echo "| image | program | wall vs read_blocks | first order / reverse order | read calls | bytes read | average read |"
echo "|---|---|---:|---:|---:|---:|---:|"
while read -r file; do
    image=$images/$file
    # The results must be the earlier d88cut's, where it is measured.
    big=0
    if [[ $(stat -c %s "$image") -gt $((4 * 1024 * 1024)) ]]; then
        big=1
    fi
    craftedPrograms=(d88cut)
    if [[ -n "$before" && ( $big -eq 0 || $runs -ge 10 ) ]]; then
        craftedPrograms+=(before)
    fi
    mkdir -p "$work/check"
    for program in "${craftedPrograms[@]}"; do
        mkdir -p "$work/check/$program"
        (cd "$work/check/$program" && $(commandFor "$program" "$file" 0 0) >stdout)
    done
    if [[ -d "$work/check/before" ]] && ! diff -r "$work/check/d88cut" "$work/check/before" >/dev/null; then
        echo "compare.sh: the earlier d88cut leaves something else on $file" >&2
        exit 1
    fi
    rm -rf "$work/check"
    unset readCalls readBytes
    declare -A readCalls=() readBytes=()
    mkdir -p "$work/count"
    for program in "${craftedPrograms[@]}"; do
        if [[ $program == before && ( $big -eq 1 || $file == late-* ) ]]; then
            continue  # millions of calls: strace would take many minutes
        fi
        (cd "$work/count" && strace -f -qq -e trace=read,pread64,readv,preadv,preadv2 -o "$work/reads.log" \
            $(commandFor "$program" "$file" 0 0) >/dev/null)
        readCalls[$program]=$(grep -c . "$work/reads.log")
        readBytes[$program]=$(awk '$NF ~ /^[0-9]+$/ { sum += $NF } END { print sum + 0 }' "$work/reads.log")
    done
    rm -rf "$work/count"
    floorCommand="$blocks $image ${readBytes[d88cut]}"
    forward=(-n d88cut "$(commandFor d88cut "$file" 0 0)" -n floor "$floorCommand")
    backward=(-n floor "$floorCommand" -n d88cut "$(commandFor d88cut "$file" 0 0)")
    if [[ -n "$before" && $big -eq 0 ]]; then
        forward+=(-n before "$(commandFor before "$file" 0 0)")
        backward=(-n before "$(commandFor before "$file" 0 0)" "${backward[@]}")
    fi
    mkdir -p "$work/out"
    saveRuns=$runs saveWarmup=$warmup
    runs=$craftedRuns warmup=$craftedWarmup
    timeOrder "$work/out" "$work/forward.csv" "${forward[@]}"
    timeOrder "$work/out" "$work/backward.csv" "${backward[@]}"
    runs=$saveRuns warmup=$saveWarmup
    fa=$(meanOf "$work/forward.csv" floor)
    fb=$(meanOf "$work/backward.csv" floor)
    shown=(d88cut)
    if [[ -n "$before" && $big -eq 0 ]]; then
        shown+=(before)
    fi
    for program in "${shown[@]}"; do
        a=$(meanOf "$work/forward.csv" "$program")
        b=$(meanOf "$work/backward.csv" "$program")
        calls=${readCalls[$program]:-}
        bytes=${readBytes[$program]:-}
        awk -v label="$file" -v name="$program" -v a="$a" -v b="$b" -v fa="$fa" -v fb="$fb" -v calls="$calls" \
            -v bytes="$bytes" 'BEGIN {
                average = calls > 0 ? sprintf("%.0f", bytes / calls) : "-"
                printf "| %s | %s | %.2f | %.2f / %.2f | %s | %s | %s |\n", label, name, (a + b) / (fa + fb),
                       a / fa, b / fb, calls, bytes, average }'
    done
    if [[ -n "$before" && $big -eq 1 && $runs -ge 10 ]]; then
        # One run of the earlier d88cut, against d88cut's mean.
        runs=1 warmup=0
        timeOrder "$work/out" "$work/once.csv" -n before "$(commandFor before "$file" 0 0)"
        runs=$saveRuns warmup=$saveWarmup
        awk -v label="$file" -v once="$(meanOfRun "$work/once.csv")" -v a="$(meanOf "$work/forward.csv" d88cut)" \
            -v b="$(meanOf "$work/backward.csv" d88cut)" -v fa="$fa" -v fb="$fb" \
            'BEGIN { printf "| %s | before (one run, %.1f s) | %.0f | - | - | - | - |\n", label, once,
                     once * 2 / (fa + fb) }'
    fi
    rm -rf "${work:?}/out"
done <"$images/crafted.txt"
