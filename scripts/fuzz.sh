#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs each for a while at the lowest priority, a few at a time. What a run finds goes
# to build-fuzz/artifacts/<target>/; the inputs it discovers to build-fuzz/corpus/<target>/, next to the
# committed corpus in fuzz/corpus/<target>/ that the tests replay.
#
#   scripts/fuzz.sh [-t SECONDS | -r RUNS] [-j PARALLEL] [--minimize-corpus] [TARGET...]
#
#   -t SECONDS          how long each target runs (default 60; 0: build only)
#   -r RUNS             instead, how many inputs each target tries, however long that takes
#   -j PARALLEL         how many targets run at once (default 2)
#   --minimize-corpus   afterwards, replace each committed corpus by the smallest set of its own and the
#                       discovered inputs that reaches every edge they reach (regression-* files stay)
#   TARGET              library_reader extraction hex_text glyph_drawing cp936 arguments base_table
#                       unifont_hex reference_reader (default: all)
#
# Prints one line per target: executions, inputs in the corpus and what was found. Exits 1 when any
# target found a crash, a leak, a timeout or ran out of memory.
set -uo pipefail
cd "$(dirname "$0")/.."

all_targets=(library_reader extraction hex_text glyph_drawing cp936 arguments base_table unifont_hex reference_reader)
seconds=60
runs=0
parallel=2
minimize=0
targets=()
while [ $# -gt 0 ]; do
    case $1 in
    -t) seconds=$2; shift 2 ;;
    -r) runs=$2; seconds=0; shift 2 ;;
    -j) parallel=$2; shift 2 ;;
    --minimize-corpus) minimize=1; shift ;;
    -h|--help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
    esac
done
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
targets_to_run=("${targets[@]}")

# The largest input worth trying per target: a library with a record of the largest glyph (8,160
# bytes) and some text, a drawing of a few dozen rows, a short field, a command line.
max_len() {
    case $1 in
    library_reader) echo 10000 ;;
    extraction) echo 12000 ;;
    glyph_drawing) echo 4096 ;;
    cp936) echo 1024 ;;
    hex_text) echo 64 ;;
    arguments) echo 512 ;;
    base_table) echo 2048 ;;
    unifont_hex) echo 8192 ;;
    reference_reader) echo 10000 ;;
    esac
}

build=build-fuzz
cc=$(command -v clang-14 || command -v clang)
cxx=$(command -v clang++-14 || command -v clang++)
if [ -z "$cc" ] || [ -z "$cxx" ]; then
    echo "clang is needed (apt-get install clang libclang-rt-14-dev)" >&2
    exit 1
fi
if [ ! -f "$build/build.ninja" ]; then
    # Debug with -O1: assertions stay on, and the fuzzers still run at a useful speed.
    CC=$cc CXX=$cxx cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
        -DQUILLET_FUZZ=ON -DQUILLET_WITH_QT=OFF -DQUILLET_TESTS=OFF >/dev/null || exit 1
fi
mkdir -p "$build/logs"
if ! nice -n 19 cmake --build "$build" -j "$parallel" --target "${targets[@]/#/fuzz_}" >"$build/logs/build.log" 2>&1; then
    grep -E -A5 'error|FAILED' "$build/logs/build.log" | head -n 40 >&2
    exit 1
fi

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_target() {
    local t=$1
    mkdir -p "$build/corpus/$t" "$build/artifacts/$t" "$build/logs"
    local limit=(-max_total_time="$seconds")
    [ "$runs" -gt 0 ] && limit=(-runs="$runs")
    nice -n 19 "$build/fuzz_$t" "$build/corpus/$t" "fuzz/corpus/$t" "${limit[@]}" \
        -max_len="$(max_len "$t")" -len_control=0 -timeout=10 -report_slow_units=60 -rss_limit_mb=2048 \
        -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$t/" >"$build/logs/$t.log" 2>&1
}

# -t 0 only builds (and minimizes the corpus when asked).
[ "$seconds" -gt 0 ] || [ "$runs" -gt 0 ] || targets_to_run=()
for t in "${targets_to_run[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
        wait -n
    done
    if [ "$runs" -gt 0 ]; then echo "fuzzing $t for $runs inputs" >&2; else echo "fuzzing $t for ${seconds}s" >&2; fi
    run_target "$t" &
done
wait

status=0
for t in "${targets_to_run[@]}"; do
    log=$build/logs/$t.log
    executed=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" | tail -n 1 | grep -oE '[0-9]+$')
    speed=$(grep -oE 'stat::average_exec_per_sec: +[0-9]+' "$log" | tail -n 1 | grep -oE '[0-9]+$')
    edges=$(grep -oE 'cov: [0-9]+' "$log" | tail -n 1 | grep -oE '[0-9]+$')
    # Slow inputs are noted by libFuzzer but are no fault: on a busy machine any input can be slow.
    found=$(find "$build/artifacts/$t" -type f ! -name 'slow-unit-*' | wc -l)
    corpus=$(find "$build/corpus/$t" "fuzz/corpus/$t" -type f | wc -l)
    echo "$t: ${executed:-?} executions (${speed:-?}/s), ${edges:-?} edges, $corpus inputs in the corpus, $found findings"
    if [ "$found" -gt 0 ] || [ -z "$executed" ]; then
        status=1
        find "$build/artifacts/$t" -type f ! -name 'slow-unit-*' | sed 's/^/    /'
        grep -m1 -E 'ERROR|property does not hold|runtime error' "$log" | sed 's/^/    /'
    fi
done

if [ "$minimize" -eq 1 ]; then
    for t in "${targets[@]}"; do
        kept=$(mktemp -d)
        # Edges only, not their hit counts: the committed corpus stays a few dozen inputs per target.
        nice -n 19 "$build/fuzz_$t" -merge=1 -use_counters=0 -max_len="$(max_len "$t")" "$kept" "fuzz/corpus/$t" \
            "$build/corpus/$t" >"$build/logs/$t-merge.log" 2>&1 || { status=1; rm -rf "$kept"; continue; }
        find "fuzz/corpus/$t" -type f ! -name 'regression-*' -delete
        cp -n "$kept"/* "fuzz/corpus/$t/" 2>/dev/null
        rm -rf "$kept"
        echo "$t: committed corpus now $(find "fuzz/corpus/$t" -type f | wc -l) inputs"
    done
fi
exit $status
