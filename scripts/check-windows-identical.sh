#!/usr/bin/env bash
# The byte-for-byte check: the same library generated from the same font file on Linux and under Wine is
# identical, and so are the TXT, BIN and C extractions from it.
# Usage: scripts/check-windows-identical.sh LINUX_QUILLET WINDOWS_QUILLET_EXE   (Wine set up by the caller:
# WINEPREFIX, WINEPATH)
set -uo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
if [ ! -f "$font" ]; then
    echo "== byte-for-byte check skipped: $font is not installed"
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/linux" "$work/windows"
cp "$font" "$work/linux/font.ttf"
cp "$font" "$work/windows/font.ttf"
run() { # run SIDE ARGS...: the program of that side, in its folder
    local side=$1
    shift
    if [ "$side" = linux ]; then
        (cd "$work/linux" && "$linux" "$@")
    else
        (cd "$work/windows" && wine "$windows" "$@")
    fi
}
status=0
for side in linux windows; do
    run $side generate --font font.ttf --size 16x16 -o lib.bin >"$work/$side.log" 2>&1 || {
        cat "$work/$side.log"
        echo "== generate failed on $side"
        status=1
    }
    run $side extract lib.bin --text "Quillet 字库 0123" --txt a.txt --bin a.bin >>"$work/$side.log" 2>&1 || {
        cat "$work/$side.log"
        echo "== extract (TXT, BIN) failed on $side"
        status=1
    }
    run $side extract lib.bin --text "Quillet 字库 0123" --c a.c >>"$work/$side.log" 2>&1 || {
        cat "$work/$side.log"
        echo "== extract (C) failed on $side"
        status=1
    }
done
for file in lib.bin a.txt a.bin a.c a.h; do
    if [ ! -f "$work/linux/$file" ] && [ ! -f "$work/windows/$file" ]; then
        continue
    fi
    if cmp -s "$work/linux/$file" "$work/windows/$file"; then
        echo "== identical on Linux and Windows: $file ($(stat -c %s "$work/linux/$file") bytes)"
    else
        echo "== DIFFERENT on Linux and Windows: $file"
        status=1
    fi
done
exit $status
