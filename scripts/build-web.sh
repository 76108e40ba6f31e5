#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the calculator's browser page from the same C++ core as the desktop program:
#   build-web/pelk.html   one self-contained file (the core inside it) that works when
#                         opened from disk and makes no network request;
#   build-web/site/       the same page for hosting, with a service worker and a web app
#                         manifest: it installs as an app and works offline after the
#                         first visit.
# Installs emscripten and node through the project's install script. A second run is
# incremental (the core's build stays in build-web/core).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web

bash scripts/install-platform-dependencies.sh web
# emscripten's JavaScript tools need Debian's node modules (node-acorn), which a node
# that did not come from Debian does not look for.
export NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}
# A second build from another clone compiles only what changed.
source "$root/scripts/compiler-cache.sh"

cmake -S "$root" -B "$out/core" "${compiler_cache[@]}" \
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DPELK_BUILD_WEB=ON \
    -DPELK_BUILD_GUI=OFF -DPELK_BUILD_TESTS=OFF -DPELK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$out/core" --target pelk_web -j"$(nproc)"
node web/tools/assemble.mjs "$out/core/web" "$out"
echo "Built $out/pelk.html and $out/site/"
