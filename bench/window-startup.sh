#!/usr/bin/env bash
# From launching the window to its main window mapped and first painted, under an Xvfb of its own:
# bench/WindowStartup.cpp starts the real executable ROUNDS times (default 15) and prints each run and
# the medians, with the load average before and after.
#
#   bench/window-startup.sh [ROUNDS]
#
# QUILLET_BUILD names the build folder (default build). QUILLET_BENCH_PRIORITY=1 (root only) runs the
# X server and the program ahead of everything else on the machine (bench/priority.sh), which stands in
# for a quiet machine when other work keeps the cores busy.
set -euo pipefail
here=$(dirname "$0")
[[ ${QUILLET_BENCH_PRIORITY:-0} == 1 && ${QUILLET_BENCH_PRIORITISED:-0} != 1 ]] && exec "$here/priority.sh" "$0" "$@"
build=${QUILLET_BUILD:-build}
rounds=${1:-15}
display=:$((90 + RANDOM % 100))
# -noreset: the server keeps running between the runs rather than restarting when the last one closes.
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)${QUILLET_BENCH_PRIORITISED:+, run ahead of other work}"
run() { DISPLAY=$display env -u QT_QPA_PLATFORM "$build/window_startup" "$@" 2> >(grep -v XDG_RUNTIME_DIR >&2); }
# One run first, not counted: it brings the program and its libraries into the page cache.
run --runs 1 "$build/quillet" >/dev/null
run --runs "$rounds" "$build/quillet"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
