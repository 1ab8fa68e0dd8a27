#!/usr/bin/env bash
# Packs the cross-built Windows program into quillet-<version>-win64.zip: quillet.exe, the Qt and MinGW
# DLLs it loads (only those), the platform and style plugins, the Chinese Qt translations and the README.
# Usage: scripts/package-windows.sh [BUILD_DIR]   (default build-win; builds first when needed)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-win}
[ -f "$build/quillet/quillet.exe" ] || scripts/build-windows.sh "$build" >/dev/null
build=$(cd "$build" && pwd)
sdk=$(cat "$build/sdk-path")
version=$(sed -nE 's/^project\(Quillet VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
name=quillet-$version-win64
stage=$build/package/$name
rm -rf "$build/package"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations"
cp "$build/quillet/quillet.exe" "$stage/"
x86_64-w64-mingw32-strip "$stage/quillet.exe"
# The DLLs quillet.exe names, and the ones they name in turn, from the SDK (system DLLs are Windows' own).
want=(quillet.exe)
while [ ${#want[@]} -gt 0 ]; do
    file=${want[0]}
    want=("${want[@]:1}")
    for dll in $(x86_64-w64-mingw32-objdump -p "$stage/$file" | sed -nE 's/^\s*DLL Name: (.*)$/\1/p'); do
        if [ -f "$sdk/bin/$dll" ] && [ ! -f "$stage/$dll" ]; then
            cp "$sdk/bin/$dll" "$stage/"
            want+=("$dll")
        fi
    done
done
cp "$sdk/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$sdk/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
# Chinese dialogs: the SDK's catalogue when it has one, else Debian's (qt6-translations-l10n).
for qm in "$sdk/translations/qtbase_zh_CN.qm" /usr/share/qt6/translations/qtbase_zh_CN.qm; do
    if [ -f "$qm" ]; then
        cp "$qm" "$stage/translations/"
        break
    fi
done
cp README.md "$stage/"
(cd "$build/package" && rm -f "$name.zip" && python3 -m zipfile -c "$name.zip" "$name")
mv "$build/package/$name.zip" .
echo "$(pwd)/$name.zip"
