#!/bin/bash
# Builds the fuzz targets and runs each for a given time, several at once, at low priority.
#
#   fuzz/run.sh [-t seconds] [-j parallel] [-b build folder] [-s] [-r] [target...]
#
# Targets are the fuzz/fuzz_<name>.cpp names without "fuzz_" (default: all; named ones alone are
# built). Corpora grow under
# <build>/corpus/<target> (seeded by fuzz_seeds), inputs that fail land in
# <build>/findings/<target>/, logs in <build>/logs/<target>.log. A target keeps running after a
# finding (fork mode), so one run reports all it finds. With -s (smoke) each target only runs its
# seeds once, and the script fails when any target fails on them. With -r (smoke only) the targets
# are built in the sanitizer test build (g++, build/test unless -b names another) into one program,
# fuzz_replay, whose main replays their seeds instead of libFuzzer: the libraries the tests built
# serve again; that build's LM_FUZZ is set back to what its cache held when the script ends, so later
# test builds do not build the fuzz targets. The build runs $CMAKE_BUILD_PARALLEL_LEVEL jobs where
# that is set, else as many as targets run at once (-j).
set -eu

seconds=600
parallel=3
smoke=0
replay=0
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=
while getopts "t:j:b:sr" opt; do
    case $opt in
        t) seconds=$OPTARG ;;
        j) parallel=$OPTARG ;;
        b) build=$OPTARG ;;
        s) smoke=1 ;;
        r) replay=1 smoke=1 ;;
        *) echo "usage: $0 [-t seconds] [-j parallel] [-b build folder] [-s] [-r] [target...]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if [ -z "$build" ]; then
    build="$root/build/fuzz"
    [ "$replay" -eq 1 ] && build="$root/build/test"
fi
build=$(mkdir -p "$build" && cd "$build" && pwd)

# What the script leaves behind: its scratch folder goes, the test build's LM_FUZZ is as it was.
scratch=
fuzz_was=
cleanup() {
    if [ -n "$scratch" ]; then
        rm -rf "$scratch"
    fi
    if [ -n "$fuzz_was" ]; then
        cmake -S "$root" -B "$build" -DLM_FUZZ="$fuzz_was" >/dev/null || true
    fi
}
trap cleanup EXIT

if [ "$replay" -eq 1 ]; then
    # The test build's own configuration (scripts/test), the fuzz targets added for this run.
    fuzz_was=$(sed -n 's/^LM_FUZZ:BOOL=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
    fuzz_was=${fuzz_was:-OFF}
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLM_SANITIZE=ON -DLM_TESTS=ON \
        -DLM_FUZZ=ON >/dev/null
else
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1 \
        -DLM_SANITIZE=ON -DLM_TESTS=OFF -DLM_FUZZ=ON >/dev/null
fi
# The default target (the fuzz targets and the demo tree the game's targets play), or with targets
# named in a libFuzzer build just those and the seed writer (each target is a program of its own).
if [ $# -eq 0 ] || [ "$replay" -eq 1 ]; then
    nice cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$parallel}"
else
    nice cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$parallel}" --target fuzz_seeds $(printf 'fuzz_%s ' "$@")
fi

if [ $# -eq 0 ]; then
    set -- $(cd "$here" && ls fuzz_*.cpp | sed 's/^fuzz_//; s/\.cpp$//')
fi

# Scratch files in memory where the machine has it: the game's targets copy the demo tree and write
# profiles durably, which costs a disk dearly.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export LM_FUZZ_TMP=$(mktemp -d /dev/shm/lm-fuzz-run.XXXXXX)
else
    export LM_FUZZ_TMP="$build/work"
fi
scratch=$LM_FUZZ_TMP
seeds="$build/seeds"
rm -rf "$seeds"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
"$build/fuzz/fuzz_seeds" "$seeds"
# The replay main has no limits of its own: the allocator refuses what libFuzzer's limit would.
if [ "$replay" -eq 1 ]; then
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:max_allocation_size_mb=512:allocator_may_return_null=0}"
else
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
fi
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p "$build/logs" "$LM_FUZZ_TMP"

run_one() {
    t=$1
    # The target's program and its first arguments.
    if [ "$replay" -eq 1 ]; then
        program=("$build/fuzz/fuzz_replay" "$t")
    else
        program=("$build/fuzz/fuzz_$t")
    fi
    if [ "$smoke" -eq 1 ]; then
        if timeout -k 10 600 "${program[@]}" "$seeds/$t" -runs=0 -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=60 \
            >"$build/logs/$t.smoke.log" 2>&1; then
            echo "fuzz_$t: seeds pass"
        else
            echo "fuzz_$t: FAILED on its seeds, see $build/logs/$t.smoke.log"
            return 1
        fi
        return 0
    fi
    mkdir -p "$build/corpus/$t" "$build/findings/$t"
    [ -d "$seeds/$t" ] && cp -n "$seeds/$t"/* "$build/corpus/$t"/ 2>/dev/null || true
    # A target's dictionary (fuzz/<target>.dict): words the fuzzer inserts whole.
    dict=()
    [ -f "$here/$t.dict" ] && dict=(-dict="$here/$t.dict")
    echo "fuzz_$t: ${seconds}s"
    # An input of the game's targets plays a level in a second or two; 25 s is a hang on a busy machine.
    nice -n 10 "${program[@]}" "$build/corpus/$t" "${dict[@]}" \
        -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=25 \
        -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -artifact_prefix="$build/findings/$t/" >"$build/logs/$t.log" 2>&1 || true
    n=$(ls "$build/findings/$t" | wc -l)
    echo "fuzz_$t: done, $n finding file(s) in $build/findings/$t"
}

# Up to $parallel targets at once; the status counts the failed ones (smoke runs).
failed=0
running=0
for t in "$@"; do
    run_one "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait -n || failed=$((failed + 1))
        running=$((running - 1))
    fi
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=$((failed + 1))
    running=$((running - 1))
done
if [ "$failed" -ne 0 ]; then
    echo "$failed target(s) failed" >&2
    exit 1
fi
