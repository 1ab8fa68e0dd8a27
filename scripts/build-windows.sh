#!/usr/bin/env bash
# Cross-builds the Windows x64 program (quillet.exe) and the Qt-free test programs with MinGW-w64, from
# Debian. Usage: scripts/build-windows.sh [BUILD_DIR]   (default build-win)
#
# The Windows Qt and FreeType come from an SDK folder (qt6/ with its toolchain file): QUILLET_WINDOWS_SDK
# when set, otherwise ../shared/windows-sdk/qt6-mingw64-sdk.tar.xz unpacked once into BUILD_DIR/sdk.
# GoogleTest is built once for MinGW from the sources Debian ships (/usr/src/googletest).
# Exit status 0 when built, 1 on a failure, 2 when no SDK is at hand (the caller decides whether that
# is a skip).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-win}
mkdir -p "$build"
build=$(cd "$build" && pwd)
jobs=${JOBS:-$(nproc)}

scripts/install-deps.sh g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest qt6-base-dev-tools >/dev/null

# --- the SDK -------------------------------------------------------------------------------------------
sdk=${QUILLET_WINDOWS_SDK:-}
if [ -z "$sdk" ]; then
    archive=$root/../shared/windows-sdk/qt6-mingw64-sdk.tar.xz
    if [ ! -f "$build/sdk/qt6/.unpacked" ]; then
        if [ ! -f "$archive" ]; then
            echo "build-windows: no Windows SDK (QUILLET_WINDOWS_SDK unset and $archive missing)" >&2
            exit 2
        fi
        rm -rf "$build/sdk"
        mkdir -p "$build/sdk"
        tar -xJf "$archive" -C "$build/sdk"
        touch "$build/sdk/qt6/.unpacked"
    fi
    sdk=$build/sdk/qt6
fi
if [ ! -f "$sdk/mingw-w64-x86_64.cmake" ]; then
    echo "build-windows: $sdk is not an unpacked Windows SDK (no mingw-w64-x86_64.cmake)" >&2
    exit 2
fi
sdk=$(cd "$sdk" && pwd)
echo "$sdk" >"$build/sdk-path"

# --- GoogleTest for MinGW ------------------------------------------------------------------------------
deps=$build/deps
if [ ! -f "$deps/lib/cmake/GTest/GTestConfig.cmake" ]; then
    cmake -S /usr/src/googletest -B "$build/googletest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$sdk/mingw-w64-x86_64.cmake" -DCMAKE_INSTALL_PREFIX="$deps" \
        -Dgtest_disable_pthreads=OFF -DBUILD_GMOCK=ON >/dev/null
    cmake --build "$build/googletest" -j "$jobs" >/dev/null
    cmake --install "$build/googletest" >/dev/null
fi

# --- Quillet -------------------------------------------------------------------------------------------
# pkg-config finds the SDK's FreeType and Debian's MinGW zlib, never the host's libraries.
export PKG_CONFIG_LIBDIR=$sdk/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig
export PKG_CONFIG_PATH=
cmake -S . -B "$build/quillet" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$sdk/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_HOST_PATH=/usr -DQT_ADDITIONAL_PACKAGES_PREFIX_PATH="$deps" \
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DQUILLET_WERROR=ON \
    -DCMAKE_CROSSCOMPILING_EMULATOR=wine \
    ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER} \
    ${CMAKE_C_COMPILER_LAUNCHER:+-DCMAKE_C_COMPILER_LAUNCHER=$CMAKE_C_COMPILER_LAUNCHER} >/dev/null
# GCC 12 warns falsely (-Wrestrict in std::string) at -O3, the Release default: -O2 as on Linux.
cmake --build "$build/quillet" -j "$jobs"
echo "build-windows: $build/quillet/quillet.exe"
