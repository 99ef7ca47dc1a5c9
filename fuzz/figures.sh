#!/bin/bash
# Prints the figures of a campaign fuzz/run.sh ran as a Markdown table: per target the seconds
# run, executions, corpus files and coverage from the last status line of its log, and the files in
# its findings folder by kind (crash, leak, timeout, oom, slow unit).
#
#   fuzz/figures.sh [build folder]        (default build/fuzz)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$(dirname "$here")/build/fuzz}

echo "| target | time (s) | executions | corpus files | coverage (edges) | findings |"
echo "|---|---:|---:|---:|---:|---|"
total_time=0
total_exec=0
total_corp=0
total_find=0
targets=0
for log in "$build"/logs/*.log; do
    case $log in *.smoke.log) continue ;; esac
    t=$(basename "$log" .log)
    # Fork mode's status lines: "#<execs>: cov: <c> ft: <f> corp: <n> exec/s <e> ... time: <s>s ..."
    line=$(grep -E '^#[0-9]+: cov: ' "$log" | tail -1 || true)
    if [ -z "$line" ]; then
        execs=0 cov=0 corp=0 secs=0
    else
        execs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$line")
        cov=$(sed -E 's/.* cov: ([0-9]+) .*/\1/' <<<"$line")
        corp=$(sed -E 's/.* corp: ([0-9]+) .*/\1/' <<<"$line")
        secs=$(sed -E 's/.* time: ([0-9]+)s.*/\1/' <<<"$line")
    fi
    found=""
    n=0
    for kind in crash leak timeout oom slow-unit; do
        k=$(find "$build/findings/$t" -maxdepth 1 -name "$kind-*" 2>/dev/null | wc -l)
        if [ "$k" -gt 0 ]; then
            found="$found${found:+, }$k $kind"
            n=$((n + k))
        fi
    done
    echo "| \`$t\` | $secs | $execs | $corp | $cov | ${found:-none} |"
    targets=$((targets + 1))
    total_time=$((total_time + secs))
    total_exec=$((total_exec + execs))
    total_corp=$((total_corp + corp))
    total_find=$((total_find + n))
done
echo "| $targets targets | $total_time | $total_exec | $total_corp | | $total_find file(s) |"
