#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the program and starts it; arguments go to the program
# (bash scripts/run.sh --version). It builds in the folder `build`, as the README's
# `cmake --install build` steps do, and builds everything that folder is configured for, so
# that those steps work before or after this script.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-dependencies.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELK_BUILD_TESTS=OFF -DPELK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build -j"$(nproc)"
exec ./build/app/pelk "$@"
