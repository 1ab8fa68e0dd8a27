#!/usr/bin/env bash
# Installs the reference fonts of the glyph fit's quality benchmark (bench/GlyphFitBench.cpp), but only
# those that are missing: CJK outline fonts with and without embedded strikes, a font of bitmap strikes
# only, a pixel font, and the metric-compatible Latin faces. The tests never need them.
set -euo pipefail

"$(dirname "$0")/install-deps.sh" \
    fonts-arphic-uming fonts-wqy-zenhei \
    fonts-noto-cjk fonts-arphic-ukai fonts-wqy-microhei \
    xfonts-wqy fonts-unifont fonts-liberation
# The bitmap fonts are found by fontconfig only once its cache knows them.
fc-cache >/dev/null 2>&1 || true
