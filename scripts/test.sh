#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-dependencies.sh --tests
cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-tests -j"$(nproc)"
# The real print test needs a running CUPS with a PDF queue as the default printer.
if [[ -f scripts/start-cups.sh ]]; then
    bash scripts/start-cups.sh || echo "CUPS could not be started; the real print test will skip."
fi
cd build-tests
ctest --output-on-failure --timeout 600
