#!/usr/bin/env bash
# Builds the fuzzers (preset fuzz), writes the seed corpora (images, and
# archives for the archive fuzzers and d88info's: the LZH one's also of jlha
# in every header level and method, where jlha is installed) and runs each
# harness for SECONDS (default 60). Fails on any finding: a crash, a
# sanitizer report, an input that runs longer than its time limit, or
# running out of memory.
#
#   fuzz/run.sh [SECONDS]          one process per harness
#   FUZZ_JOBS=7 fuzz/run.sh 600    seven processes per harness (libFuzzer -fork)
#   FUZZ_HARNESSES=d88_reader_fuzzer fuzz/run.sh 600
#                                  only the harnesses named (default: all five)
#   FUZZ_TIMEOUT=5 fuzz/run.sh     the time limit of every input, in seconds
#                                  (default 2: a slow input is a finding)
#
# The cutting harness runs on inputs of up to 1 MiB, and its seeds add two
# images of 1 MiB whose searches walk on past their tracks' end. d88info's
# harness runs on inputs of up to 3 MiB, which its largest seed, a ZIP
# archive of 65,537 entries, needs whole, and takes as its seeds the images,
# the archives of both kinds and its own large seeds: images past 1 and
# 2 MiB, and a Disk A past 1 MiB in an LZH archive, stored and, where jlha
# is installed, compressed.
#
# The corpus grows in build/fuzz/fuzz/corpus/ and is kept between runs;
# findings land in build/fuzz/fuzz/findings/.
set -euo pipefail
seconds=${1:-60}
jobs=${FUZZ_JOBS:-1}
timeout=${FUZZ_TIMEOUT:-2}
read -r -a harnesses <<<"${FUZZ_HARNESSES:-d88_reader_fuzzer d88cut_fuzzer d88_zip_fuzzer d88info_fuzzer d88_lzh_fuzzer}"
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

out=$root/build/fuzz/fuzz
rm -rf "$out/seeds" "$out/large-seeds" "$out/info-large-seeds" "$out/zip-seeds" "$out/lzh-seeds"
"$out/make_seed_corpus" "$out/seeds" "$out/large-seeds" "$out/info-large-seeds"
"$out/make_zip_seed_corpus" "$out/zip-seeds"
"$out/make_lzh_seed_corpus" "$out/lzh-seeds" "$out/info-large-seeds"
if command -v jlha >/dev/null; then
    # A small image and a text, in every level and method.
    lzhIn=$out/lzh-seeds/in
    mkdir -p "$lzhIn"
    image=$(find "$out/seeds" -type f -size -8k | sort | head -n 1)
    cp "$image" "$lzhIn/image.d88"
    printf 'T28 R07 %.0s' {1..300} >"$lzhIn/notes.txt"
    for level in 0 1 2; do
        for method in o5 o6 o7 z; do
            (cd "$lzhIn" && jlha "a$level$method" "../jlha-level$level-$method.lzh" image.d88 notes.txt >/dev/null)
        done
    done
    rm -rf "$lzhIn"
    (cd "$out/info-large-seeds" && jlha a2o7 full-disk-a.lzh full-disk-a.d88 >/dev/null)
else
    echo "fuzz/run.sh: jlha is not installed; the LZH seeds are stored members only" >&2
fi
# The harnesses write an image file for every input: keep it in memory.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then
    export TMPDIR=/dev/shm
fi

status=0
for harness in "${harnesses[@]}"; do
    if [[ ! -x "$out/$harness" ]]; then
        echo "fuzz/run.sh: no harness $harness" >&2
        exit 2
    fi
    corpus=$out/corpus/$harness
    findings=$out/findings/$harness
    mkdir -p "$corpus" "$findings"
    echo "== $harness: $seconds s, $jobs process(es)"
    options=(-max_total_time="$seconds" -timeout="$timeout" -report_slow_units="$timeout" -rss_limit_mb=2048
             -artifact_prefix="$findings/" -print_final_stats=1)
    seeds=("$out/seeds")
    if [[ $harness == d88cut_fuzzer ]]; then
        options+=(-max_len=1048576)
        seeds+=("$out/large-seeds")
    elif [[ $harness == d88_zip_fuzzer ]]; then
        seeds=("$out/zip-seeds")
    elif [[ $harness == d88info_fuzzer ]]; then
        options+=(-max_len=3145728)
        seeds+=("$out/zip-seeds" "$out/lzh-seeds" "$out/info-large-seeds")
    elif [[ $harness == d88_lzh_fuzzer ]]; then
        seeds=("$out/lzh-seeds")
    fi
    if ((jobs > 1)); then
        options+=(-fork="$jobs" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0)
    fi
    # Paths are absolute: the cutting harness works in a scratch directory.
    log=$out/$harness.log
    if ! "$out/$harness" "${options[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
        status=1
    fi
    grep -E '^#[0-9]+' "$log" | tail -n 1 || true
    grep -E '^(Done [0-9]+ runs|stat::number_of_executed_units)' "$log" || true
    if compgen -G "$findings/*" >/dev/null; then
        status=1
    fi
    if ((status != 0)); then
        echo "!! $harness found a problem; see $log and $findings" >&2
        tail -n 40 "$log" >&2
        exit 1
    fi
done
echo "== no findings"
