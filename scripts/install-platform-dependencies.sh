#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what scripts/test-platforms.sh needs for the named platforms:
#   clang     Clang
#   aarch64   the aarch64 cross compiler, qemu-user, arm64 libraries (multiarch)
#   mingw     the mingw-w64 cross compiler (POSIX threads) and wine
#   wasm      emscripten (with node)
#   web       emscripten and node, to build the browser page (scripts/build-web.sh)
#   browser   Debian's chromium, the fonts the page names, npm and the page tests' npm
#             packages (web/package-lock.json, installed with npm ci into web/node_modules)
# Quick when everything is already there.
set -euo pipefail

packages=()
for platform in "$@"; do
    case $platform in
    clang) packages+=(clang libgtest-dev libcli11-dev libicu-dev libacl1-dev) ;;
    aarch64) packages+=(g++-aarch64-linux-gnu qemu-user googletest libcli11-dev libicu-dev:arm64 libacl1-dev:arm64) ;;
    mingw) packages+=(g++-mingw-w64-x86-64-posix wine wine64 googletest) ;;
    wasm | web) packages+=(emscripten nodejs) ;;
    browser)
        packages+=(chromium fonts-liberation2 nodejs)
        # nodejs from some sources brings npm with it; Debian's comes apart.
        command -v npm >/dev/null || packages+=(npm) ;;
    *) echo "unknown platform: $platform" >&2; exit 2 ;;
    esac
done

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
apt=(apt-get -o DPkg::Lock::Timeout=900)

updated=false
for package in "${packages[@]}"; do
    # ICU and libacl for arm64 come from Debian's multiarch archive.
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
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "Installing: ${missing[*]}"
    $updated || "${sudo[@]}" "${apt[@]}" update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# The page tests' npm packages, at the versions of the committed lock file; again only when
# the lock file changed since the last install. No package runs an install script.
for platform in "$@"; do
    if [[ $platform == browser ]]; then
        web=$(cd "$(dirname "$0")/../web" && pwd)
        if [[ ! -f $web/node_modules/.package-lock.json || $web/package-lock.json -nt $web/node_modules/.package-lock.json ]]; then
            echo "Installing the npm packages of web/package-lock.json"
            npm ci --prefix "$web" --ignore-scripts --no-audit --no-fund --loglevel=error
        fi
    fi
done
