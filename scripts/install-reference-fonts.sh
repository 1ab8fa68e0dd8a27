#!/usr/bin/env bash
# Installs the reference fonts of the glyph fit's quality benchmark (bench/GlyphFitBench.cpp), but only
# those that are missing: CJK outline fonts with and without embedded strikes, a font of bitmap strikes
# only, a pixel font, and the metric-compatible Latin faces. The tests never need them.
set -euo pipefail

packages=(
    fonts-arphic-uming fonts-wqy-zenhei
    fonts-noto-cjk fonts-arphic-ukai fonts-wqy-microhei
    xfonts-wqy fonts-unifont fonts-liberation
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
# The bitmap fonts are found by fontconfig only once its cache knows them.
fc-cache -f >/dev/null 2>&1 || true
