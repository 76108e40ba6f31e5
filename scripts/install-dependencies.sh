#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build needs (and, with --tests, what the tests need).
# Quick when everything is already there.
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev libqt6printsupport6 qt6-qpa-plugins libgl-dev
          libcsv-dev libcli11-dev fonts-liberation2 scdoc gzip)
if [[ "${1:-}" == "--tests" ]]; then
    packages+=(libgtest-dev libutfcpp-dev libbenchmark-dev xvfb xauth xdotool x11-utils imagemagick cups
               printer-driver-cups-pdf poppler-utils desktop-file-utils time locales
               mandoc groff-base appstream lintian dpkg-dev file openbox
               clang libclang-rt-dev libmpfr-dev valgrind)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
        --no-install-recommends "${missing[@]}"
fi

# The report tests need a locale with a decimal comma and one whose separator Windows-1252
# cannot write.
if [[ "${1:-}" == "--tests" ]]; then
    for locale in de_DE ar_SA; do
        if ! locale -a | grep -qx "$locale.utf8"; then
            echo "Generating the locale $locale.UTF-8"
            "${sudo[@]}" localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
        fi
    done
fi
