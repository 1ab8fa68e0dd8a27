#!/usr/bin/env bash
# Builds hello.c with a font Quillet exports for u8g2 and runs it: the text drawn by u8g2 as a PNG.
#
#   examples/u8g2/build.sh [OUT.png]
#
# QUILLET      the quillet program (default: build/quillet)
# U8G2_DIR     u8g2's sources (default: ../shared/third_party/u8g2-2.37.1 beside the project)
# LIBRARY      the library to take the glyphs from (default: one generated from AR PL UMing CN, 16 x 16;
#              the default --advance auto gives Latin half the cell where it fits and its ink where not)
# WORK         where the font, the program and the library go (default: a temporary folder)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="${1:-$root/docs/u8g2-hello.png}"
quillet="${QUILLET:-$root/build/quillet}"
u8g2="${U8G2_DIR:-$root/../shared/third_party/u8g2-2.37.1}"
if [ ! -f "$u8g2/csrc/u8g2.h" ]; then
    echo "u8g2 not found at $u8g2 (set U8G2_DIR)" >&2
    exit 77
fi
work="${WORK:-$(mktemp -d)}"
mkdir -p "$work"
library="${LIBRARY:-$work/uming16.bin}"
if [ ! -f "$library" ]; then
    "$quillet" generate --font "AR PL UMing CN" --size 16x16 --fit -o "$library" > /dev/null
fi
"$quillet" extract "$library" --text "你好, World! 温度:25°C" --u8g2 "$work/hello_font.c" --u8g2-name hello_font > /dev/null
csrc="$u8g2/csrc"
# The font file under the strictest flags; u8g2's own files as they come.
cc -std=c99 -Wall -Wextra -Werror -pedantic -I "$csrc" -c "$work/hello_font.c" -o "$work/hello_font.o"
cc -std=c99 -O1 -I "$csrc" -o "$work/hello" "$here/hello.c" "$work/hello_font.o" \
    "$csrc"/u8g2_buffer.c "$csrc"/u8g2_font.c "$csrc"/u8g2_hvline.c "$csrc"/u8g2_intersection.c "$csrc"/u8g2_kerning.c \
    "$csrc"/u8g2_ll_hvline.c "$csrc"/u8g2_setup.c "$csrc"/u8x8_8x8.c "$csrc"/u8x8_byte.c "$csrc"/u8x8_cad.c "$csrc"/u8x8_capture.c \
    "$csrc"/u8x8_display.c "$csrc"/u8x8_gpio.c "$csrc"/u8x8_setup.c "$csrc"/u8x8_u16toa.c -lz
"$work/hello" "$out"
echo "$out"
