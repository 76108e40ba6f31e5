#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser page's test stage: builds the page (scripts/build-web.sh, incremental) and runs
# its tests with node's test runner:
#   web/test/golden.test.mjs  the golden table's inputs through the page's core under node,
#                             against tests/golden/expected.csv and pelk-batch's reports;
#   web/test/page.test.mjs    the page in Debian's chromium, headless, driven by
#                             playwright-core, with axe-core's WCAG 2.1 A and AA checks;
#   web/test/batch.test.mjs   "Score a file" in chromium against pelk-batch, byte for byte;
#   web/test/lighthouse.test.mjs  Lighthouse's audit of the site and of pelk.html, as a
#                             phone and as a desktop browser, offline;
#   web/test/serve.test.mjs   the page's file server under failing reads, cut downloads
#                             and compression.
# Any failure fails the stage. The reports are compared with a native pelk-batch: the one of
# build-tests when that build has it, else one built in build-web/batch.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
start=$SECONDS

bash scripts/install-platform-dependencies.sh web browser
bash scripts/build-web.sh

batch_build=$root/build-tests
if ! grep -qs '^PELK_BUILD_BATCH:BOOL=ON' "$batch_build/CMakeCache.txt"; then
    batch_build=$root/build-web/batch
    cmake -S "$root" -B "$batch_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELK_BUILD_BATCH=ON \
        -DPELK_BUILD_GUI=OFF -DPELK_BUILD_TESTS=OFF -DPELK_BUILD_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$batch_build" --target pelk-batch -j"$(nproc)"

export PELK_WEB_BUILD=$root/build-web PELK_BATCH=$batch_build/batch/pelk-batch
# Two files at a time: the golden table keeps a core busy while the browser waits.
node --test --test-concurrency=2 --test-timeout=600000 web/test/golden.test.mjs web/test/page.test.mjs \
    web/test/assemble.test.mjs \
    web/test/batch.test.mjs web/test/serve.test.mjs web/test/lighthouse.test.mjs
echo "web: passed in $((SECONDS - start))s"
