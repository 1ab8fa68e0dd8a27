#!/usr/bin/env bash
# The Windows build's tests: cross-builds quillet.exe and the Qt-free test programs (scripts/build-windows.sh),
# runs the core, cli, extract, editor and interchange suites as Windows programs under Wine, then the
# window's start-up test offscreen, then the byte-for-byte check against the Linux program
# (scripts/check-windows-identical.sh, when build/quillet exists).
# Where the Windows SDK or Wine cannot be had it says so and exits 0: a skip, not a failure.
# Usage: scripts/test-windows.sh [BUILD_DIR]   (default build-win)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-win}
start=$(date +%s)

if [ -z "${QUILLET_WINDOWS_SDK:-}" ] && [ ! -f ../shared/windows-sdk/qt6-mingw64-sdk.tar.xz ] &&
    [ ! -f "$build/sdk/qt6/.unpacked" ]; then
    echo "== Windows build skipped: no Windows SDK (QUILLET_WINDOWS_SDK unset, ../shared/windows-sdk absent)"
    exit 0
fi
if ! scripts/install-deps.sh wine wine64 xvfb xauth >/dev/null 2>&1 || ! command -v wine >/dev/null; then
    echo "== Windows tests skipped: Wine cannot be installed here"
    exit 0
fi

scripts/build-windows.sh "$build" >"$build.log" 2>&1
case $? in
0) ;;
2)
    echo "== Windows build skipped: $(tail -n 1 "$build.log")"
    exit 0
    ;;
*)
    tail -n 40 "$build.log"
    echo "== Windows build failed (log: $build.log)"
    exit 1
    ;;
esac
build=$(cd "$build" && pwd)
sdk=$(cat "$build/sdk-path")
echo "== Windows build: $(($(date +%s) - start)) s"

# A Wine prefix of our own, made once; the SDK's DLLs (Qt, the MinGW runtime) on the programs' path.
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPATH="Z:${sdk//\//\\}\\bin"
if [ ! -d "$WINEPREFIX/drive_c" ]; then
    wine wineboot -i >/dev/null 2>&1
    wineserver -w
fi

status=0
# Each suite is one ctest entry, run through Wine as the cross-compiling emulator.
ctest --test-dir "$build/quillet" --output-on-failure -j 2 \
    -R '^(core|cli|extract|editor|interchange)_tests$' || status=1

# The window starts and shows itself offscreen (Wine hides QT_* variables: WINEQT_* reach the program).
export WINEQT_QPA_PLATFORM=offscreen WINEQT_QPA_FONTDIR='Z:\usr\share\fonts\truetype' WINEQT_FORCE_STDERR_LOGGING=1
if ! wine "$build/quillet/app_tests.exe" startState switchingTabs >"$build/app-smoke.log" 2>&1 ||
    ! grep -q "Totals: .* 0 failed" "$build/app-smoke.log"; then
    cat "$build/app-smoke.log"
    echo "== the window's start-up test failed under Wine"
    status=1
else
    grep "Totals" "$build/app-smoke.log"
fi
unset WINEQT_QPA_PLATFORM WINEQT_QPA_FONTDIR WINEQT_FORCE_STDERR_LOGGING

if [ -x build/quillet ]; then
    scripts/check-windows-identical.sh build/quillet "$build/quillet/quillet.exe" || status=1
fi
wineserver -k 2>/dev/null || true
echo "== Windows tests: $(($(date +%s) - start)) s in all, status $status"
exit $status
