#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what scripts/test-platforms.sh needs for the named platforms:
#   clang     Clang
#   aarch64   the aarch64 cross compiler, qemu-user, arm64 libraries (multiarch)
#   mingw     the mingw-w64 cross compiler (POSIX threads) and wine
#   wasm      emscripten (with node)
# Quick when everything is already there.
set -euo pipefail

packages=()
for platform in "$@"; do
    case $platform in
    clang) packages+=(clang libgtest-dev libcli11-dev libcsv-dev libicu-dev) ;;
    aarch64) packages+=(g++-aarch64-linux-gnu qemu-user googletest libcli11-dev libcsv-dev:arm64 libicu-dev:arm64) ;;
    mingw) packages+=(g++-mingw-w64-x86-64-posix wine wine64 googletest) ;;
    wasm) packages+=(emscripten nodejs) ;;
    *) echo "unknown platform: $platform" >&2; exit 2 ;;
    esac
done

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
apt=(apt-get -o DPkg::Lock::Timeout=900)

updated=false
for package in "${packages[@]}"; do
    # libcsv and ICU for arm64 come from Debian's multiarch archive.
    if [[ $package == *:arm64 ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
        "${sudo[@]}" dpkg --add-architecture arm64
        "${sudo[@]}" "${apt[@]}" update -qq
        updated=true
    fi
done

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
$updated || "${sudo[@]}" "${apt[@]}" update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
