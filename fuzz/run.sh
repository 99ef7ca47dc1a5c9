#!/bin/bash
# Builds the fuzz targets and runs each for a given time, several at once, at low priority.
#
#   fuzz/run.sh [-t seconds] [-j parallel] [-b build folder] [target...]
#
# Targets are the fuzz/fuzz_<name>.cpp names without "fuzz_" (default: all). Corpora grow under
# <build>/corpus/<target> (seeded by fuzz_seeds), inputs that fail land in
# <build>/findings/<target>/, logs in <build>/logs/<target>.log. A target keeps running after a
# finding (fork mode), so one run reports all it finds. Not part of CI.
set -eu

seconds=600
parallel=3
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build="$root/build/fuzz"
while getopts "t:j:b:" opt; do
    case $opt in
        t) seconds=$OPTARG ;;
        j) parallel=$OPTARG ;;
        b) build=$OPTARG ;;
        *) echo "usage: $0 [-t seconds] [-j parallel] [-b build folder] [target...]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1 \
    -DLM_SANITIZE=ON -DLM_TESTS=OFF -DLM_FUZZ=ON >/dev/null
nice cmake --build "$build" -j "$parallel"

if [ $# -eq 0 ]; then
    set -- $(cd "$here" && ls fuzz_*.cpp | sed 's/^fuzz_//; s/\.cpp$//')
fi

seeds="$build/seeds"
rm -rf "$seeds"
"$build/fuzz/fuzz_seeds" "$seeds"
export LM_FUZZ_TMP="$build/work"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p "$build/logs" "$LM_FUZZ_TMP"

run_one() {
    t=$1
    mkdir -p "$build/corpus/$t" "$build/findings/$t"
    [ -d "$seeds/$t" ] && cp -n "$seeds/$t"/* "$build/corpus/$t"/ 2>/dev/null || true
    echo "fuzz_$t: ${seconds}s"
    nice -n 10 "$build/fuzz/fuzz_$t" "$build/corpus/$t" \
        -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10 \
        -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -artifact_prefix="$build/findings/$t/" >"$build/logs/$t.log" 2>&1 || true
    n=$(ls "$build/findings/$t" | wc -l)
    echo "fuzz_$t: done, $n finding file(s) in $build/findings/$t"
}

# Up to $parallel targets at once.
running=0
for t in "$@"; do
    run_one "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait -n 2>/dev/null || wait
        running=$((running - 1))
    fi
done
wait
rm -rf "$LM_FUZZ_TMP"
