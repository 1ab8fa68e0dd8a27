#!/usr/bin/env bash
# The glyph fit on the reference fonts (scripts/install-reference-fonts.sh), as `quillet generate --fit`
# makes it: for every one installed and cells of 12, 16, 24 and 32 dots, a Markdown table row with the
# fit's character height and offsets, the ideographs U+4E00..U+9FFF the library cuts (the run's own
# count), the printable ASCII and common full-width punctuation it cuts (named), the median ideograph's
# ink rows and the median rows its ink centre sits off the cell's centre (+: below; read back from the
# library by glyph_fit_bench --library), and the run's wall and CPU time.
#
#   bench/fit-reference-table.sh [SIZES...]      default: 12 16 24 32
#
# QUILLET_BUILD names the build folder (default build); it needs the targets quillet and glyph_fit_bench.
# FIT_FONTS, families separated by ':', replaces the list of fonts.
set -euo pipefail
build=${QUILLET_BUILD:-build}
quillet=$build/quillet
stats=$build/glyph_fit_bench
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(12 16 24 32)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fonts=("AR PL UMing CN" "WenQuanYi Zen Hei" "Noto Sans CJK SC" "AR PL UKai CN" "WenQuanYi Micro Hei"
    "WenQuanYi Bitmap Song" "Unifont" "WenQuanYi Zen Hei Sharp")
if [[ -n ${FIT_FONTS:-} ]]; then
    IFS=: read -r -a fonts <<<"$FIT_FONTS"
fi

echo "| font | cell | fit: lfHeight x,y | ideographs clipped | ASCII/punctuation clipped | ink rows | rows off centre | wall s | CPU s |"
echo "|---|---|---|---|---|---|---|---|---|"
for font in "${fonts[@]}"; do
    if ! fc-list ":family=$font" family | grep -q .; then
        echo "| $font | – | not installed | | | | | | |"
        continue
    fi
    for size in "${sizes[@]}"; do
        lib=$scratch/fit.bin
        if ! /usr/bin/time -f '%e %U %S' -o "$scratch/t" \
            "$quillet" generate --font "$font" --size "${size}x$size" --fit -o "$lib" >"$scratch/out" 2>&1; then
            echo "| $font | $size | failed: $(tr '\n' ' ' <"$scratch/out") | | | | | | |"
            continue
        fi
        read -r wall user system <"$scratch/t"
        cpu=$(echo "$user + $system" | bc)
        fitline=$(grep -E '^(适配|无法适配)' "$scratch/out" | head -1)
        # The clipping line follows the fit's.
        clipline=$(grep -A1 -E '^(适配|无法适配)' "$scratch/out" | tail -1)
        height=$(sed -n 's/.*(--font-height \(-[0-9]*\) --offset \([-0-9]*,[-0-9]*\).*/\1 \2/p' <<<"$fitline")
        shrunk=$(sed -n 's/.*比表意文字所需的 \([0-9]*\) px 小.*/ (ideographs alone: \1 px)/p' <<<"$fitline")
        [[ $fitline == 无法适配* ]] && height="$height, **无法适配**"
        if [[ $clipline == 没有字形被裁切* ]]; then
            ideographs=0
        elif [[ $clipline == *其中表意文字* ]]; then
            ideographs=$(sed -n 's/.*其中表意文字 \([0-9,]*\) 个.*/\1/p' <<<"$clipline")
        else
            ideographs=$(sed -n 's/^\([0-9,]*\) 个字形.*/\1/p' <<<"$clipline")
        fi
        share=$(echo "scale=3; 100 * ${ideographs//,/} / 20992" | bc)
        text=$(sed -n 's/.*ASCII 与标点 \([0-9]*\) 个: \([^;)]*\).*/\1: \2/p' <<<"$clipline")
        read -r ink off < <("$stats" --library "$lib")
        printf '| %s | %s | %s%s | %s (%.2f %%) | %s | %s | %s | %s | %s |\n' "$font" "$size" "$height" "$shrunk" \
            "$ideographs" "$share" "${text:-0}" "$ink" "$off" "$wall" "$cpu"
    done
done
