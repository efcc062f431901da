#!/usr/bin/env bash
# Builds the fuzz preset and runs every libFuzzer target for SECONDS each.
#
#   fuzz/run-fuzzers.sh SECONDS [TARGET...]
#
# Each target first replays its seed corpus (fuzz/corpus/<target>/, where every fixed finding is
# kept as a regression input), then fuzzes a working copy of it in fuzz/corpus-work/<target>/;
# crashing inputs land in fuzz/artifacts/<target>/. Both folders are ignored by git. SECONDS=0
# replays the seeds only. RODOZEZ_FUZZ_JOBS=2 runs two targets at a time (the default is one).
# Prints each target's executions per second and exits non-zero when any target found something.
set -uo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
    echo "usage: $0 SECONDS [TARGET...]" >&2
    exit 2
fi
seconds=$1
shift
all_targets=(log_fields_fuzzer report_text_fuzzer date_time_fuzzer log_summation_fuzzer
             log_summation_paths_fuzzer summary_fuzzer summary_paths_fuzzer)
targets=("${@:-${all_targets[@]}}")
jobs=${RODOZEZ_FUZZ_JOBS:-1}

cmake --preset fuzz >/dev/null || exit 1
cmake --build --preset fuzz -j 2 --target "${targets[@]}" >/dev/null || {
    echo "fuzz build failed" >&2
    exit 1
}

bin=build/fuzz/fuzz
work=fuzz/corpus-work
artifacts=fuzz/artifacts
logs=$work/logs
mkdir -p "$logs"

# Runs one target and writes its one-line summary to $logs/<target>.summary.
run_target() {
    local target=$1 seeds=fuzz/corpus/$1 log=$logs/$1.log
    mkdir -p "$work/$target" "$artifacts/$target"
    rm -f "$artifacts/$target"/*
    local flags=(-dict=fuzz/rodozez.dict -timeout=10 -rss_limit_mb=2048
                 -artifact_prefix="$artifacts/$target/" -print_final_stats=1)

    # Replay: every seed once, so a fixed finding that comes back fails at once.
    if ! "$bin/$target" "${flags[@]}" -runs=0 "$seeds" >"$log" 2>&1; then
        echo "$target: FOUND on replaying the seed corpus (see $log, $artifacts/$target/)" \
            >"$logs/$target.summary"
        return
    fi
    if [ "$seconds" -eq 0 ]; then
        echo "$target: seed corpus replayed, clean" >"$logs/$target.summary"
        return
    fi

    local status=0
    "$bin/$target" "${flags[@]}" -max_total_time="$seconds" "$work/$target" "$seeds" \
        >"$log" 2>&1 || status=$?
    local runs rate
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    if [ "$status" -ne 0 ] || [ -n "$(ls -A "$artifacts/$target")" ]; then
        echo "$target: FOUND after ${runs:-?} runs: $(ls "$artifacts/$target" | head -3 | tr '\n' ' ')(see $log)" \
            >"$logs/$target.summary"
    else
        echo "$target: ${seconds} s, ${runs:-?} runs, ${rate:-?} exec/s, nothing found" \
            >"$logs/$target.summary"
    fi
}

running=0
for target in "${targets[@]}"; do
    run_target "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

found=0
for target in "${targets[@]}"; do
    cat "$logs/$target.summary"
    grep -q FOUND "$logs/$target.summary" && found=1
done
exit $found
