#!/usr/bin/env bash
# Starts Quillet on a virtual X server (Xvfb) and saves PNG screenshots of its main window with each of
# its two pages, at 96 dpi and at 144 dpi (the toolkit scaled by 1.5):
#   scripts/screenshot.sh [folder]          default: docs/
# writes main-window.png and editor-page.png (96 dpi), main-window-144dpi.png and editor-page-144dpi.png.
# QUILLET_BUILD names the build folder (default: build/); the program is built there when missing.
# Needs Xvfb, xdotool (to click the second tab) and python3: Xvfb keeps its screen in a file (XWD
# format), which is converted here.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
outdir=${1:-$here/docs}
build=${QUILLET_BUILD:-$here/build}
settle=${QUILLET_SCREENSHOT_WAIT:-4}

if [ ! -x "$build/quillet" ]; then
    [ -f "$build/build.ninja" ] || cmake -S "$here" -B "$build" -G Ninja >/dev/null
    cmake --build "$build" --target quillet >/dev/null
fi
mkdir -p "$outdir"

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
stop() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    app_pid=""
    xvfb_pid=""
}
trap 'stop; rm -rf "$work"' EXIT

# Saves the lit part of the screen as PNG $1 and prints its "left top right bottom"; with those four
# numbers as $2, saves that part instead.
capture() {
    python3 - "$work/Xvfb_screen0" "$1" ${2:-} <<'PY'
import struct, sys, zlib

src, dst = sys.argv[1], sys.argv[2]
data = open(src, "rb").read()
# The XWD header: 25 big-endian 32-bit fields, then the window name up to header_size.
f = struct.unpack(">25I", data[:100])
header_size, width, height = f[0], f[4], f[5]
byte_order, bits_per_pixel, bytes_per_line = f[7], f[11], f[12]
masks = f[14:17]
ncolors = f[19]
pixels = data[header_size + 12 * ncolors:]
if bits_per_pixel != 32:
    sys.exit(f"screenshot: {bits_per_pixel} bits per pixel not handled")

def shift(mask):
    return (mask & -mask).bit_length() - 1

order = "<" if byte_order == 0 else ">"
shifts = [shift(m) for m in masks]
rows = []
for y in range(height):
    line = struct.unpack_from(f"{order}{width}I", pixels, y * bytes_per_line)
    rows.append([tuple((p & m) >> s for m, s in zip(masks, shifts)) for p in line])

# The window is everything that is not the black root window.
# The pointer is parked in the top left corner, which the centred window never reaches.
lit = [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if p != (0, 0, 0) and (x >= 32 or y >= 32)]
if not lit:
    sys.exit("screenshot: nothing on screen")
left = min(x for x, _ in lit); right = max(x for x, _ in lit)
top = min(y for _, y in lit); bottom = max(y for _, y in lit)
if len(sys.argv) == 7:
    left, top, right, bottom = map(int, sys.argv[3:7])

raw = b"".join(b"\0" + bytes(c for p in rows[y][left:right + 1] for c in p) for y in range(top, bottom + 1))

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

png = b"\x89PNG\r\n\x1a\n"
png += chunk(b"IHDR", struct.pack(">IIBBBBB", right - left + 1, bottom - top + 1, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(raw, 9))
png += chunk(b"IEND", b"")
open(dst, "wb").write(png)
print(left, top, right, bottom)
print(f"{dst}: {right - left + 1} x {bottom - top + 1}", file=sys.stderr)
PY
}

# shoot SCALE SUFFIX: one run of the program at that scale, both pages.
shoot() {
    local scale=$1 suffix=$2
    : >"$work/display"
    # -displayfd picks a free display number and writes it once the server is ready; -br gives a black
    # root window, so the window is the only thing on screen that is not black.
    Xvfb -displayfd 3 -screen 0 1600x1200x24 -fbdir "$work" -br -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || { echo "screenshot: Xvfb did not start" >&2; exit 1; }
    local display=":$(head -n1 "$work/display")"

    (cd "$work" && DISPLAY=$display QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale exec "$build/quillet") &
    app_pid=$!
    sleep "$settle"
    kill -0 "$app_pid" 2>/dev/null || { echo "screenshot: quillet ended early" >&2; exit 1; }

    local bounds left top
    # The pointer off the window, so that no hover colour or tip shows.
    DISPLAY=$display xdotool mousemove 0 0
    sleep 0.5
    bounds=$(capture "$outdir/main-window$suffix.png")
    # The second tab, " 字库修改 ", in window pixels at 96 dpi: the tab row starts at (14, 184).
    read -r left top _ <<<"$bounds"
    local x y
    x=$(python3 -c "print(round($left + 140 * $scale))")
    y=$(python3 -c "print(round($top + 196 * $scale))")
    DISPLAY=$display xdotool mousemove "$x" "$y" click 1
    # Off the window again; the window's part of the screen only.
    DISPLAY=$display xdotool mousemove 0 0
    sleep 1
    capture "$outdir/editor-page$suffix.png" "$bounds" >/dev/null
    stop
}

shoot 1 ""
shoot 1.5 "-144dpi"
