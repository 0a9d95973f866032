# shellcheck shell=bash
# Shell functions of the collection benchmarks (collection.sh, zipped.sh),
# sourced by them.

# Exits with a note unless every program given after the script's name is
# built.
require_built() {
    local name=$1 program
    shift
    for program in "$@"; do
        if [ ! -x "$program" ]; then
            echo "$name: $program is missing; build it first (see the top of this script)" >&2
            exit 1
        fi
    done
}

# Makes the scratch folder $scratch, named after the benchmark, and removes
# it when the script ends.
make_scratch() {
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/d88info-$1-XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
}

# The processor, the kernel and the scratch folder's file system, beside the
# figures.
show_machine() {
    echo "== the machine"
    lscpu | grep -E '^(Model name|CPU\(s\)|Thread)' || true
    echo "kernel $(uname -r), scratch file system $(df -T "$scratch" | awk 'NR == 2 { print $2 }')"
}
