#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build needs (and, with --tests, what the tests need).
# Quick when everything is already there.
set -euo pipefail

# libqt6svg6 draws the SVG icon; Liberation Sans is the font the layout is measured with;
# libxcb1-dev: the worksheet reads the X server's key events to tell a held key; print jobs go
# to CUPS through libcups, which reports what the print service answers.
packages=(cmake g++ make pkg-config qt6-base-dev libqt6printsupport6 qt6-qpa-plugins libqt6svg6 libgl-dev
          libxcb1-dev libcups2-dev libcli11-dev libicu-dev libacl1-dev fonts-liberation2 scdoc gzip)
# For the tests: build-essential and debhelper build the package through debian/, autopkgtest
# runs its tests, flatpak-builder reads the Flatpak manifest, librsvg2-bin draws the PNG icons
# from the SVG; DejaVu is the fallback font a window test measures the captions with, Python's
# csv module reads pelk-batch's output back, libcsv is what the CSV reader's fuzz target
# compares the reader with.
if [[ "${1:-}" == "--tests" ]]; then
    packages+=(libgtest-dev libutfcpp-dev libbenchmark-dev xvfb xauth xdotool x11-utils imagemagick cups
               printer-driver-cups-pdf poppler-utils desktop-file-utils time locales
               mandoc groff-base appstream lintian dpkg-dev file openbox
               clang libclang-rt-dev libcsv-dev libmpfr-dev valgrind fonts-dejavu-core build-essential debhelper
               ccache python3 autopkgtest flatpak-builder librsvg2-bin)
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

# One test checks that the C library's locale cannot change how the data file is read: it
# needs a locale with a decimal comma in the C library (the programs themselves take their
# separators from Qt's and ICU's locale data and need no generated locale). Listed in
# /etc/locale.gen, so that it survives the next locale-gen that any package runs.
if [[ "${1:-}" == "--tests" ]]; then
    entry="de_DE.UTF-8 UTF-8"
    if ! grep -qx "$entry" /etc/locale.gen 2>/dev/null; then
        if grep -qx "# $entry" /etc/locale.gen 2>/dev/null; then
            "${sudo[@]}" sed -i "s/^# $entry\$/$entry/" /etc/locale.gen
        else
            printf '%s\n' "$entry" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
        fi
    fi
    if ! locale -a | grep -qx "de_DE.utf8"; then
        echo "Generating the locale de_DE.UTF-8"
        "${sudo[@]}" locale-gen
    fi
fi
