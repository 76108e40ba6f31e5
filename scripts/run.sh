#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-dependencies.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELK_BUILD_TESTS=OFF -DPELK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build --target pelk -j"$(nproc)"
exec ./build/app/pelk
