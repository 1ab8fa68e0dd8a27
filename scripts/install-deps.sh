#!/usr/bin/env bash
# Installs the Debian packages Quillet needs to build, test and run, but only those that are missing.
# Given package names, installs those instead (when missing), the same way.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    libfreetype-dev libfontconfig-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-qpa-plugins qt6-translations-l10n
    fonts-dejavu-core fonts-arphic-uming fonts-wqy-zenhei
    xvfb xauth xdotool
    clang-format
    gcc-avr avr-libc gcc-arm-none-eabi libnewlib-arm-none-eabi
)
[ $# -gt 0 ] && packages=("$@")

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
