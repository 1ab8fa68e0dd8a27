#!/usr/bin/env bash
# `quillet generate` against the FreeType floor (bench/FreeTypeFloor.cpp) in one run, each measured in
# turn ROUNDS times (default 5) so that load from other work falls on all of them alike. Prints, per
# case, the median CPU time (user + system, all threads) and wall time, and both as multiples of the
# floor's medians, with the load average before and after.
#
#   bench/generate-vs-floor.sh [FACE] [WxH] [ROUNDS]      default: 宋体 24x24 5
#
# QUILLET_BUILD names the build folder (default build). QUILLET_BENCH_PRIORITY=1 (root only) runs every
# case ahead of all other work on the machine (bench/priority.sh), which stands in for a quiet machine
# when other work keeps the cores busy.
set -euo pipefail
here=$(dirname "$0")
[[ ${QUILLET_BENCH_PRIORITY:-0} == 1 && ${QUILLET_BENCH_PRIORITISED:-0} != 1 ]] && exec "$here/priority.sh" "$0" "$@"
build=${QUILLET_BUILD:-build}
face=${1:-宋体}
size=${2:-24x24}
rounds=${3:-5}
height=${size#*x}
quillet=$build/quillet
floor=$build/freetype_floor
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

IFS=$'\t' read -r file index pw ph < <("$floor" --resolve "$face" "$height")
echo "face $face, cell $size: $file (face $index), $pw x $ph px; load: $(cut -d' ' -f1-3 /proc/loadavg)${QUILLET_BENCH_PRIORITISED:+, run ahead of other work}"
# The fit draws at a size of its own: its floor is the same loop at that size.
fitHeight=$("$quillet" generate --font "$face" --size "$size" --fit -o "$scratch/fit.bin" |
    sed -n 's/.*(--font-height \(-[0-9]*\) .*/\1/p')
IFS=$'\t' read -r _ _ fpw fph < <("$floor" --resolve "$face" "$fitHeight")
echo "the fit: lfHeight $fitHeight, $fpw x $fph px"

declare -A cpu wall
cases=(floor plain plain-jobs1 plain-jobs2 floor-fit fit)
command_of() {
    case $1 in
    floor) cmd=("$floor" "$file" "$index" "$pw" "$ph" "$scratch/floor.bin") ;;
    floor-fit) cmd=("$floor" "$file" "$index" "$fpw" "$fph" "$scratch/floor-fit.bin") ;;
    plain) cmd=("$quillet" generate --font "$face" --size "$size" -o "$scratch/plain.bin") ;;
    plain-jobs1) cmd=("$quillet" generate --font "$face" --size "$size" --jobs 1 -o "$scratch/j1.bin") ;;
    plain-jobs2) cmd=("$quillet" generate --font "$face" --size "$size" --jobs 2 -o "$scratch/j2.bin") ;;
    fit) cmd=("$quillet" generate --font "$face" --size "$size" --fit -o "$scratch/fit.bin") ;;
    esac
}
for ((r = 0; r < rounds; ++r)); do
    for c in "${cases[@]}"; do
        command_of "$c"
        /usr/bin/time -f '%e %U %S' -o "$scratch/t" "${cmd[@]}" >/dev/null 2>&1
        read -r e u s <"$scratch/t"
        wall[$c]+="$e "
        cpu[$c]+="$(echo "$u + $s" | bc) "
    done
done
median() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
fc=$(echo "${cpu[floor]}" | median)
fw=$(echo "${wall[floor]}" | median)
printf '%-12s %8s %8s %8s %8s\n' case cpu_s wall_s cpu/floor wall/floor
for c in "${cases[@]}"; do
    if [[ $c == fit ]]; then # against the floor at the fit's own size
        fc=$(echo "${cpu[floor-fit]}" | median)
        fw=$(echo "${wall[floor-fit]}" | median)
    fi
    mc=$(echo "${cpu[$c]}" | median)
    mw=$(echo "${wall[$c]}" | median)
    printf '%-12s %8.2f %8.2f %8.2f %8.2f\n' "$c" "$mc" "$mw" "$(echo "$mc / $fc" | bc -l)" "$(echo "$mw / $fw" | bc -l)"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
