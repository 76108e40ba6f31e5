#!/usr/bin/env bash
# Installs the Debian packages the build needs (and, with --tests, what the tests need).
# Quick when everything is already there.
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev libqt6printsupport6 qt6-qpa-plugins libgl-dev
          libcsv-dev libcli11-dev fonts-liberation2)
if [[ "${1:-}" == "--tests" ]]; then
    packages+=(libgtest-dev libutfcpp-dev libbenchmark-dev xvfb xauth xdotool x11-utils imagemagick cups
               printer-driver-cups-pdf poppler-utils desktop-file-utils time)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
