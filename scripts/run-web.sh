#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the browser page if needed (scripts/build-web.sh, incremental) and serves
# build-web/site/ on 127.0.0.1, printing the address to open. PELK_WEB_PORT chooses the
# port (default 8000; a taken port gives a free one). Ctrl+C stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-web.sh
exec node web/tools/serve.mjs build-web/site "${PELK_WEB_PORT:-8000}"
