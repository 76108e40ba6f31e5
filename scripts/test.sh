#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the tests need, builds everything and runs every test with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-dependencies.sh --tests
cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELK_BUILD_BATCH=ON >/dev/null
cmake --build build-tests -j"$(nproc)"
# The real print test prints on a private CUPS (its own configuration, spool and socket),
# never on the machine's own: started here, stopped when this script ends. Here a print test
# that cannot print fails rather than skips.
private_cups="$PWD/scripts/private-cups.sh"
cups_folder="$(mktemp -d "${TMPDIR:-/tmp}/pelk-cups.XXXXXX")"
trap 'bash "$private_cups" stop "$cups_folder"' EXIT
trap 'exit 130' INT TERM
export PELK_TEST_REQUIRE_PRINTING=1
if bash "$private_cups" start "$cups_folder"; then
    export CUPS_SERVER="$cups_folder/cups.sock" PELK_TEST_CUPS_SPOOL="$cups_folder/spool"
else
    echo "The private CUPS could not be started; the real print test will fail."
fi
cd build-tests
ctest --output-on-failure --timeout 600
bash ../scripts/test-platforms.sh
bash ../scripts/test-web.sh
bash ../scripts/test-sanitizers.sh
bash ../scripts/test-fuzz.sh
