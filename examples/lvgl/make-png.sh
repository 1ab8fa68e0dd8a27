#!/bin/sh
# Draws "你好, World! 温度:25°C" with an LVGL font that Quillet exports, through LVGL 9 itself, into a PNG:
# a library is generated from a Chinese font at 16 × 16, the text's characters are extracted with --lvgl,
# and hello.c is built with that font and the build tree's LVGL (the one the tests check fonts with).
#
#   examples/lvgl/make-png.sh [BUILD_DIR [OUT.png]]     (defaults: build, docs/lvgl-hello.png)
#
# Needs LVGL's sources beside the project (../shared/third_party) and fonts-wqy-zenhei or
# fonts-arphic-uming. Extra options for `quillet extract` can be given in QUILLET_LVGL_OPTIONS.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$root/docs/lvgl-hello.png}
lvgl=${QUILLET_THIRD_PARTY:-$root/../shared/third_party}/lvgl-9.5.0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

font=""
for family in "AR PL UMing CN" "WenQuanYi Zen Hei"; do
    if fc-list "$family" | grep -q .; then
        font=$family
        break
    fi
done
if [ -z "$font" ]; then
    echo "make-png.sh: no Chinese font (fonts-wqy-zenhei or fonts-arphic-uming)" >&2
    exit 1
fi

cmake --build "$build" --target quillet lvgl9_oracle
"$build/quillet" generate --font "$font" --size 16x16 --fit -o "$work/lib.bin" >/dev/null
# shellcheck disable=SC2086
"$build/quillet" extract "$work/lib.bin" --text "你好, World! 温度:25°C" --lvgl "$work/hello_font.c" \
    ${QUILLET_LVGL_OPTIONS:-}
cc -std=c99 -O2 -isystem "$lvgl" -isystem "$root/tests/lvgl/oracle/conf9" -DLV_CONF_INCLUDE_SIMPLE \
    "$here/hello.c" "$work/hello_font.c" "$build/tests/lvgl/oracle/liblvgl9_oracle.a" -lm -o "$work/hello"
"$work/hello" "$out"
echo "$out"
